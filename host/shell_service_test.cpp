/*
 * Checks the contract between the page and the backends: which request each service name gives,
 * the exact error texts for bad arguments, the dialog filter rules and the JSON text of the
 * replies. Most tests walk a table of cases and print the name or arguments of the one that fails.
 * No window or display is needed, since reading a request and writing a reply are plain functions
 * of their input.
 */
#include "host/shell_service.h"

#include <gtest/gtest.h>

#include "host/dialog_filters.h"

namespace velto {
namespace {

using nlohmann::json;

// Gives null both when the call failed and when it produced another kind of request, so one
// ASSERT_NE covers the two. The pointer looks into `r`, which must outlive it; the tests therefore
// keep each result in a named variable.
template <class T>
const T* as(const Result<ShellRequest>& r) {
  return r ? std::get_if<T>(&*r) : nullptr;
}

TEST(ReadShellRequest, WindowArguments) {
  namespace r = shell_request;
  // The extra key shows that unknown arguments are ignored rather than refused.
  const auto size = read_shell_request("shell:window.setSize", json{{"width", 1200}, {"height", 240}, {"extra", 1}});
  ASSERT_NE(as<r::SetSize>(size), nullptr);
  EXPECT_EQ(as<r::SetSize>(size)->width, 1200);
  EXPECT_EQ(as<r::SetSize>(size)->height, 240);
  // Negative coordinates are valid: a display may lie to the left of or above the origin.
  const auto place = read_shell_request("shell:window.setPosition", json{{"x", -1920}, {"y", -180}});
  ASSERT_NE(as<r::SetPosition>(place), nullptr);
  EXPECT_EQ(as<r::SetPosition>(place)->x, -1920);
  EXPECT_EQ(as<r::SetPosition>(place)->y, -180);
  // The second rectangle has height 0, the smallest size allowed here. Both must come through in
  // the order sent.
  const auto region = read_shell_request(
      "shell:window.setInputRegion",
      json{{"rects", json::array({json{{"x", 0}, {"y", 0}, {"width", 672}, {"height", 6}},
                                  json{{"x", 10}, {"y", 6}, {"width", 652}, {"height", 0}}})}});
  ASSERT_NE(as<r::SetInputRegion>(region), nullptr);
  ASSERT_EQ(as<r::SetInputRegion>(region)->rects.size(), 2u);
  EXPECT_EQ(as<r::SetInputRegion>(region)->rects[1].x, 10);
  EXPECT_EQ(as<r::SetInputRegion>(region)->rects[0].width, 672);
  // Null is accepted and gives an empty list, meaning the whole window, whereas an empty array is
  // among the refused cases below.
  const auto whole = read_shell_request("shell:window.setInputRegion", json{{"rects", nullptr}});
  ASSERT_NE(as<r::SetInputRegion>(whole), nullptr);
  EXPECT_TRUE(as<r::SetInputRegion>(whole)->rects.empty());

  // Error texts are compared whole, so changing any wording in the argument errors breaks this
  // table. The value 4294967296 is stored as a signed integer here and so meets the signed range
  // check; cut to 32 bits it would have become 0 and looked valid. Null arguments count as a
  // missing key, and "SetSize" with a capital shows that case matters.
  struct Bad {
    const char* name;
    json args;
    const char* error;
  } bad[] = {
      {"shell:window.setSize", json{{"height", 10}},
       "invalid args 'width' for command 'shell:window.setSize': missing required key"},
      {"shell:window.setSize", json{{"width", 0}, {"height", 10}},
       "invalid args 'width' for command 'shell:window.setSize': out of range"},
      {"shell:window.setSize", json{{"width", 10}, {"height", 2.5}},
       "invalid args 'height' for command 'shell:window.setSize': expected an integer"},
      {"shell:window.setPosition", json{{"x", 1}, {"y", 4294967296LL}},
       "invalid args 'y' for command 'shell:window.setPosition': out of range"},
      {"shell:window.setPosition", json{{"x", "1"}, {"y", 1}},
       "invalid args 'x' for command 'shell:window.setPosition': expected an integer"},
      {"shell:window.setPosition", json(nullptr),
       "invalid args 'x' for command 'shell:window.setPosition': missing required key"},
      {"shell:window.setInputRegion", json::object(),
       "invalid args 'rects' for command 'shell:window.setInputRegion': missing required key"},
      // No rectangle at all would let every click through, the ghost bar's too.
      {"shell:window.setInputRegion", json{{"rects", json::array()}},
       "invalid args 'rects' for command 'shell:window.setInputRegion': no rectangle"},
      {"shell:window.setInputRegion", json{{"rects", json::array({json{{"x", 0}, {"y", 0}, {"width", -1}, {"height", 4}}})}},
       "invalid args 'width' for command 'shell:window.setInputRegion': out of range"},
      {"shell:clipboard.writeText", json{{"text", 5}},
       "invalid args 'text' for command 'shell:clipboard.writeText': expected a string"},
      {"shell:a11y.announce", json::object(), "invalid args 'text' for command 'shell:a11y.announce': missing required key"},
      {"shell:dialog.save", json{{"defaultName", nullptr}},
       "invalid args 'defaultName' for command 'shell:dialog.save': expected a string"},
      {"shell:window.SetSize", json::object(), "command shell:window.SetSize not found"},
      {"shell:nothing", json::object(), "command shell:nothing not found"},
  };
  for (const auto& c : bad) {
    const auto request = read_shell_request(c.name, c.args);
    // It has to be an ASSERT, because error() on the next line is only meaningful for a failed
    // result.
    ASSERT_FALSE(request) << c.name;
    EXPECT_EQ(request.error(), c.error) << c.name;
  }
}

// Covers the names that need no arguments of their own beyond a text. The window size, position
// and input region are read in WindowArguments, and the save dialog in Dialogs.
TEST(ReadShellRequest, EveryNameOfThePage) {
  namespace r = shell_request;
  // The expected kind is held as a variant index, taken from a request built on the spot, so the
  // table still holds when the alternatives are reordered.
  struct Case {
    const char* name;
    size_t index;
  } cases[] = {
      {"shell:window.outerSize", ShellRequest(r::OuterSize{}).index()},
      {"shell:window.outerPosition", ShellRequest(r::OuterPosition{}).index()},
      {"shell:window.scaleFactor", ShellRequest(r::ScaleFactor{}).index()},
      {"shell:window.show", ShellRequest(r::Show{}).index()},
      {"shell:window.hide", ShellRequest(r::Hide{}).index()},
      {"shell:window.focus", ShellRequest(r::Focus{}).index()},
      {"shell:window.close", ShellRequest(r::Close{}).index()},
      {"shell:monitors.list", ShellRequest(r::ListMonitors{}).index()},
      {"shell:monitors.current", ShellRequest(r::CurrentMonitor{}).index()},
      {"shell:dialog.open", ShellRequest(r::FileDialog{}).index()},
      {"shell:clipboard.writeText", ShellRequest(r::WriteClipboard{}).index()},
      {"shell:shortcut.problem", ShellRequest(r::ShortcutProblem{}).index()},
      {"shell:a11y.announce", ShellRequest(r::Announce{}).index()},
      {"shell:updater.check", ShellRequest(r::CheckForUpdate{}).index()},
      {"shell:updater.downloadAndInstall", ShellRequest(r::InstallUpdate{}).index()},
  };
  for (const auto& c : cases) {
    // One argument object serves the whole table: the clipboard and the announcement need "text",
    // and the other services ignore it.
    const auto request = read_shell_request(c.name, json{{"text", "t"}});
    ASSERT_TRUE(request) << c.name << ": " << request.error();
    EXPECT_EQ(request->index(), c.index) << c.name;
  }
}

TEST(ReadShellRequest, Dialogs) {
  namespace r = shell_request;
  // The nested braces build a list holding one object with a name and a list of extensions. Both
  // the name and the filters must arrive unchanged.
  const auto save = read_shell_request(
      "shell:dialog.save",
      json{{"defaultName", "tasks.md"}, {"filters", {{{"name", "Task files"}, {"extensions", {"txt", "md"}}}}}});
  ASSERT_NE(as<r::FileDialog>(save), nullptr);
  EXPECT_TRUE(as<r::FileDialog>(save)->save);
  EXPECT_EQ(as<r::FileDialog>(save)->default_name, "tasks.md");
  EXPECT_EQ(as<r::FileDialog>(save)->filters, (std::vector<DialogFilter>{{"Task files", {"txt", "md"}}}));
  // An open dialog takes no default name, whatever it is sent.
  const auto open = read_shell_request("shell:dialog.open", json{{"defaultName", 3}, {"filters", nullptr}});
  // The numeric defaultName would fail in a save dialog, so success here proves that it is not
  // read. Null filters count as none.
  ASSERT_NE(as<r::FileDialog>(open), nullptr);
  EXPECT_FALSE(as<r::FileDialog>(open)->save);
  EXPECT_TRUE(as<r::FileDialog>(open)->filters.empty());
}

// Filters are optional: no key at all and an empty list are both accepted. Otherwise the value
// must be a list of objects with a string name and a list of extensions, all of them strings.
TEST(ReadDialogFilters, Shapes) {
  struct Case {
    json args;
    const char* error;  // null: accepted
  } cases[] = {
      {json::object(), nullptr},
      {json{{"filters", json::array()}}, nullptr},
      {json{{"filters", "txt"}}, "invalid args 'filters' for command 'shell:dialog.open': expected a list"},
      {json{{"filters", {{{"name", "T"}}}}},
       "invalid args 'filters' for command 'shell:dialog.open': expected {name, extensions}"},
      {json{{"filters", {{{"name", 1}, {"extensions", json::array()}}}}},
       "invalid args 'filters' for command 'shell:dialog.open': expected {name, extensions}"},
      {json{{"filters", {{{"name", "T"}, {"extensions", {"txt", 7}}}}}},
       "invalid args 'filters' for command 'shell:dialog.open': extensions must be strings"},
  };
  for (const auto& c : cases) {
    const auto filters = read_dialog_filters(c.args, "shell:dialog.open");
    // A null error marks an accepted case; comparing it as text would be meaningless, so the two
    // kinds part here.
    if (!c.error) {
      EXPECT_TRUE(filters) << c.args.dump();
    } else {
      ASSERT_FALSE(filters) << c.args.dump();
      EXPECT_EQ(filters.error(), c.error);
    }
  }
}

// The same filters take two forms: a glob per extension that ignores case, and one flat list of
// extensions.
TEST(DialogFilters, EachPlatformsForm) {
  // Each letter becomes a pair in brackets, so "md" gives [mM][dD], while digits and dots stay as
  // they are. The characters *, [ and ] are put in brackets too, so that they match themselves and
  // do not act as wildcards. An empty extension leaves just the dot.
  struct Glob {
    const char* extension;
    const char* pattern;
  } globs[] = {{"md", "*.[mM][dD]"}, {"txt", "*.[tT][xX][tT]"}, {"tar.gz", "*.[tT][aA][rR].[gG][zZ]"},
               {"a*", "*.[aA][*]"}, {"[x]", "*.[[][xX][]]"}, {"7z", "*.7[zZ]"}, {"", "*."}};
  for (const auto& g : globs) EXPECT_EQ(any_case_glob(g.extension), g.pattern) << g.extension;

  const std::vector<DialogFilter> filters = {{"Task files", {"txt", "MD", ".markdown"}},
                                             {"Text", {"TXT", "", "md"}},
                                             {"JSON", {"json"}}};
  // Extensions are lowercased, lose a leading dot and keep the order in which they first appear
  // across all filters. MD becomes md and .markdown becomes markdown; TXT and the second md are
  // dropped as repeats, and the empty one is skipped.
  EXPECT_EQ(allowed_extensions(filters), (std::vector<std::string>{"txt", "md", "markdown", "json"}));
  EXPECT_TRUE(allowed_extensions({}).empty());
}

// Compares the replies as text, not as parsed JSON, so key order and spacing count as well.
TEST(ShellReplies, Shapes) {
  EXPECT_EQ(size_reply(800, 170), R"({"width":800,"height":170})");
  EXPECT_EQ(position_reply(-1920, -180), R"({"x":-1920,"y":-180})");
  // The scale goes out as a floating-point number even when it is whole.
  EXPECT_EQ(scale_reply(2), "2.0");
  MonitorInfo m{"Built-in Retina Display", 2880, 1800, 0, 0, 2};
  EXPECT_EQ(monitors_reply({m}),
            R"([{"name":"Built-in Retina Display","width":2880,"height":1800,"x":0,"y":0,"scale_factor":2.0}])");
  EXPECT_EQ(monitor_reply(std::nullopt), "null");
  // A single display must look just like an entry of the list, so the list's text is compared with
  // its two brackets cut off.
  EXPECT_EQ(monitor_reply(m), monitors_reply({m}).substr(1, monitors_reply({m}).size() - 2));
  // Valid non-ASCII letters stay as they are, and only the quotes are escaped.
  EXPECT_EQ(*chosen_path_reply("/Users/ann/Täsks \"a\".md"), R"("/Users/ann/Täsks \"a\".md")");
  // The byte 0xff cannot occur in UTF-8, so this path must fail rather than arrive altered.
  const auto bad = chosen_path_reply("/tmp/\xff.md");
  ASSERT_FALSE(bad);
  EXPECT_EQ(bad.error(), "dialog: the chosen path is not valid UTF-8");
}

}  // namespace
}  // namespace velto
