/*
 * Parses shortcut text into modifier bits and one X keysym name, then writes that result in GTK or
 * portal syntax. Both writers go through parse_accelerator, so they refuse the same texts, and
 * because modifiers are held as bits, their order and repetition in the input do not affect the
 * output. Parsing splits off the key at the last "+", checks each modifier before it, and looks
 * the key up last.
 */
#include "host/accelerator.h"

#include <algorithm>
#include <cctype>
#include <vector>

namespace velto {
namespace {

std::string lower(std::string_view s) {
  std::string out(s);
  // The unsigned char parameter matters: std::tolower is undefined for the negative values that
  // non-ASCII bytes can have as plain char.
  std::ranges::transform(out, out.begin(), [](unsigned char c) { return std::tolower(c); });
  return out;
}

std::string_view trim(std::string_view s) {
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.front()))) s.remove_prefix(1);
  while (!s.empty() && std::isspace(static_cast<unsigned char>(s.back()))) s.remove_suffix(1);
  return s;
}

std::optional<AcceleratorModifier> modifier_named(std::string_view name) {
  const std::string n = lower(name);
  if (n == "ctrl" || n == "control") return kModControl;
  if (n == "cmdorctrl" || n == "commandorcontrol") return kModCmdOrCtrl;
  if (n == "cmd" || n == "command" || n == "meta" || n == "super") return kModSuper;
  if (n == "alt" || n == "option") return kModAlt;
  if (n == "shift") return kModShift;
  return std::nullopt;
}

// X keysym names of the printable ASCII characters that are not letters or digits.
const char* punctuation_keysym(char c) {
  switch (c) {
    case '!': return "exclam";       case '"': return "quotedbl";
    case '#': return "numbersign";   case '$': return "dollar";
    case '%': return "percent";      case '&': return "ampersand";
    case '\'': return "apostrophe";  case '(': return "parenleft";
    case ')': return "parenright";   case '*': return "asterisk";
    case '+': return "plus";         case ',': return "comma";
    case '-': return "minus";        case '.': return "period";
    case '/': return "slash";        case ':': return "colon";
    case ';': return "semicolon";    case '<': return "less";
    case '=': return "equal";        case '>': return "greater";
    case '?': return "question";     case '@': return "at";
    case '[': return "bracketleft";  case '\\': return "backslash";
    case ']': return "bracketright"; case '^': return "asciicircum";
    case '_': return "underscore";   case '`': return "grave";
    case '{': return "braceleft";    case '|': return "bar";
    case '}': return "braceright";   case '~': return "asciitilde";
    default: return nullptr;
  }
}

// Lookups compare against lower-cased input, so a name with a capital letter here would never
// match.
struct NamedKey {
  const char* name;  // lower case
  const char* keysym;
};

// Key names of the page's recorder (KeyboardEvent.key values) and their
// common short forms.
constexpr NamedKey kNamedKeys[] = {
    {"space", "space"},         {"arrowup", "Up"},        {"up", "Up"},
    {"arrowdown", "Down"},      {"down", "Down"},         {"arrowleft", "Left"},
    {"left", "Left"},           {"arrowright", "Right"},  {"right", "Right"},
    {"enter", "Return"},        {"return", "Return"},     {"tab", "Tab"},
    {"backspace", "BackSpace"}, {"delete", "Delete"},     {"del", "Delete"},
    {"insert", "Insert"},       {"ins", "Insert"},        {"home", "Home"},
    {"end", "End"},             {"pageup", "Page_Up"},    {"pagedown", "Page_Down"},
    {"escape", "Escape"},       {"esc", "Escape"},        {"plus", "plus"},
    {"minus", "minus"},         {"printscreen", "Print"}, {"print", "Print"},
    {"pause", "Pause"},         {"scrolllock", "Scroll_Lock"},
    {"contextmenu", "Menu"},    {"menu", "Menu"},
    {"audiovolumeup", "XF86AudioRaiseVolume"},
    {"audiovolumedown", "XF86AudioLowerVolume"},
    {"audiovolumemute", "XF86AudioMute"},
    {"mediaplaypause", "XF86AudioPlay"},
    {"mediastop", "XF86AudioStop"},
    {"mediatracknext", "XF86AudioNext"},
    {"mediatrackprevious", "XF86AudioPrev"},
};

// A single character is its own key: letters become upper case, digits stay, and punctuation gets
// its keysym name. Longer names are tried as a function key first and then in the table. An empty
// name falls through to the end and gives nothing, which is how "Ctrl+" is refused.
std::optional<std::string> key_named(std::string_view name) {
  if (name.size() == 1) {
    const unsigned char c = name[0];
    if (std::isalpha(c)) return std::string(1, static_cast<char>(std::toupper(c)));
    if (std::isdigit(c)) return std::string(name);
    if (const char* sym = punctuation_keysym(static_cast<char>(c))) return sym;
    return std::nullopt;  // a control character or a byte of a non-ASCII character
  }
  const std::string n = lower(name);
  const auto is_digit = [](unsigned char c) { return std::isdigit(c) != 0; };
  // A name of one character was handled above, so an "f" here has something after it, and
  // std::stoi sees one or two digits and cannot throw. "F36" has the right shape but is out of
  // range; "F0" and "F012" fail the shape test and are not in the table either.
  if (n.size() <= 3 && n[0] == 'f' && n[1] != '0' && std::all_of(n.begin() + 1, n.end(), is_digit)) {
    const int number = std::stoi(n.substr(1));
    if (number >= 1 && number <= 35) return "F" + std::to_string(number);
    return std::nullopt;
  }
  for (const auto& key : kNamedKeys)
    if (n == key.name) return key.keysym;
  return std::nullopt;
}

}  // namespace

// For "Ctrl+Shift+A" the last "+" separates the key "A" from the modifier text "Ctrl+Shift", which
// the loop then reads from the left. Spaces around the parts are trimmed, so " Ctrl + Alt + Del "
// parses too.
std::optional<ParsedAccelerator> parse_accelerator(std::string_view text) {
  text = trim(text);
  if (text.empty()) return std::nullopt;

  // "+" is the separator, so the plus key itself shows up as a trailing
  // "++" ("Ctrl++") or as the whole text.
  std::string_view key_text;
  std::string_view modifier_text;
  if (text == "+") {
    key_text = "+";
  } else if (text.ends_with("++")) {
    key_text = "+";
    // Drops both the plus key and the separator before it: "Ctrl+Shift++" leaves "Ctrl+Shift". A
    // bare "++" leaves no modifier and is refused.
    modifier_text = text.substr(0, text.size() - 2);
    if (modifier_text.empty()) return std::nullopt;
  } else {
    const auto last = text.rfind('+');
    key_text = last == std::string_view::npos ? text : text.substr(last + 1);
    if (last != std::string_view::npos) modifier_text = text.substr(0, last);
    if (last == 0) return std::nullopt;  // "+N": an empty modifier
  }

  unsigned modifiers = 0;
  // A key without modifiers skips this loop and keeps the bits at 0.
  while (!modifier_text.empty()) {
    const auto plus = modifier_text.find('+');
    // On the last part plus is npos, and substr then takes all that remains.
    const std::string_view part = trim(modifier_text.substr(0, plus));
    const auto modifier = modifier_named(part);
    if (!modifier) return std::nullopt;  // empty part, unknown name, or a second key
    modifiers |= *modifier;
    if (plus == std::string_view::npos) break;
    modifier_text.remove_prefix(plus + 1);
    // The text ended in a separator. "Ctrl++N" gives the modifier text "Ctrl+", and without this
    // check the loop would end normally and accept it as "Ctrl+N".
    if (modifier_text.empty()) return std::nullopt;
  }

  key_text = trim(key_text);
  if (modifier_named(key_text)) return std::nullopt;  // modifiers alone name no key
  const auto key = key_named(key_text);
  if (!key) return std::nullopt;

  return ParsedAccelerator{modifiers, *key};
}

// Modifiers come out in the fixed order Control, Super, Alt, Shift: "Shift+Alt+Cmd+N" becomes
// "<Super><Alt><Shift>N".
std::optional<std::string> to_gtk_accelerator(std::string_view text) {
  const auto parsed = parse_accelerator(text);
  if (!parsed) return std::nullopt;
  std::string out;
  // Ctrl and CmdOrCtrl are tested together, so a text that names both still gives one "<Control>".
  if (parsed->modifiers & (kModControl | kModCmdOrCtrl)) out += "<Control>";
  if (parsed->modifiers & kModSuper) out += "<Super>";
  if (parsed->modifiers & kModAlt) out += "<Alt>";
  if (parsed->modifiers & kModShift) out += "<Shift>";
  return out + parsed->keysym;
}

// The order differs from the GTK form, with Super last as LOGO: "Cmd+Alt+Shift+N" becomes
// "ALT+SHIFT+LOGO+n".
std::optional<std::string> to_portal_trigger(std::string_view text) {
  const auto parsed = parse_accelerator(text);
  if (!parsed) return std::nullopt;
  std::string out;
  if (parsed->modifiers & (kModControl | kModCmdOrCtrl)) out += "CTRL+";
  if (parsed->modifiers & kModAlt) out += "ALT+";
  if (parsed->modifiers & kModShift) out += "SHIFT+";
  if (parsed->modifiers & kModSuper) out += "LOGO+";
  // A letter key is named by its unshifted keysym ("n"); Shift is a modifier of its own.
  std::string key = parsed->keysym;
  // Only one-character keysyms are lowered; "F5", "Up" and "Page_Down" must keep their case. A
  // digit is unchanged by tolower.
  if (key.size() == 1) key[0] = static_cast<char>(std::tolower(static_cast<unsigned char>(key[0])));
  return out + key;
}

}  // namespace velto
