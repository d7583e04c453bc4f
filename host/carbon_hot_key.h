// Shortcut text ("Cmd+Alt+Shift+N") as a Carbon hot key: a virtual key code
// and a modifier mask for RegisterEventHotKey. The numbers are Apple's
// (HIToolbox Events.h); host/mac checks them against the SDK's names at
// compile time, so this table and the Mac cannot drift apart.
#pragma once

#include <cstdint>
#include <optional>
#include <string_view>

namespace velto {

// Carbon's modifier bits.
inline constexpr uint32_t kCarbonCmdKey = 1u << 8;
inline constexpr uint32_t kCarbonShiftKey = 1u << 9;
inline constexpr uint32_t kCarbonOptionKey = 1u << 11;
inline constexpr uint32_t kCarbonControlKey = 1u << 12;

struct CarbonHotKey {
  uint32_t key_code = 0;   // kVK_*: a key's position on the ANSI layout
  uint32_t modifiers = 0;  // kCarbon*Key bits
  bool operator==(const CarbonHotKey&) const = default;
};

// The accelerator grammar of to_gtk_accelerator. On a Mac "Cmd", "Command",
// "Meta", "Super" and "CmdOrCtrl" mean Command, "Alt" and "Option" mean
// Option. A shifted US symbol ("!", "+", "?") is its key with Shift, as the
// keyboard types it. Keys a Mac keyboard has no code for (F21 and beyond,
// Print, Pause, Scroll Lock, Menu, the media keys) give nothing: no shortcut.
std::optional<CarbonHotKey> to_carbon_hot_key(std::string_view text);

}  // namespace velto
