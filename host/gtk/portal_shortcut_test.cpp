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

// The user presses `trigger`; the number of shortcuts the portal fired.
unsigned press(const std::string& trigger) {
  GVariant* reply = call_fake("Press", g_variant_new("(s)", trigger.c_str()), "(u)");
  guint32 fired = 0;
  g_variant_get(reply, "(u)", &fired);
  g_variant_unref(reply);
  return fired;
}

nlohmann::json sessions() {
  GVariant* reply = call_fake("State", nullptr, "(s)");
  const char* text = nullptr;
  g_variant_get(reply, "(&s)", &text);
  nlohmann::json state = nlohmann::json::parse(text);
  g_variant_unref(reply);
  return state["sessions"];
}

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
  void SetUp() override { set_mode("normal"); }
  int presses_ = 0;
  PortalShortcut shortcut_{[this] { ++presses_; }};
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
  ASSERT_TRUE(shortcut_.bind("ALT+SHIFT+LOGO+n").ok());
  const std::string old_session = open_sessions().at(0)["path"];
  ASSERT_TRUE(shortcut_.bind("CTRL+ALT+SHIFT+n").ok());
  ASSERT_TRUE(spin_until([] { return open_sessions().size() == 1; })) << sessions().dump();
  EXPECT_NE(open_sessions()[0]["path"], old_session);
  EXPECT_EQ(open_sessions()[0]["shortcuts"][0]["preferred_trigger"], "CTRL+ALT+SHIFT+n");

  EXPECT_EQ(press("ALT+SHIFT+LOGO+n"), 0u);
  EXPECT_EQ(press("CTRL+ALT+SHIFT+n"), 1u);
  EXPECT_TRUE(spin_until([&] { return presses_ == 1; }));
  // A late signal of the old session is not a press either.
  g_variant_unref(call_fake("EmitActivated", g_variant_new("(os)", old_session.c_str(), "next-task")));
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

    set_mode("absent");
    auto refused = shortcut.register_next_task("Ctrl+Alt+Shift+N");
    ASSERT_FALSE(refused.ok());
    EXPECT_THAT(refused.error(), HasSubstr("Ctrl+Alt+Shift+N"));
    EXPECT_THAT(refused.error(), HasSubstr("velto --next-task"));
  }
  unsetenv("WAYLAND_DISPLAY");
}

}  // namespace
}  // namespace velto
