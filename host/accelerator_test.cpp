#include "host/accelerator.h"

#include <span>

#include <gtest/gtest.h>

namespace velto {
namespace {

struct Case {
  const char* text;
  const char* want;  // nullptr: does not parse
};

void expect_translations(std::span<const Case> cases, std::optional<std::string> (*translate)(std::string_view)) {
  for (const auto& c : cases) {
    const auto got = translate(c.text);
    if (c.want == nullptr) {
      EXPECT_FALSE(got.has_value()) << '"' << c.text << "\" gave " << got.value_or("");
    } else {
      ASSERT_TRUE(got.has_value()) << '"' << c.text << '"';
      EXPECT_EQ(*got, c.want) << '"' << c.text << '"';
    }
  }
}

TEST(ToGtkAccelerator, Translates) {
  const Case cases[] = {
      // The shipped defaults.
      {"Cmd+Alt+Shift+N", "<Super><Alt><Shift>N"},
      {"Ctrl+Alt+Shift+N", "<Control><Alt><Shift>N"},
      // What the recorder writes: Ctrl, Alt, Shift, Meta in that order, then the key.
      {"Ctrl+Shift+A", "<Control><Shift>A"},
      {"Meta+Space", "<Super>space"},
      {"Alt+F5", "<Alt>F5"},
      {"Ctrl+ArrowUp", "<Control>Up"},
      {"Ctrl+ArrowLeft", "<Control>Left"},
      {"Alt+Enter", "<Alt>Return"},
      {"Ctrl+Alt+7", "<Control><Alt>7"},
      {"Ctrl+PageDown", "<Control>Page_Down"},
      {"Shift+!", "<Shift>exclam"},
      {"Ctrl+/", "<Control>slash"},
      {"Ctrl+,", "<Control>comma"},
      {"Alt+[", "<Alt>bracketleft"},
      {"Ctrl++", "<Control>plus"},
      {"Ctrl+Shift++", "<Control><Shift>plus"},
      {"Ctrl+-", "<Control>minus"},
      {"Ctrl+Backspace", "<Control>BackSpace"},
      {"Ctrl+AudioVolumeUp", "<Control>XF86AudioRaiseVolume"},
      // Modifiers come out in one fixed order, once each, whatever the input order.
      {"Shift+Alt+Cmd+N", "<Super><Alt><Shift>N"},
      {"Ctrl+Control+N", "<Control>N"},
      // Other spellings and letter case.
      {"command+option+n", "<Super><Alt>N"},
      {"CmdOrCtrl+Q", "<Control>Q"},
      {"super+up", "<Super>Up"},
      {" Ctrl + Alt + Del ", "<Control><Alt>Delete"},
      {"ctrl+f12", "<Control>F12"},
      // A key alone is a shortcut too.
      {"F12", "F12"},
      {"+", "plus"},
      // Does not parse.
      {"", nullptr},
      {"   ", nullptr},
      {"Ctrl+Alt", nullptr},         // no key
      {"Shift", nullptr},
      {"Ctrl+", nullptr},
      {"+N", nullptr},
      {"Ctrl++N", nullptr},          // empty part
      {"Ctrl+A+B", nullptr},         // two keys
      {"Hyper+N", nullptr},          // unknown modifier
      {"Ctrl+Foo", nullptr},         // unknown key
      {"Ctrl+F0", nullptr},
      {"Ctrl+F36", nullptr},
      {"Ctrl+F012", nullptr},
      {"Ctrl+\xc3\xbc", nullptr},    // "ü": no ASCII key name
      {"Ctrl+Dead", nullptr},
      {"Ctrl+Unidentified", nullptr},
  };
  expect_translations(cases, to_gtk_accelerator);
}

TEST(ToPortalTrigger, WritesTheShortcutsSyntax) {
  const Case cases[] = {
      {"Cmd+Alt+Shift+N", "ALT+SHIFT+LOGO+n"},
      {"Ctrl+Alt+Shift+N", "CTRL+ALT+SHIFT+n"},
      {"shift+alt+super+n", "ALT+SHIFT+LOGO+n"},
      {"Meta+Space", "LOGO+space"},
      {"Alt+F5", "ALT+F5"},
      {"Ctrl+ArrowUp", "CTRL+Up"},
      {"Ctrl+Alt+7", "CTRL+ALT+7"},
      {"Shift+!", "SHIFT+exclam"},
      {"Ctrl++", "CTRL+plus"},
      {"Ctrl+PageDown", "CTRL+Page_Down"},
      {"F12", "F12"},
      {"Ctrl+Alt", nullptr},
      {"Hyper+N", nullptr},
      {"", nullptr},
  };
  expect_translations(cases, to_portal_trigger);
}

}  // namespace
}  // namespace velto
