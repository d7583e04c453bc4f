// The Wayland way to the global shortcut, against tests/portal/fake_portal.py
// on a private session bus (CTest starts both under dbus-run-session).
#include "host/gtk/portal_shortcut.h"

#include <cstdlib>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "host/gtk/global_shortcut.h"
#include "host/shortcuts.h"

namespace velto {
namespace {

using testing::HasSubstr;

GVariant* call_fake(const char* method, GVariant* parameters, const char* reply_type = nullptr) {
  // One connection for the whole run, the one the shortcut service shares:
  // calls on it reach the portal in the order they were made.
  static GDBusConnection* bus = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
  GError* error = nullptr;
  GVariant* reply = g_dbus_connection_call_sync(bus, "org.freedesktop.portal.Desktop",
                                                "/org/freedesktop/portal/desktop", "org.velto.FakePortal", method,
                                                parameters, reply_type ? G_VARIANT_TYPE(reply_type) : nullptr,
                                                G_DBUS_CALL_FLAGS_NONE, 5000, nullptr, &error);
  EXPECT_NE(reply, nullptr) << method << ": " << (error ? error->message : "");
  g_clear_error(&error);
  return reply;
}

void set_mode(const char* mode) { g_variant_unref(call_fake("SetMode", g_variant_new("(s)", mode))); }
// The desktop loses every shortcut it remembers (a fresh user account).
void forget() { g_variant_unref(call_fake("Forget", nullptr)); }

// The user presses `trigger`; the number of shortcuts the portal fired.
unsigned press(const std::string& trigger) {
  GVariant* reply = call_fake("Press", g_variant_new("(s)", trigger.c_str()), "(u)");
  guint32 fired = 0;
  g_variant_get(reply, "(u)", &fired);
  g_variant_unref(reply);
  return fired;
}

nlohmann::json portal_state() {
  GVariant* reply = call_fake("State", nullptr, "(s)");
  const char* text = nullptr;
  g_variant_get(reply, "(&s)", &text);
  nlohmann::json state = nlohmann::json::parse(text);
  g_variant_unref(reply);
  return state;
}

nlohmann::json sessions() { return portal_state()["sessions"]; }

// How many times BindShortcuts opened a window on the desktop so far.
int dialogs() { return portal_state()["dialogs"].get<int>(); }

std::vector<nlohmann::json> open_sessions() {
  std::vector<nlohmann::json> open;
  for (const auto& session : sessions())
    if (!session["closed"].get<bool>()) open.push_back(session);
  return open;
}

// Runs the main context until `done` or two seconds pass; signals arrive there.
template <class Done>
bool spin_until(Done done) {
  const gint64 deadline = g_get_monotonic_time() + 2 * G_USEC_PER_SEC;
  while (!done() && g_get_monotonic_time() < deadline) g_main_context_iteration(nullptr, FALSE), g_usleep(1000);
  return done();
}

// Lets any stray signal arrive before a check that nothing happened.
void settle() { spin_until([] { return false; }); }

class PortalShortcutTest : public testing::Test {
 protected:
  void SetUp() override {
    set_mode("normal");
    forget();
  }
  int presses_ = 0;
  std::vector<std::string> failures_;
  PortalShortcut shortcut_{[this] { ++presses_; }, [this](const std::string& why) { failures_.push_back(why); }};
};

TEST_F(PortalShortcutTest, BindsThePreferredTriggerAndReportsItsPresses) {
  ASSERT_TRUE(shortcut_.bind("ALT+SHIFT+LOGO+n").ok());
  const auto open = open_sessions();
  ASSERT_EQ(open.size(), 1u);
  ASSERT_EQ(open[0]["shortcuts"].size(), 1u);
  EXPECT_EQ(open[0]["shortcuts"][0]["id"], "next-task");
  EXPECT_EQ(open[0]["shortcuts"][0]["preferred_trigger"], "ALT+SHIFT+LOGO+n");
  EXPECT_FALSE(open[0]["shortcuts"][0]["description"].get<std::string>().empty());

  EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 1u);
  EXPECT_TRUE(spin_until([&] { return presses_ == 1; }));
  EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 1u);
  EXPECT_TRUE(spin_until([&] { return presses_ == 2; }));
  // Another shortcut id in our session is not ours to act on.
  g_variant_unref(call_fake("EmitActivated", g_variant_new("(os)", open[0]["path"].get<std::string>().c_str(),
                                                           "something-else")));
  settle();
  EXPECT_EQ(presses_, 2);
  shortcut_.close();
}

TEST_F(PortalShortcutTest, RebindingEndsTheOldSessionAndItsShortcut) {
  const size_t before = sessions().size();
  ASSERT_TRUE(shortcut_.bind("ALT+SHIFT+LOGO+n").ok());
  ASSERT_TRUE(shortcut_.bind("CTRL+ALT+SHIFT+n").ok());
  ASSERT_TRUE(spin_until([] { return open_sessions().size() == 1; })) << sessions().dump();
  EXPECT_EQ(sessions().size(), before + 2);
  EXPECT_EQ(open_sessions()[0]["shortcuts"][0]["preferred_trigger"], "CTRL+ALT+SHIFT+n");

  EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 0u);
  EXPECT_EQ(press("CTRL+ALT+SHIFT+n"), 1u);
  EXPECT_TRUE(spin_until([&] { return presses_ == 1; }));
  // Another program's session is not ours either.
  g_variant_unref(call_fake("EmitActivated", g_variant_new("(os)", "/org/freedesktop/portal/desktop/session/1_99/velto",
                                                           "next-task")));
  settle();
  EXPECT_EQ(presses_, 1);

  shortcut_.close();
  EXPECT_TRUE(spin_until([] { return open_sessions().empty(); }));
  EXPECT_EQ(press("CTRL+ALT+SHIFT+n"), 0u);
}

// A session handle that is no object path never reaches a call; the session
// is found where the portal puts it for the token we gave.
TEST_F(PortalShortcutTest, AGarbledSessionHandleFallsBackToTheTokenPath) {
  set_mode("garbled-handle");
  ASSERT_TRUE(shortcut_.bind("CTRL+F12").ok());
  ASSERT_EQ(open_sessions().size(), 1u);
  EXPECT_EQ(open_sessions()[0]["shortcuts"][0]["preferred_trigger"], "CTRL+F12");
  EXPECT_EQ(press("CTRL+F12"), 1u);
  EXPECT_TRUE(spin_until([&] { return presses_ == 1; }));
  shortcut_.close();
  EXPECT_TRUE(spin_until([] { return open_sessions().empty(); }));
}

// The desktop's settings list the program's shortcuts under the session
// token, and remember them from run to run: one fixed name, never "velto2".
TEST_F(PortalShortcutTest, UsesOneSessionNameEveryTime) {
  for (const char* trigger : {"CTRL+F12", "CTRL+F11", "CTRL+F12"}) {
    ASSERT_TRUE(shortcut_.bind(trigger).ok()) << trigger;
    ASSERT_TRUE(spin_until([] { return open_sessions().size() == 1; }));
    EXPECT_THAT(open_sessions()[0]["path"].get<std::string>(), testing::EndsWith("/velto")) << trigger;
  }
}

// Plasma 5.27 and 6.0: the shortcuts come from CreateSession's options only,
// and every BindShortcuts opens the system settings. Later portals read
// BindShortcuts and ask the user only about a shortcut they do not know.
// Either way a start with the shortcut the desktop already has opens nothing,
// and the shortcut works.
TEST_F(PortalShortcutTest, BindsWhereThePortalReadsAndAsksOnlyWhenNewOrChanged) {
  for (const char* mode : {"kde-5.27", "normal"}) {
    SCOPED_TRACE(mode);
    set_mode(mode);
    forget();
    const int before = dialogs();
    int presses = 0;
    {
      PortalShortcut first_run([&] { ++presses; }, nullptr);
      ASSERT_TRUE(first_run.bind("ALT+SHIFT+LOGO+n").ok());
      ASSERT_EQ(open_sessions().size(), 1u);
      EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 1u);
      EXPECT_TRUE(spin_until([&] { return presses == 1; }));
      // The same shortcut again within the run: nothing to ask.
      ASSERT_TRUE(first_run.bind("ALT+SHIFT+LOGO+n").ok());
    }
    ASSERT_TRUE(spin_until([] { return open_sessions().empty(); }));
    const int first_run_dialogs = dialogs() - before;
    // A new portal asks the user once about a shortcut it has never seen; 5.27 binds it from the session's options.
    EXPECT_EQ(first_run_dialogs, std::string(mode) == "normal" ? 1 : 0);

    // The next start, with the shortcut the desktop remembers: no window, and it works.
    PortalShortcut next_run([&] { ++presses; }, nullptr);
    ASSERT_TRUE(next_run.bind("ALT+SHIFT+LOGO+n").ok());
    EXPECT_EQ(dialogs() - before, first_run_dialogs);
    EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 1u);
    EXPECT_TRUE(spin_until([&] { return presses == 2; }));

    // A shortcut recorded anew is a change the desktop is asked about: a new
    // portal takes it quietly; 5.27 keeps its remembered keys and can only
    // open its settings, where the user sets them.
    const bool plasma_5_27 = std::string(mode) == "kde-5.27";
    next_run.close();
    ASSERT_TRUE(next_run.bind("CTRL+ALT+SHIFT+n").ok());
    EXPECT_EQ(dialogs() - before, first_run_dialogs + (plasma_5_27 ? 1 : 0));
    if (!plasma_5_27) {
      EXPECT_EQ(press("CTRL+ALT+SHIFT+n"), 1u);
    }

    // A desktop that lost the shortcut gets it again (asking the user where it asks).
    next_run.close();
    forget();
    const int before_loss = dialogs();
    PortalShortcut after_loss([&] { ++presses; }, nullptr);
    ASSERT_TRUE(after_loss.bind("CTRL+ALT+SHIFT+n").ok());
    EXPECT_EQ(dialogs() - before_loss, plasma_5_27 ? 0 : 1);
    EXPECT_EQ(press("CTRL+ALT+SHIFT+n"), 1u);
    after_loss.close();
    ASSERT_TRUE(spin_until([] { return open_sessions().empty(); }));
  }
}

// A portal that answers success but lists no shortcut has bound nothing.
TEST_F(PortalShortcutTest, AnAnswerWithoutTheShortcutIsAFailure) {
  set_mode("bind-nothing");
  ASSERT_TRUE(shortcut_.bind("CTRL+F12").ok());
  ASSERT_TRUE(spin_until([&] { return !failures_.empty(); }));
  EXPECT_EQ(failures_, std::vector<std::string>{"the desktop did not bind it"});
  // The next bind of the same shortcut asks again instead of trusting the session.
  set_mode("normal");
  ASSERT_TRUE(shortcut_.bind("CTRL+F12").ok());
  EXPECT_EQ(press("CTRL+F12"), 1u);
  shortcut_.close();
}

TEST_F(PortalShortcutTest, FailsWithTheReasonAndBindsNothing) {
  struct Case {
    const char* mode;
    const char* reason;
  };
  const Case cases[] = {
      {"absent", "the desktop portal offers no GlobalShortcuts"},
      {"refuse-session", "the portal turned down CreateSession"},
      {"refuse-bind", "the portal turned down BindShortcuts"},
  };
  for (const Case& c : cases) {
    set_mode(c.mode);
    const Status bound = shortcut_.bind("CTRL+F12");
    ASSERT_FALSE(bound.ok()) << c.mode;
    EXPECT_THAT(bound.error(), HasSubstr(c.reason)) << c.mode;
    EXPECT_TRUE(spin_until([] { return open_sessions().empty(); })) << c.mode << ": " << sessions().dump();
  }
}

// The shell's shortcut service on a Wayland session: the stored accelerator
// goes to the portal, a press sends the page's event, and without a portal
// the error names the way that still works.
TEST(GlobalShortcutOnWayland, GoesThroughThePortal) {
  setenv("WAYLAND_DISPLAY", "velto-test-no-such-display", 1);
  set_mode("normal");
  forget();
  std::vector<std::string> events;
  {
    GlobalShortcut shortcut([&](const char* event) { events.emplace_back(event); });
    auto registered = shortcut.register_next_task("Cmd+Alt+Shift+N");
    ASSERT_TRUE(registered.ok()) << registered.error();
    EXPECT_TRUE(*registered);
    ASSERT_EQ(open_sessions().size(), 1u);
    EXPECT_EQ(open_sessions()[0]["shortcuts"][0]["preferred_trigger"], "ALT+SHIFT+LOGO+n");
    EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 1u);
    EXPECT_TRUE(spin_until([&] { return events.size() == 1; }));
    EXPECT_EQ(events, std::vector<std::string>{"shortcut-next-task"});

    ASSERT_TRUE(shortcut.unregister_all().ok());
    auto unparsed = shortcut.register_next_task("Hyper+");
    ASSERT_TRUE(unparsed.ok());
    EXPECT_FALSE(*unparsed);
    EXPECT_TRUE(spin_until([] { return open_sessions().empty(); }));

    EXPECT_EQ(next_task_shortcut_problem(), "");

    // GNOME 43: no GlobalShortcuts. The error is for the user: plain words
    // and the way that works, no D-Bus error; the settings learn of it.
    set_mode("absent");
    events.clear();
    auto refused = shortcut.register_next_task("Ctrl+Alt+Shift+N");
    ASSERT_FALSE(refused.ok());
    EXPECT_EQ(refused.error(), "not available on this desktop: bind `velto --next-task` in the keyboard settings");
    EXPECT_EQ(next_task_shortcut_problem(), refused.error());
    EXPECT_EQ(events, std::vector<std::string>{"shortcut-status"});

    // A desktop that answers late without the shortcut: the settings learn of that too.
    set_mode("bind-nothing");
    events.clear();
    ASSERT_TRUE(shortcut.register_next_task("Ctrl+Alt+Shift+M").ok());
    EXPECT_TRUE(spin_until([&] { return next_task_shortcut_problem().starts_with("not bound by the desktop"); }));
    EXPECT_THAT(next_task_shortcut_problem(), HasSubstr("velto --next-task"));
    EXPECT_EQ(events, (std::vector<std::string>{"shortcut-status", "shortcut-status"}));
  }
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace velto
