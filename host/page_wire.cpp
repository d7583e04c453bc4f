#include "host/page_wire.h"

#include <algorithm>
#include <cstdint>
#include <utility>

namespace velto {
namespace {

// The code point of the UTF-8 sequence at s[i] and its length; U+FFFD and 1
// for a byte that does not start a well-formed sequence.
std::pair<uint32_t, size_t> decode_utf8(std::string_view s, size_t i) {
  const auto byte = [&](size_t k) { return static_cast<uint8_t>(s[k]); };
  const uint8_t lead = byte(i);
  size_t length = lead >= 0xF0 && lead <= 0xF4 ? 4 : lead >= 0xE0 ? 3 : lead >= 0xC2 && lead < 0xE0 ? 2 : 0;
  if (length == 0 || i + length > s.size()) return {0xFFFD, 1};
  // The shift leaves just the lead byte's payload bits: 0x1F for two bytes, 0x0F for three, 0x07
  // for four. C3 A9 gives 3, then 3 << 6 | 0x29 = 0xE9.
  uint32_t cp = lead & (0x7F >> length);
  for (size_t k = 1; k < length; ++k) {
    if ((byte(i + k) & 0xC0) != 0x80) return {0xFFFD, 1};
    cp = cp << 6 | (byte(i + k) & 0x3F);
  }
  // The smallest code point that needs each length, indexed by length. A smaller one is an
  // overlong form: E0 80 AF decodes to 0x2F, below 0x800, and is refused.
  const uint32_t least[] = {0, 0, 0x80, 0x800, 0x10000};
  if (cp < least[length] || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {0xFFFD, 1};
  return {cp, length};
}

void append_escape(std::string& out, uint32_t unit) {
  static constexpr char kHex[] = "0123456789abcdef";
  out += "\\u";
  for (int shift = 12; shift >= 0; shift -= 4) out.push_back(kHex[(unit >> shift) & 0xF]);
}

}  // namespace

std::string ascii_json_text(std::string json) {
  const auto first = std::find_if(json.begin(), json.end(), [](char c) { return static_cast<uint8_t>(c) >= 0x80; });
  // Pure ASCII text goes back as it came, without a second buffer.
  if (first == json.end()) return json;
  std::string out;
  out.reserve(json.size() + json.size() / 8);
  out.append(json.begin(), first);
  const std::string_view s(json);
  for (size_t i = static_cast<size_t>(first - json.begin()); i < s.size();) {
    // A run of ASCII goes across in one copy.
    const size_t run_end = static_cast<size_t>(
        std::find_if(s.begin() + static_cast<std::ptrdiff_t>(i), s.end(),
                     [](char c) { return static_cast<uint8_t>(c) >= 0x80; }) -
        s.begin());
    out.append(s, i, run_end - i);
    i = run_end;
    if (i == s.size()) break;
    const auto [cp, length] = decode_utf8(s, i);
    i += length;
    if (cp < 0x10000) {
      append_escape(out, cp);
    } else {
      // A surrogate pair carries the 20 bits left after subtracting 0x10000, ten in each half.
      // U+1F4E6 leaves 0xF4E6, so the halves are D800 + 3D = D83D and DC00 + E6 = DCE6.
      append_escape(out, 0xD800 + ((cp - 0x10000) >> 10));
      append_escape(out, 0xDC00 + ((cp - 0x10000) & 0x3FF));
    }
  }
  return out;
}

nlohmann::json parse_page_call_text(std::string_view text) {
  nlohmann::json call = nlohmann::json::parse(text, nullptr, false);
  if (call.is_discarded()) return nullptr;
  return call;
}

std::string page_event_script(std::string_view name) {
  // Without the replace handler, dump throws on a name that is not UTF-8.
  const std::string quoted = nlohmann::json(std::string(name)).dump(-1, ' ', false,
                                                                     nlohmann::json::error_handler_t::replace);
  return "window.__veltoHostEvent && window.__veltoHostEvent(" + quoted + ", null)";
}

}  // namespace velto
