/*
 * Turns shortcut text into the key code and modifier mask of a Carbon hot key. The text is parsed
 * into a keysym name and modifier bits, the name is looked up in a fixed table, and the bits are
 * translated one group at a time. Text that does not parse and a key the table lacks look the same
 * to the caller: no value.
 */
#include "host/carbon_hot_key.h"

#include <string>

#include "host/accelerator.h"

namespace velto {
namespace {

// A physical key can have two rows with one code: 0x12 is both "1" and "exclam", and only the
// shift flag tells them apart.
struct KeyCode {
  const char* keysym;
  // Zero is a real code, the A key, so it cannot stand for "no key".
  uint32_t code;
  bool shift = false;  // typed with Shift on the US layout
};

// kVK_* of HIToolbox's Events.h, by X keysym name.
constexpr KeyCode kKeyCodes[] = {
    {"A", 0x00}, {"S", 0x01}, {"D", 0x02}, {"F", 0x03}, {"H", 0x04}, {"G", 0x05}, {"Z", 0x06},
    {"X", 0x07}, {"C", 0x08}, {"V", 0x09}, {"B", 0x0B}, {"Q", 0x0C}, {"W", 0x0D}, {"E", 0x0E},
    {"R", 0x0F}, {"Y", 0x10}, {"T", 0x11}, {"O", 0x1F}, {"U", 0x20}, {"I", 0x22}, {"P", 0x23},
    {"L", 0x25}, {"J", 0x26}, {"K", 0x28}, {"N", 0x2D}, {"M", 0x2E},
    {"1", 0x12}, {"2", 0x13}, {"3", 0x14}, {"4", 0x15}, {"6", 0x16}, {"5", 0x17}, {"9", 0x19},
    {"7", 0x1A}, {"8", 0x1C}, {"0", 0x1D},
    {"equal", 0x18}, {"minus", 0x1B}, {"bracketright", 0x1E}, {"bracketleft", 0x21},
    {"apostrophe", 0x27}, {"semicolon", 0x29}, {"backslash", 0x2A}, {"comma", 0x2B},
    {"slash", 0x2C}, {"period", 0x2F}, {"grave", 0x32},
    // The same keys with Shift.
    {"exclam", 0x12, true}, {"at", 0x13, true}, {"numbersign", 0x14, true}, {"dollar", 0x15, true},
    {"percent", 0x17, true}, {"asciicircum", 0x16, true}, {"ampersand", 0x1A, true},
    {"asterisk", 0x1C, true}, {"parenleft", 0x19, true}, {"parenright", 0x1D, true},
    {"plus", 0x18, true}, {"underscore", 0x1B, true}, {"braceright", 0x1E, true},
    {"braceleft", 0x21, true}, {"quotedbl", 0x27, true}, {"colon", 0x29, true}, {"bar", 0x2A, true},
    {"less", 0x2B, true}, {"question", 0x2C, true}, {"greater", 0x2F, true}, {"asciitilde", 0x32, true},
    // Named keys.
    {"Return", 0x24}, {"Tab", 0x30}, {"space", 0x31}, {"BackSpace", 0x33}, {"Escape", 0x35},
    {"Insert", 0x72},  // Help sits where a PC keyboard has Insert
    {"Home", 0x73}, {"Page_Up", 0x74}, {"Delete", 0x75}, {"End", 0x77}, {"Page_Down", 0x79},
    {"Left", 0x7B}, {"Right", 0x7C}, {"Down", 0x7D}, {"Up", 0x7E},
    {"F1", 0x7A}, {"F2", 0x78}, {"F3", 0x63}, {"F4", 0x76}, {"F5", 0x60}, {"F6", 0x61}, {"F7", 0x62},
    {"F8", 0x64}, {"F9", 0x65}, {"F10", 0x6D}, {"F11", 0x67}, {"F12", 0x6F}, {"F13", 0x69},
    {"F14", 0x6B}, {"F15", 0x71}, {"F16", 0x6A}, {"F17", 0x40}, {"F18", 0x4F}, {"F19", 0x50},
    {"F20", 0x5A},
};

}  // namespace

// "Cmd+Alt+Shift+N" finds N at 0x2D and collects 0x100, 0x800 and 0x200, giving the mask 0xB00.
std::optional<CarbonHotKey> to_carbon_hot_key(std::string_view text) {
  const std::optional<ParsedAccelerator> parsed = parse_accelerator(text);
  if (!parsed) return std::nullopt;
  for (const KeyCode& key : kKeyCodes) {
    if (parsed->keysym != key.keysym) continue;
    // The mask starts with the Shift the symbol itself needs, so "Ctrl+!" becomes key 0x12 with
    // Control and Shift though the text names no Shift.
    CarbonHotKey hot_key{key.code, key.shift ? kCarbonShiftKey : 0};
    const unsigned m = parsed->modifiers;
    // Two parser bits fold into Command here, which is why CmdOrCtrl never sets the Control bit.
    if (m & (kModSuper | kModCmdOrCtrl)) hot_key.modifiers |= kCarbonCmdKey;
    if (m & kModControl) hot_key.modifiers |= kCarbonControlKey;
    if (m & kModAlt) hot_key.modifiers |= kCarbonOptionKey;
    // Setting a bit twice changes nothing, so "Ctrl+Shift+?" and "Ctrl+?" give the same mask,
    // 0x1200.
    if (m & kModShift) hot_key.modifiers |= kCarbonShiftKey;
    return hot_key;
  }
  // A parsed key without a row must end here; a default CarbonHotKey would mean the A key.
  return std::nullopt;
}

}  // namespace velto
