// Properties every editing command keeps on any input, checked by the fuzzer
// (edit_fuzzer.cpp) and, over a fixed corpus and seeded random inputs, by the
// unit tests:
// - nothing crashes, and a failure names the command's own message;
// - the lines a command does not name keep their bytes, in the expected order;
// - the file keeps its final-break state;
// - a failed command, and text that is not UTF-8, leave the file as it was;
// - every line number in a reply names a real line of the file on disk.
#pragma once

#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

namespace velto {

struct EditScenario {
  std::string file_text;   // any bytes, valid UTF-8 or not
  uint64_t first = 0;      // lineNumber / targetLine / fromLine
  uint64_t second = 0;     // toLine
  uint64_t section = 0;    // the cursor's section for append
  std::string new_text;    // newText / text (one line, valid UTF-8)
  std::string mode;        // "full" or "preserve"
  bool default_file = false;  // use the default task file (empty filePath)
};

// Decodes fuzzer bytes: a small header of numbers and flags, then the file's
// text, then (after a 0xFF byte, which UTF-8 never holds) the new line's text.
// Line numbers are folded into the file's range and one or two past it.
EditScenario scenario_from_bytes(std::string_view data);

// Runs every editing command on a fresh copy of the scenario's file in `dir`
// and returns a description of each broken property (empty when all hold).
std::vector<std::string> check_edit_properties(const EditScenario& scenario, const std::filesystem::path& dir);

}  // namespace velto
