#include "host/carbon_hot_key.h"

#include <gtest/gtest.h>

#include <set>

namespace velto {
namespace {

constexpr uint32_t kCmd = kCarbonCmdKey, kShift = kCarbonShiftKey, kOpt = kCarbonOptionKey,
                   kCtrl = kCarbonControlKey;

TEST(CarbonHotKey, Table) {
  struct Case {
    const char* text;
    uint32_t key_code;
    uint32_t modifiers;
  } cases[] = {
      {"Cmd+Alt+Shift+N", 0x2D, kCmd | kOpt | kShift},  // the default shortcut
      {"Ctrl+Alt+Shift+N", 0x2D, kCtrl | kOpt | kShift},
      {"command+option+n", 0x2D, kCmd | kOpt},
      {"Super+A", 0x00, kCmd},
      {"Meta+Z", 0x06, kCmd},
      {"CmdOrCtrl+Q", 0x0C, kCmd},  // Command on a Mac, unlike Linux
      {"Control+5", 0x17, kCtrl},
      {"Ctrl+6", 0x16, kCtrl},  // 5 and 6 are not in order on the Mac's table
      {"Cmd+0", 0x1D, kCmd},
      {"Ctrl+ArrowUp", 0x7E, kCtrl},
      {"Alt+Left", 0x7B, kOpt},
      {"Cmd+Space", 0x31, kCmd},
      {"Ctrl+Enter", 0x24, kCtrl},
      {"Ctrl+Backspace", 0x33, kCtrl},
      {"Ctrl+Delete", 0x75, kCtrl},  // forward delete
      {"Shift+PageDown", 0x79, kShift},
      {"F1", 0x7A, 0},
      {"F12", 0x6F, 0},
      {"Alt+F20", 0x5A, kOpt},
      {"Ctrl+,", 0x2B, kCtrl},
      {"Ctrl+/", 0x2C, kCtrl},
      {"Ctrl+`", 0x32, kCtrl},
      {"Ctrl+!", 0x12, kCtrl | kShift},  // typed as Shift+1
      {"Ctrl++", 0x18, kCtrl | kShift},  // typed as Shift+=
      {"Ctrl+Shift+?", 0x2C, kCtrl | kShift},
  };
  for (const auto& c : cases) {
    const auto hot_key = to_carbon_hot_key(c.text);
    ASSERT_TRUE(hot_key.has_value()) << c.text;
    EXPECT_EQ(hot_key->key_code, c.key_code) << c.text;
    EXPECT_EQ(hot_key->modifiers, c.modifiers) << c.text;
  }
}

TEST(CarbonHotKey, KeysAMacHasNoCodeFor) {
  for (const char* text : {"", "Cmd+", "Cmd+Alt", "Ctrl+F21", "F35", "Ctrl+PrintScreen", "Pause", "ScrollLock",
                           "Ctrl+ContextMenu", "AudioVolumeUp", "MediaPlayPause", "Hyper+N", "Ctrl+N+M", "Ctrl+é"})
    EXPECT_FALSE(to_carbon_hot_key(text).has_value()) << text;
}

// Every letter and digit has a key of its own; two keys sharing a code would
// make one shortcut fire for another.
TEST(CarbonHotKey, LettersAndDigitsHaveDistinctCodes) {
  std::set<uint32_t> codes;
  for (char c = 'A'; c <= 'Z'; ++c) {
    const auto hot_key = to_carbon_hot_key(std::string("Cmd+") + c);
    ASSERT_TRUE(hot_key.has_value()) << c;
    codes.insert(hot_key->key_code);
  }
  for (char c = '0'; c <= '9'; ++c) {
    const auto hot_key = to_carbon_hot_key(std::string("Cmd+") + c);
    ASSERT_TRUE(hot_key.has_value()) << c;
    codes.insert(hot_key->key_code);
  }
  EXPECT_EQ(codes.size(), 36u);
}

}  // namespace
}  // namespace velto
