/*
 * Recognises the marker at the start of a task line, either to flip its tick box or to hand the
 * marker back for reuse on an edited line. Fixed markers are plain prefix comparisons; numbered
 * steps go through a PCRE2 pattern plus a check of the character after the dot. Toggling reads the
 * line as it stands, while preserving trims white space first.
 */
#include "editing/markers.h"

// PCRE2 requires the code unit width to be defined before its header is included.
#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <array>
#include <memory>
#include <utility>

#include "document/classifier.h"

namespace velto {
namespace {

bool starts_with(std::string_view s, std::string_view prefix) { return s.substr(0, prefix.size()) == prefix; }

// "^\d+\." with Unicode digits (as the classifier reads numbered steps); compiled once.
struct NumberPattern {
  pcre2_code* code = nullptr;
  NumberPattern() {
    int err = 0;
    PCRE2_SIZE offset = 0;
    code = pcre2_compile(reinterpret_cast<PCRE2_SPTR>("^\\d+\\."), PCRE2_ZERO_TERMINATED, PCRE2_UTF | PCRE2_UCP, &err,
                         &offset, nullptr);
  }
  ~NumberPattern() { pcre2_code_free(code); }
};

// Byte length of the UTF-8 character that starts with `lead`.
size_t char_length(unsigned char lead) { return lead < 0xC0 ? 1 : lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4; }

// Length of the "digits, dot, one white space character" prefix of `t`, or 0.
size_t number_marker_length(std::string_view t) {
  static const NumberPattern pattern;
  // Where char is signed, the bytes of non-ASCII characters are negative and go on to the pattern,
  // since they may begin a Unicode digit. A pattern that failed to compile makes every line count
  // as unnumbered.
  if (!pattern.code || t.empty() || (t[0] >= 0 && (t[0] < '0' || t[0] > '9'))) return 0;  // cheap miss first
  std::unique_ptr<pcre2_match_data, decltype(&pcre2_match_data_free)> md(
      pcre2_match_data_create_from_pattern(pattern.code, nullptr), &pcre2_match_data_free);
  if (pcre2_match(pattern.code, reinterpret_cast<PCRE2_SPTR>(t.data()), t.size(), 0, 0, md.get(), nullptr) < 1)
    return 0;
  // The end offset of the whole match, just past the dot. For "12.\tstep" it is 3, the tab adds 1
  // and the result is 4; an em space after "7." takes 3 bytes, giving 5.
  const size_t dot_end = pcre2_get_ovector_pointer(md.get())[1];
  if (dot_end >= t.size()) return 0;
  const size_t len = char_length(static_cast<unsigned char>(t[dot_end]));
  // Trimming a single character to nothing is the test for white space, so "7.step" yields 0.
  if (dot_end + len > t.size() || !trim_white_space(t.substr(dot_end, len)).empty()) return 0;
  return dot_end + len;
}

}  // namespace

std::optional<std::string> toggled_line(std::string_view line) {
  static constexpr std::array<std::pair<std::string_view, std::string_view>, 6> flips{{
      {"[ ] ", "[x] "},
      {"[x] ", "[ ] "},
      {"[X] ", "[ ] "},
      {"- [ ] ", "- [x] "},
      {"- [x] ", "- [ ] "},
      {"- [X] ", "- [ ] "},
  }};
  for (const auto& [from, to] : flips) {
    if (starts_with(line, from)) {
      std::string out(to);
      out.append(line.substr(from.size()));
      return out;
    }
  }
  return std::nullopt;
}

std::string preserved_marker(std::string_view old_line) {
  std::string_view t = trim_white_space(old_line);
  // Boxes must be tried before the plain "- " at the end, which would match them too and lose the
  // box.
  if (starts_with(t, "- [x] ") || starts_with(t, "- [X] ")) return "- [x] ";
  if (starts_with(t, "- [ ] ")) return "- [ ] ";
  if (starts_with(t, "*x ")) return "*x ";
  if (starts_with(t, "* ")) return "* ";
  if (starts_with(t, "[x] ") || starts_with(t, "[X] ")) return "[x] ";
  if (starts_with(t, "[ ] ")) return "[ ] ";
  if (starts_with(t, "# ")) return "# ";
  if (starts_with(t, "## ")) return "## ";
  if (starts_with(t, "### ")) return "### ";
  if (size_t n = number_marker_length(t)) return std::string(t.substr(0, n));
  if (starts_with(t, "- ")) return "- ";
  return {};
}

}  // namespace velto
