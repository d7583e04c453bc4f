#include "document/classifier.h"

#define PCRE2_CODE_UNIT_WIDTH 8
#include <pcre2.h>

#include <cstdio>
#include <cstdlib>

namespace velto {
namespace {

// Unicode White_Space, spelled out: PCRE2's "\s" under PCRE2_UCP also takes
// U+180E, which left White_Space in Unicode 6.3. The trim below uses the very
// same set, so a character is white space to both or to neither.
constexpr const char* kWhiteSpace =
    "[\\t\\n\\x{0B}\\f\\r\\x{20}\\x{85}\\x{A0}\\x{1680}\\x{2000}-\\x{200A}"
    "\\x{2028}\\x{2029}\\x{202F}\\x{205F}\\x{3000}]";

// Per-thread scratch space for match results; enough for every pattern here.
struct MatchData {
  pcre2_match_data* data = pcre2_match_data_create(4, nullptr);
  ~MatchData() { pcre2_match_data_free(data); }
};

// One compiled pattern, compiled once for the whole process and matched from
// any thread. "\d" is any Unicode decimal digit (UCP); bytes that are not
// valid UTF-8 simply fail to match instead of failing the match call.
class Pattern {
 public:
  explicit Pattern(const std::string& source) {
    int error = 0;
    PCRE2_SIZE offset = 0;
    code_ = pcre2_compile(reinterpret_cast<PCRE2_SPTR>(source.c_str()), source.size(),
                          PCRE2_UTF | PCRE2_UCP | PCRE2_MATCH_INVALID_UTF, &error, &offset, nullptr);
    if (!code_) {
      PCRE2_UCHAR message[256];
      pcre2_get_error_message(error, message, sizeof message);
      std::fprintf(stderr, "velto: bad line pattern %s at %zu: %s\n", source.c_str(), static_cast<size_t>(offset),
                   reinterpret_cast<const char*>(message));
      std::abort();
    }
    // Without JIT support the interpreter gives the same answers, only slower.
    pcre2_jit_compile(code_, PCRE2_JIT_COMPLETE);
  }
  Pattern(const Pattern&) = delete;
  Pattern& operator=(const Pattern&) = delete;
  ~Pattern() { pcre2_code_free(code_); }

  // The offset pairs of the match (whole match first), or null when `subject`
  // does not match. Valid until this thread's next match.
  const PCRE2_SIZE* match(std::string_view subject) const {
    thread_local MatchData scratch;
    int rc =
        pcre2_match(code_, reinterpret_cast<PCRE2_SPTR>(subject.data()), subject.size(), 0, 0, scratch.data, nullptr);
    return rc > 0 ? pcre2_get_ovector_pointer(scratch.data) : nullptr;
  }

 private:
  pcre2_code* code_ = nullptr;
};

std::string with_white_space(const char* before, const char* after) {
  return std::string(before) + kWhiteSpace + after;
}

const Pattern& prefixed_heading_pattern() {
  static const Pattern p(with_white_space("(?i)^h[123]:", "*"));
  return p;
}
const Pattern& rule_pattern() {
  static const Pattern p("^={4,}$");
  return p;
}
const Pattern& dash_rule_pattern() {
  static const Pattern p("^-{4,}$");
  return p;
}
const Pattern& numbered_pattern() {
  static const Pattern p(with_white_space("^(\\d+)\\.", "+(.*)"));
  return p;
}
const Pattern& heading_pattern() {
  static const Pattern p(with_white_space("^(#{1,6})", "+(.*)"));
  return p;
}

// Byte length of the White_Space character that starts at `s[i]`, or 0.
size_t white_space_at(std::string_view s, size_t i) {
  const auto c = static_cast<unsigned char>(s[i]);
  if (c == ' ' || (c >= 0x09 && c <= 0x0D)) return 1;
  if (c < 0xC2 || c > 0xE3) return 0;
  const size_t left = s.size() - i;
  if (left < 2) return 0;
  const auto c1 = static_cast<unsigned char>(s[i + 1]);
  if (c == 0xC2) return (c1 == 0x85 || c1 == 0xA0) ? 2 : 0;  // U+0085, U+00A0
  if (left < 3) return 0;
  const auto c2 = static_cast<unsigned char>(s[i + 2]);
  switch (c) {
    case 0xE1:  // U+1680
      return (c1 == 0x9A && c2 == 0x80) ? 3 : 0;
    case 0xE2:  // U+2000..U+200A, U+2028, U+2029, U+202F, U+205F
      if (c1 == 0x80 && ((c2 >= 0x80 && c2 <= 0x8A) || c2 == 0xA8 || c2 == 0xA9 || c2 == 0xAF)) return 3;
      return (c1 == 0x81 && c2 == 0x9F) ? 3 : 0;
    case 0xE3:  // U+3000
      return (c1 == 0x80 && c2 == 0x80) ? 3 : 0;
    default:
      return 0;
  }
}

// Byte length of the White_Space character that ends just before `s[end]`, or 0.
size_t white_space_before(std::string_view s, size_t end) {
  for (size_t n = 1; n <= 3 && n <= end; ++n) {
    if (white_space_at(s.substr(0, end), end - n) == n) return n;
  }
  return 0;
}

LineKindView make(LineKind::Tag tag, std::string_view text = {}, bool completed = false, uint8_t level = 0) {
  return LineKindView{tag, completed, level, text};
}

LineKind owned(const LineKindView& view) {
  LineKind kind;
  kind.tag = view.tag;
  kind.completed = view.completed;
  kind.level = view.level;
  kind.text.assign(view.text);
  return kind;
}

// The two context passes, written once for owned records and for views.
// `number(i)` is the line number of the i-th record.
template <class Records, class KindOf, class NumberOf>
void underline_pass(Records& records, KindOf kind_of, NumberOf number) {
  // Index of the nearest non-blank record before the current one, as it
  // stands after the earlier dash lines were resolved.
  size_t previous = records.size();
  for (size_t i = 0; i < records.size(); ++i) {
    auto& kind = kind_of(records[i]);
    if (kind.tag == LineKind::DashRule) {
      auto* above = previous < records.size() ? &kind_of(records[previous]) : nullptr;
      if (above && above->tag == LineKind::Plain && number(previous) + 1 == number(i)) {
        above->tag = LineKind::UnderlinedHeading;
        kind.tag = LineKind::Underline;
      } else {
        kind.tag = LineKind::Rule;
      }
      kind.text = {};
    }
    if (kind.tag != LineKind::Blank) previous = i;
  }
}

template <class Records, class KindOf>
void list_heading_pass(Records& records, KindOf kind_of) {
  // Walking backwards, the next non-blank record below is always at hand.
  bool bullet_below = false;
  for (size_t i = records.size(); i-- > 0;) {
    auto& kind = kind_of(records[i]);
    if (kind.tag == LineKind::Blank) continue;
    if (kind.tag == LineKind::Plain && bullet_below) kind.tag = LineKind::ListHeading;
    bullet_below = kind.tag == LineKind::Bullet;
  }
}

template <class Lines, class TextOf>
std::vector<RawEntry> classify_each(const Lines& lines, TextOf text_of) {
  std::vector<RawEntry> entries;
  entries.reserve(lines.size());
  uint64_t number = 0;
  for (const auto& line : lines) entries.push_back({classify_line(text_of(line)), number++});
  return entries;
}

}  // namespace

std::string_view trim_white_space(std::string_view line) {
  size_t begin = 0;
  while (begin < line.size()) {
    size_t n = white_space_at(line, begin);
    if (n == 0) break;
    begin += n;
  }
  size_t end = line.size();
  while (end > begin) {
    size_t n = white_space_before(line, end);
    if (n == 0) break;
    end -= n;
  }
  return line.substr(begin, end - begin);
}

LineKind classify_line(std::string_view line) { return owned(classify_line_view(line)); }

LineKindView classify_line_view(std::string_view line) {
  const std::string_view t = trim_white_space(line);
  if (t.empty()) return make(LineKind::Blank);

  // Every rule but the last needs a particular first byte, so the first byte
  // picks the few rules that can apply; they are tried in rule order. Most
  // lines need no pattern match at all.
  const auto first = static_cast<unsigned char>(t[0]);
  switch (first) {
    case 'h':
    case 'H':
      if (const PCRE2_SIZE* m = prefixed_heading_pattern().match(t)) {
        return make(LineKind::PrefixedHeading, t.substr(m[1]));
      }
      break;
    case '=':
      if (rule_pattern().match(t)) return make(LineKind::Rule);
      break;
    case '[':
      if (t.starts_with("[ ] ")) return make(LineKind::Checkbox, t.substr(4), false);
      if (t.starts_with("[x] ") || t.starts_with("[X] ")) return make(LineKind::Checkbox, t.substr(4), true);
      break;
    case '-':
      if (dash_rule_pattern().match(t)) return make(LineKind::DashRule);
      if (t.starts_with("- [ ] ")) return make(LineKind::DashCheckbox, t.substr(6), false);
      if (t.starts_with("- [x] ") || t.starts_with("- [X] ")) return make(LineKind::DashCheckbox, t.substr(6), true);
      if (t.starts_with("- ")) return make(LineKind::Plain, t.substr(2));
      break;
    case '*':
      if (t.starts_with("* ")) return make(LineKind::Bullet, t.substr(2));
      break;
    case '#':
      if (const PCRE2_SIZE* m = heading_pattern().match(t)) {
        // Group 2 is "(.*)", which runs to the end of any line that is valid
        // UTF-8; taking the rest of the line also keeps bytes that are not.
        const auto level = static_cast<uint8_t>(m[3] - m[2]);
        return make(LineKind::Heading, t.substr(m[4]), false, level);
      }
      break;
    default:
      // "\d" is any Unicode decimal digit; outside ASCII they all start
      // with a byte of 0x80 or more.
      if (((first >= '0' && first <= '9') || first >= 0x80) && numbered_pattern().match(t)) {
        return make(LineKind::Numbered, t);
      }
  }
  return make(LineKind::Plain, t);
}

std::vector<RawEntry> classify_all_lines(const std::vector<Line>& lines) {
  return classify_each(lines, [](const Line& line) { return line.text; });
}

std::vector<RawEntry> classify_all_lines(const std::vector<std::string>& lines) {
  return classify_each(lines, [](const std::string& line) { return std::string_view(line); });
}

std::vector<RawEntry> classify_all_lines(const std::vector<std::string_view>& lines) {
  return classify_each(lines, [](std::string_view line) { return line; });
}

void resolve_format_c(std::vector<RawEntry>& entries) {
  underline_pass(
      entries, [](RawEntry& e) -> LineKind& { return e.kind; }, [&](size_t i) { return entries[i].line_number; });
}

void resolve_format_b(std::vector<RawEntry>& entries) {
  list_heading_pass(entries, [](RawEntry& e) -> LineKind& { return e.kind; });
}

void resolve_context(std::vector<LineKindView>& kinds) {
  auto self = [](LineKindView& kind) -> LineKindView& { return kind; };
  underline_pass(kinds, self, [](size_t i) { return i; });
  list_heading_pass(kinds, self);
}

}  // namespace velto
