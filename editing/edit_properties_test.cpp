#include "editing/edit_properties.h"

#include <gtest/gtest.h>

#include <random>

#include "editing/reading.h"
#include "editing/test_files.h"

namespace velto {
namespace {

// Thousands of atomic writes: on tmpfs when the machine has one.
class EditPropertiesTest : public ScratchDirTest {
 protected:
  EditPropertiesTest() : ScratchDirTest(std::filesystem::is_directory("/dev/shm") ? "/dev/shm" : "/tmp") {}
};

void expect_properties(const EditScenario& s, const std::filesystem::path& dir) {
  for (const auto& problem : check_edit_properties(s, dir))
    ADD_FAILURE() << problem << "\n  file: " << ::testing::PrintToString(s.file_text) << "\n  first=" << s.first
                  << " second=" << s.second << " section=" << s.section << " mode=" << s.mode
                  << " new_text=" << ::testing::PrintToString(s.new_text);
}

// Files that have broken line handling before, or could: every line index of
// each is tried with a few targets, modes and new texts.
TEST_F(EditPropertiesTest, SeedCorpus) {
  const std::string seeds[] = {
      "",
      "\n",
      "\r\n",
      "\n\n",
      "a",
      "a\r",
      "a\r\r\n",
      "[ ] a\r\n- [X] b\n* c\rd\n",
      std::string("[ ] nul\0\n\n", 10),
      "# A\n[ ] 1\n\n## B\n- [ ] 2\n1. three\nnote\n----\n* b",
      "h1: x\n====\ny\n----\n\n\n",
      "\xEF\xBB\xBF# bom\r\n\xE3\x80\x80[ ] ideographic\r\nlast\r",
      std::string(kStarterTemplate),
      "broken \xC3\x28 utf8\n",
  };
  for (const std::string& text : seeds) {
    const size_t count = text.empty() ? 1 : std::count(text.begin(), text.end(), '\n') + 2;
    for (uint64_t first = 0; first <= count; ++first) {
      for (uint64_t second : {uint64_t{0}, first + 1, uint64_t{UINT64_MAX}}) {
        for (const char* new_text : {"", "[ ] n", "# H", "x\r"}) {
          EditScenario s{text, first, second, first % 3, new_text, first % 2 ? "full" : "preserve", first % 5 == 0};
          expect_properties(s, dir_);
        }
      }
    }
  }
}

// Seeded, so every run tries the same inputs: short lines over a small
// alphabet of markers and breaks, where edits are most likely to go wrong.
TEST_F(EditPropertiesTest, PseudoRandomFiles) {
  const std::string pieces[] = {"[ ] ", "[x] ", "- [X] ", "* ", "# ", "## ", "1. ", "- ", "----", "h2:",
                                "a",    "b",    " ",      "\t", "\r", "\n",  "\r\n", "\n",  {"\0", 1}, "\xC3\xA9"};
  std::mt19937_64 rng(20261215);
  for (int round = 0; round < 400; ++round) {
    std::string text;
    const int n = static_cast<int>(rng() % 24);
    for (int i = 0; i < n; ++i) {
      text += pieces[rng() % std::size(pieces)];
    }
    if (rng() % 20 == 0) text += "\xE2\x82";  // sometimes not UTF-8 at all
    const uint64_t lines = std::count(text.begin(), text.end(), '\n') + 1;
    EditScenario s;
    s.file_text = text;
    s.first = rng() % (lines + 2);
    s.second = rng() % 8 == 0 ? UINT64_MAX : rng() % (lines + 2);
    s.section = rng() % 4;
    s.new_text = pieces[rng() % 11] + (rng() % 2 ? "new" : "");
    s.mode = rng() % 2 ? "full" : "preserve";
    s.default_file = rng() % 4 == 0;
    expect_properties(s, dir_);
  }
}

// The fuzzer's decoding of raw bytes, which the corpus above does not reach.
TEST_F(EditPropertiesTest, ScenarioFromBytes) {
  const std::string bytes = std::string("\x03\x00\x02\xFF\xFF\x01", 6) + "[ ] a\nb\n\xFF" + "new\nline";
  EditScenario s = scenario_from_bytes(bytes);
  EXPECT_EQ(s.mode, "full");
  EXPECT_TRUE(s.default_file);
  EXPECT_EQ(s.first, 2u);
  EXPECT_EQ(s.second, UINT64_MAX);
  EXPECT_EQ(s.section, 1u);
  EXPECT_EQ(s.file_text, "[ ] a\nb\n");
  EXPECT_EQ(s.new_text, "newline");
  expect_properties(s, dir_);
}

}  // namespace
}  // namespace velto
