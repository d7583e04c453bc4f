#include "host/opener.h"

#include <gtest/gtest.h>

#include <vector>

namespace velto {
namespace {

TEST(ResolveOpenTarget, OpensWebMailAndFilesAndRefusesEveryOtherScheme) {
  const std::filesystem::path base = "/home/ann/lists";
  const std::filesystem::path home = "/home/ann";
  struct Case {
    std::string text;
    bool with_base;
    std::string expected;  // what reaches the opener, or the error
    bool ok;
  };
  const std::vector<Case> cases = {
      // Web addresses and mail go out as written.
      {"https://example.com/a b?q=1#x", true, "https://example.com/a b?q=1#x", true},
      {"http://example.com", false, "http://example.com", true},
      {"HTTPS://EXAMPLE.COM", true, "HTTPS://EXAMPLE.COM", true},
      {"mailto:ann@example.com?subject=Hi", true, "mailto:ann@example.com?subject=Hi", true},
      // Files: absolute, in the home folder, file://, relative to the task file.
      {"/home/ann/notes.md", false, "/home/ann/notes.md", true},
      {"/srv/a:b.txt", false, "/srv/a:b.txt", true},
      {"~/notes/today.md", false, "/home/ann/notes/today.md", true},
      {"~", false, "/home/ann/", true},
      {"file:///home/ann/My%20Notes.md", false, "/home/ann/My Notes.md", true},
      {"FILE://localhost/etc/hosts", false, "/etc/hosts", true},
      {"notes.md", true, "/home/ann/lists/notes.md", true},
      {"./sub/notes.md", true, "/home/ann/lists/sub/notes.md", true},
      {"../plans.md", true, "/home/ann/plans.md", true},
      {"-rf.md", true, "/home/ann/lists/-rf.md", true},
      {"~ann/x.md", true, "/home/ann/lists/~ann/x.md", true},
      // Anything else is refused, naming the scheme.
      {"javascript:alert(1", true, "open: links with the scheme 'javascript' are not opened (only http, https, mailto and files)", false},
      {"JavaScript:alert(1)", true, "open: links with the scheme 'javascript' are not opened (only http, https, mailto and files)", false},
      {"data:text/html,<b>x</b>", true, "open: links with the scheme 'data' are not opened (only http, https, mailto and files)", false},
      {"steam://run/1", true, "open: links with the scheme 'steam' are not opened (only http, https, mailto and files)", false},
      {"ms-settings:privacy", true, "open: links with the scheme 'ms-settings' are not opened (only http, https, mailto and files)", false},
      {"vbscript:x", true, "open: links with the scheme 'vbscript' are not opened (only http, https, mailto and files)", false},
      {"a+b.c-d:x", true, "open: links with the scheme 'a+b.c-d' are not opened (only http, https, mailto and files)", false},
      {"file://otherhost/etc/hosts", false, "open: not a local file: file://otherhost/etc/hosts", false},
      {"notes.md", false, "open: a relative path needs the task file it comes from: notes.md", false},
      {"", true, "open: nothing to open", false},
  };
  for (const Case& c : cases) {
    const Result<std::string> target = resolve_open_target(c.text, c.with_base ? std::optional(base) : std::nullopt, home);
    ASSERT_EQ(target.ok(), c.ok) << c.text;
    EXPECT_EQ(c.ok ? *target : target.error(), c.expected) << c.text;
  }
}

TEST(OpenFileNatively, RefusesBeforeStartingTheOpener) {
  const Status refused = cmd_open_file_natively("javascript:alert(1)", "/home/ann/todo.md", "/data");
  ASSERT_FALSE(refused.ok());
  EXPECT_EQ(refused.error(), "open: links with the scheme 'javascript' are not opened (only http, https, mailto and files)");
  // A relative task file names no folder: its links stay unresolved, and refused.
  EXPECT_EQ(cmd_open_file_natively("notes.md", "todo.md", "/data").error(),
            "open: a relative path needs the task file it comes from: notes.md");
}

}  // namespace
}  // namespace velto
