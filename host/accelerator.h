// Shortcut text as the user records it ("Cmd+Alt+Shift+N", "Ctrl+ArrowUp")
// turned into the accelerator syntax of the GTK key grabber ("<Super><Alt><Shift>N"),
// into the trigger syntax of the desktop portal ("ALT+SHIFT+LOGO+n"), and
// into a Carbon hot key on macOS (carbon_hot_key.h).
#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace velto {

// Modifier bits of a parsed accelerator. "CmdOrCtrl" is kept apart: Ctrl on
// Linux, Command on macOS.
enum AcceleratorModifier : unsigned { kModControl = 1, kModSuper = 2, kModAlt = 4, kModShift = 8, kModCmdOrCtrl = 16 };

struct ParsedAccelerator {
  unsigned modifiers = 0;  // AcceleratorModifier bits
  std::string keysym;      // the one key by its X keysym name: "N", "5", "F12", "Up", "comma"
};

// The grammar below, for every platform's key syntax. Nothing when the text
// does not name exactly one known key.
std::optional<ParsedAccelerator> parse_accelerator(std::string_view text);

// Modifier names (any letter case): "Ctrl"/"Control", "Alt"/"Option",
// "Shift", and "Cmd"/"Command"/"Meta"/"Super", which all mean the Super key
// (the key that Command stands for on a PC keyboard); "CmdOrCtrl" means Ctrl.
// Then exactly one key: a printable ASCII character, "Space", "F1".."F35",
// or a key name of the page's recorder ("ArrowUp", "Enter", "PageDown", ...).
// Returns nothing when the text does not name exactly one known key.
std::optional<std::string> to_gtk_accelerator(std::string_view text);

// The same text as a trigger of the XDG shortcuts syntax that the
// GlobalShortcuts portal takes as `preferred_trigger`: CTRL, ALT, SHIFT and
// LOGO joined by "+", then the key's keysym name, a letter in lower case.
// Nothing for the texts that to_gtk_accelerator refuses.
std::optional<std::string> to_portal_trigger(std::string_view text);

}  // namespace velto
