/*
 * Checks toggled_line and preserved_marker against tables of lines and exact results. The two
 * differ on indentation: an indented box is not toggled, yet its marker is preserved.
 */
#include "editing/markers.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

TEST(MarkersTest, ToggleFlipsOnlyALeadingBox) {
  struct Case {
    std::string line;
    // std::nullopt means no leading box was found, which differs from an empty string.
    std::optional<std::string> toggled;
  } cases[] = {
      {"[ ] Replace me", "[x] Replace me"},
      {"[x] done", "[ ] done"},
      {"[X] done", "[ ] done"},
      {"- [ ] dash", "- [x] dash"},
      {"- [x] dash", "- [ ] dash"},
      {"- [X] dash", "- [ ] dash"},
      {"[ ] ", "[x] "},
      {"[ ] [x] nested text untouched", "[x] [x] nested text untouched"},
      {"  [ ] indented", std::nullopt},
      {"[ ]", std::nullopt},
      {"* bullet", std::nullopt},
      {"# heading", std::nullopt},
      {"note", std::nullopt},
      {"", std::nullopt},
  };
  for (const auto& c : cases) EXPECT_EQ(toggled_line(c.line), c.toggled) << c.line;
}

TEST(MarkersTest, PreserveKeepsTheFirstMarkerThatApplies) {
  // The Arabic-Indic digit takes 2 bytes, so its marker with dot and space is 4 bytes long. The em
  // space literal is split in two because the "e" of "em" would otherwise be read as another hex
  // digit of the escape.
  struct Case {
    std::string old_line;
    std::string marker;
  } cases[] = {
      {"  - [X] task", "- [x] "},
      {"- [x] task", "- [x] "},
      {"- [ ] task", "- [ ] "},
      {"*x struck", "*x "},
      {"* bullet", "* "},
      {"\t[X] task", "[x] "},
      {"[x] task", "[x] "},
      {"[ ] task", "[ ] "},
      {"# one", "# "},
      {"## two", "## "},
      {"### three", "### "},
      {"#### four", ""},
      {"h2: prefixed", ""},
      {"12.\tstep", "12.\t"},
      {"3. step", "3. "},
      {"\xD9\xA3. arabic-indic digit", "\xD9\xA3. "},
      {"7.\xE2\x80\x83" "em space", "7.\xE2\x80\x83"},
      {"7.step", ""},
      {"- note", "- "},
      {"-", ""},
      {"[ ]", ""},
      {"plain note", ""},
      {"", ""},
      {"\xE3\x80\x80[ ] ideographic space before", "[ ] "},
  };
  for (const auto& c : cases) EXPECT_EQ(preserved_marker(c.old_line), c.marker) << c.old_line;
}

}  // namespace
}  // namespace velto
