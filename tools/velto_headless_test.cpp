// Drives the real velto-headless executable through pipes, the way the page's
// browser tests and scripts use it. Each test gets its own HOME and
// XDG_DATA_HOME in a temporary folder.
#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "base/file_io.h"

namespace fs = std::filesystem;
using nlohmann::json;
using namespace std::chrono_literals;
using testing::HasSubstr;
using testing::StartsWith;

namespace {

// Truncates and rewrites in place, so the file is empty for a moment; a watcher can catch it in
// that state. The stream closes on return, and the text is then there for the next step.
void write_file(const fs::path& path, const std::string& text) {
  std::ofstream out(path, std::ios::binary | std::ios::trunc);
  out << text;
}

// A file that cannot be read yields a marker text, so the comparison in the test fails with
// something readable instead of an exception.
std::string read_file(const fs::path& path) {
  velto::Result<std::string> text = velto::read_whole_file(path);
  return text ? *text : "<unreadable>";
}

// One running velto-headless with pipes on stdin and stdout.
class Headless {
 public:
  // What the child process gets to see. The folders have no useful default; the fixture's
  // options() fills them in.
  struct Options {
    fs::path exe = VELTO_HEADLESS_EXE;
    fs::path home;
    fs::path xdg_data_home;
    fs::path cwd;
    // Where the child looks for programs it starts; the shell test puts a folder of its own in
    // front.
    std::string path_env = "/usr/bin:/bin";
    std::vector<std::string> args;  // after the program name
  };

  // Starts the program right away. The parent keeps the write end of stdin and the read ends of
  // stdout and stderr.
  explicit Headless(const Options& options) {
    int in[2], out[2], err[2];
    // The flag closes the six original descriptors when the child executes the program, while the
    // copies made by dup2 on 0, 1 and 2 stay open. Without it the child would inherit a write end
    // of its own stdin and would not see the end of input when the test closes its end.
    if (::pipe2(in, O_CLOEXEC) != 0 || ::pipe2(out, O_CLOEXEC) != 0 || ::pipe2(err, O_CLOEXEC) != 0) std::abort();
    pid_ = ::fork();
    if (pid_ == 0) {
      ::dup2(in[0], 0);
      ::dup2(out[1], 1);
      ::dup2(err[1], 2);
      // From here to the exec the child is still a copy of the test program, so it leaves through
      // _exit, which skips exit handlers and the flushing of inherited stdio buffers. 126 means
      // the folder could not be entered, 127 that the program could not be started.
      if (::chdir(options.cwd.c_str()) != 0) ::_exit(126);
      // `env` stores bare pointers, so the strings need names that live until the exec.
      const std::string home = "HOME=" + options.home.string();
      const std::string xdg = "XDG_DATA_HOME=" + options.xdg_data_home.string();
      const std::string path = "PATH=" + options.path_env;
      // The whole environment of the child: nothing is inherited from the shell that runs the
      // tests, so a real HOME or data folder stays out of reach.
      const char* env[] = {home.c_str(), xdg.c_str(), path.c_str(), nullptr};
      std::vector<const char*> argv = {options.exe.c_str()};
      for (const std::string& arg : options.args) argv.push_back(arg.c_str());
      argv.push_back(nullptr);
      ::execve(options.exe.c_str(), const_cast<char**>(argv.data()), const_cast<char**>(env));
      ::_exit(127);
    }
    ::close(in[0]);
    ::close(out[1]);
    ::close(err[1]);
    // The child's ends were closed just before. If the parent kept the write end of stdout,
    // next_line() would not see end of file after the child exits and would wait out its full
    // timeout.
    stdin_ = in[1];
    stdout_ = out[0];
    stderr_ = err[0];
  }

  ~Headless() {
    close_input();
    // After finish() has collected the status the process is reaped and its number may belong to
    // another one, so it must not be signalled. Otherwise the child is killed and waited for,
    // which leaves no zombie even when a test stops early.
    if (pid_ > 0 && !exit_status_) {
      ::kill(pid_, SIGKILL);
      ::waitpid(pid_, nullptr, 0);
    }
    ::close(stdout_);
    ::close(stderr_);
  }

  // Sends one request line. A text with line breaks inside goes out as several requests in a
  // single write.
  void send(const std::string& line) {
    const std::string text = line + "\n";
    // A line larger than the pipe's capacity blocks here until the child has read enough of it.
    // ASSERT_EQ returns from the function on failure, which is why this method has to be void.
    ASSERT_EQ(::write(stdin_, text.data(), text.size()), static_cast<ssize_t>(text.size()));
  }

  // May be called twice, as when finish() is followed by the destructor: the -1 prevents a second
  // close of a number that may have been reused meanwhile.
  void close_input() {
    if (stdin_ >= 0) ::close(stdin_);
    stdin_ = -1;
  }

  // The next line on stdout, or nothing when none comes within `timeout`.
  std::optional<std::string> next_line(std::chrono::milliseconds timeout) {
    // A fixed point in time, so output that trickles in without a line break cannot stretch the
    // wait.
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
      // The buffer comes first, because one read can bring several lines; the later ones are then
      // handed out without touching the pipe.
      if (const size_t end = buffer_.find('\n'); end != std::string::npos) {
        std::string line = buffer_.substr(0, end);
        buffer_.erase(0, end + 1);
        return line;
      }
      const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - std::chrono::steady_clock::now());
      if (left.count() <= 0) return std::nullopt;
      pollfd fd{stdout_, POLLIN, 0};
      // A timeout and an interrupted poll are treated alike: the next round finds either time left
      // or the deadline passed.
      if (::poll(&fd, 1, static_cast<int>(left.count())) <= 0) continue;
      char chunk[65536];
      const ssize_t n = ::read(stdout_, chunk, sizeof chunk);
      // End of output returns at once, without waiting for the deadline. An unfinished last line
      // stays in the buffer and is not reported.
      if (n <= 0) return std::nullopt;
      buffer_.append(chunk, static_cast<size_t>(n));
    }
  }

  // Sends one request and returns its reply line, parsed. Event lines that
  // arrive meanwhile are counted.
  json call(const std::string& cmd, const json& args = json::object()) {
    // Ids count up from 1 for each process, so a reply can be matched to its request.
    const int id = next_id_++;
    send(json{{"id", id}, {"cmd", cmd}, {"args", args}}.dump());
    return reply_to(id);
  }

  // Returns the first line that is not an event and expects it to carry `id`; a reply to another
  // request is therefore a failure and is not skipped. The 10 s apply to one line, so an event
  // starts the wait afresh.
  json reply_to(const json& id) {
    for (;;) {
      std::optional<std::string> line = next_line(10s);
      // Shaped like an error reply, so a caller comparing the "error" text shows what happened.
      if (!line) return json{{"error", "<no reply>"}};
      json message = json::parse(*line);
      if (message.contains("event")) {
        record_event(message);
        continue;
      }
      EXPECT_EQ(message["id"], id) << *line;
      return message;
    }
  }

  // Events seen since the last count, waiting until none has come for `quiet`.
  int events_within(std::chrono::milliseconds quiet) {
    // An event restarts the quiet period, so the call lasts at least `quiet` after the last one
    // unless the output ends.
    while (std::optional<std::string> line = next_line(quiet)) {
      json message = json::parse(*line);
      EXPECT_TRUE(message.contains("event")) << *line;
      record_event(message);
    }
    // Includes events that reply_to() met while waiting for a reply, and resets the count so the
    // next call starts at zero.
    return std::exchange(pending_events_, 0);
  }

  // Closes stdin and waits for the exit status (nothing within 5 s: -1).
  int finish() {
    // End of input is what makes the tool leave its read loop, so it has to come before the wait.
    close_input();
    // 500 rounds of 10 ms make the 5 s limit. WNOHANG keeps waitpid from blocking on a child that
    // hangs.
    for (int i = 0; i < 500; ++i) {
      int status = 0;
      if (::waitpid(pid_, &status, WNOHANG) == pid_) {
        // Death by a signal is reported as 128, which the tests expecting 0 or 2 cannot mistake
        // for a normal exit.
        exit_status_ = WIFEXITED(status) ? WEXITSTATUS(status) : 128;
        return *exit_status_;
      }
      std::this_thread::sleep_for(10ms);
    }
    return -1;
  }

  // Takes what is in the pipe now, without waiting. Call it after finish(), when the child has
  // written all it is going to write; the hang-up then makes poll return and read deliver 0, which
  // ends the loop.
  std::string stderr_text() {
    std::string text;
    char chunk[4096];
    pollfd fd{stderr_, POLLIN, 0};
    while (::poll(&fd, 1, 0) > 0) {
      const ssize_t n = ::read(stderr_, chunk, sizeof chunk);
      if (n <= 0) break;
      text.append(chunk, static_cast<size_t>(n));
    }
    return text;
  }

 private:
  // Compares the whole message, so an additional key or a payload other than null fails as well.
  void record_event(const json& message) {
    EXPECT_EQ(message, (json{{"event", "file-changed"}, {"payload", nullptr}}));
    ++pending_events_;
  }

  pid_t pid_ = -1;
  int stdin_ = -1, stdout_ = -1, stderr_ = -1;
  // Output read from the pipe but not yet handed out as a line.
  std::string buffer_;
  int next_id_ = 1;
  // Events seen but not yet claimed by events_within().
  int pending_events_ = 0;
  // Set once the child has been reaped; while it is empty the destructor still has a process to
  // end.
  std::optional<int> exit_status_;
};

class HeadlessTest : public testing::Test {
 protected:
  void SetUp() override {
    // mkdtemp writes the generated name over the X's, so this must be a writable array.
    char pattern[] = "/tmp/velto-headless-XXXXXX";
    root_ = ::mkdtemp(pattern);
    // The data folder itself is not created here: some tests check that the tool makes it, others
    // that it does not.
    for (const char* dir : {"home", "xdg", "cwd", "files"}) fs::create_directories(root_ / dir);
  }
  // Runs after the test body, when its Headless objects are gone, so no child is still using the
  // folder.
  void TearDown() override { fs::remove_all(root_); }

  // The members not named keep their defaults: the built executable, the plain PATH and no
  // arguments.
  Headless::Options options() const {
    return {.home = root_ / "home", .xdg_data_home = root_ / "xdg", .cwd = root_ / "cwd"};
  }
  fs::path data_dir() const { return root_ / "xdg" / "com.orbwright.velto"; }
  fs::path file(const std::string& name) const { return root_ / "files" / name; }

  // A copy of the executable in a prefix of its own, so the test controls
  // what its resource directory (prefix/share/velto) holds.
  fs::path installed_copy(bool with_resources) {
    const fs::path prefix = root_ / "prefix";
    fs::create_directories(prefix / "bin");
    // The file mode is copied along, so the copy can be executed. An existing target makes
    // copy_file throw, which limits this helper to one call per test.
    fs::copy_file(VELTO_HEADLESS_EXE, prefix / "bin" / "velto-headless");
    if (with_resources) fs::create_directories(prefix / "share" / "velto");
    return prefix / "bin" / "velto-headless";
  }

  fs::path root_;
};

// Commands count lines from 0: 0 is "# Work", 1 "write report", 2 "send mail", 3 the bullet, 4
// blank, 5 "## Home", 6 "water plants". Task indexes count within a section, so "send mail" is
// task 1 of section 0 and the bullet is task 2.
const std::string kFile = "# Work\n[ ] write report\n[x] send mail\n* bullet\n\n## Home\n[ ] water plants\n";

// ---- one happy path per command ---------------------------------------------

TEST_F(HeadlessTest, StateCommands) {
  Headless host(options());
  write_file(file("t.txt"), kFile);
  const std::string path = file("t.txt").string();

  json state = host.call("cmd_get_state")["ok"];
  EXPECT_EQ(state["shortcut_next_task"], "Cmd+Alt+Shift+N");  // migrated at start
  EXPECT_EQ(host.call("cmd_update_setting", {{"key", "theme"}, {"value", "dark"}})["ok"]["theme"], "dark");
  // Values are matched with their case, so "Dark" is refused.
  EXPECT_EQ(host.call("cmd_update_setting", {{"key", "theme"}, {"value", "Dark"}})["error"], "bad theme");
  EXPECT_EQ(host.call("cmd_push_recent_file", {{"filePath", path}})["ok"]["recent_files"], json::array({path}));
  state = host.call("cmd_set_position", {{"sectionIndex", 0}, {"taskIndex", 1}})["ok"];
  EXPECT_EQ(state["current_section"], 0);
  EXPECT_EQ(state["current_task"], 1);

  // Navigation answers with the document, not with the state, so the moved cursor has to be asked
  // for separately. From task 1 the next one is task 2, the bullet, still in section 0.
  json doc = host.call("cmd_navigate_task", {{"filePath", path}, {"direction", "next"}})["ok"];
  EXPECT_EQ(doc["sections"].size(), 2u);
  state = host.call("cmd_get_state")["ok"];
  EXPECT_EQ(state["current_section"], 0);
  EXPECT_EQ(state["current_task"], 2);
  // The new position is in the file by the time the reply has arrived, not merely in memory.
  EXPECT_THAT(read_file(data_dir() / "state.json"), HasSubstr(R"("current_task": 2)"));
}

TEST_F(HeadlessTest, ReadingAndCreatingCommands) {
  Headless host(options());
  write_file(file("t.txt"), kFile);

  json doc = host.call("cmd_parse_tasks", {{"filePath", file("t.txt").string()}})["ok"];
  ASSERT_EQ(doc["sections"].size(), 2u);
  EXPECT_EQ(doc["sections"][0]["name"], "Work");
  EXPECT_EQ(doc["sections"][0]["tasks"][1]["completed"], true);
  // The rest of the message is the reason for the failed read, which the test leaves open.
  EXPECT_THAT(host.call("cmd_parse_tasks", {{"filePath", ""}})["error"].get<std::string>(), StartsWith("read '': "));

  // The seeded default task file.
  doc = host.call("cmd_read_document")["ok"];
  EXPECT_FALSE(doc["sections"].empty());

  doc = host.call("cmd_create_file", {{"filePath", file("new.txt").string()}})["ok"];
  // Index 1, because the "# My Tasks" heading opens a section of its own before it.
  EXPECT_EQ(doc["sections"][1]["name"], "Getting Started");
  EXPECT_THAT(read_file(file("new.txt")), StartsWith("# My Tasks\n\n## Getting Started\n"));
}

TEST_F(HeadlessTest, LineEditCommands) {
  Headless host(options());
  write_file(file("t.txt"), kFile);
  const std::string path = file("t.txt").string();
  // Reads the file again on each call, so it shows what the last command left on disk. `n` counts
  // from 0 as the commands do, and at() throws when the line does not exist. The loop relies on
  // the text ending in a line break.
  auto line = [&](int n) {
    std::string text = read_file(path);
    std::vector<std::string> lines;
    for (size_t start = 0, end; start < text.size(); start = end + 1) {
      end = text.find('\n', start);
      lines.push_back(text.substr(start, end - start));
    }
    return lines.at(static_cast<size_t>(n));
  };

  // The edits below build on each other: a line number refers to the file as the previous command
  // left it.
  json doc = host.call("cmd_toggle_task", {{"filePath", path}, {"lineNumber", 1}})["ok"];
  EXPECT_EQ(doc["sections"][0]["tasks"][0]["completed"], true);
  EXPECT_EQ(line(1), "[x] write report");

  // The new text comes without a checkbox; "preserve" keeps the `[x]` set by the toggle before.
  host.call("cmd_edit_task_line", {{"filePath", path}, {"lineNumber", 1}, {"newText", "write the report"}, {"mode", "preserve"}});
  EXPECT_EQ(line(1), "[x] write the report");

  host.call("cmd_insert_task_after", {{"filePath", path}, {"targetLine", 1}, {"text", "[ ] inserted"}});
  EXPECT_EQ(line(2), "[ ] inserted");

  // The moved line ends up at index 1 and pushes "write the report" down to 2, so the delete that
  // follows removes the inserted line again.
  host.call("cmd_move_task", {{"filePath", path}, {"fromLine", 2}, {"toLine", 1}});
  EXPECT_EQ(line(1), "[ ] inserted");

  host.call("cmd_delete_task", {{"filePath", path}, {"lineNumber", 1}});
  EXPECT_EQ(line(1), "[x] write the report");

  // Appends below the cursor's section: section 1 ("Home").
  host.call("cmd_set_position", {{"sectionIndex", 1}, {"taskIndex", 0}});
  doc = host.call("cmd_append_task", {{"filePath", path}, {"text", "[ ] appended"}})["ok"];
  EXPECT_EQ(doc["sections"][1]["tasks"].back()["text"], "appended");
  // The appended task is set off from "water plants" by a blank line, which makes nine lines in
  // the file.
  EXPECT_EQ(read_file(path), "# Work\n[x] write the report\n[x] send mail\n* bullet\n\n## Home\n[ ] water plants\n\n[ ] appended\n");

  // The number in brackets is the file's line count, so the last valid line number is 8.
  EXPECT_EQ(host.call("cmd_toggle_task", {{"filePath", path}, {"lineNumber", 99}})["error"], "Line 99 out of bounds (9)");
}

TEST_F(HeadlessTest, ShellCommands) {
  // A stand-in for xdg-open that records what it was given.
  const fs::path fake_bin = root_ / "fakebin";
  fs::create_directories(fake_bin);
  const std::string opened = (root_ / "opened").string();
  // Written aside and renamed, so the test never reads it half-written.
  write_file(fake_bin / "xdg-open", "#!/bin/sh\nprintf '%s' \"$1\" > \"" + opened + ".tmp\" && mv \"" + opened + ".tmp\" \"" + opened + "\"\n");
  fs::permissions(fake_bin / "xdg-open", fs::perms::owner_all);
  Headless::Options opts = options();
  opts.path_env = fake_bin.string() + ":/usr/bin:/bin";
  Headless host(opts);

  EXPECT_EQ(host.call("cmd_get_version")["ok"], "1.0.6");
  EXPECT_EQ(host.call("open_file_natively", {{"filePath", "https://example.org/a b"}})["ok"], nullptr);
  // The reply does not tell whether the opener has finished, so the test looks for its output for
  // up to 1000 x 10 ms = 10 s.
  for (int i = 0; i < 1000 && !fs::exists(root_ / "opened"); ++i) std::this_thread::sleep_for(10ms);
  // The blank in the address shows that it arrives as a single argument and is not split by a
  // shell.
  EXPECT_EQ(read_file(root_ / "opened"), "https://example.org/a b");

  // A link's path is taken from its task file's folder; another scheme opens nothing.
  fs::remove(root_ / "opened");
  EXPECT_EQ(host.call("open_file_natively", {{"filePath", "notes/a.md"}, {"relativeTo", file("t.txt").string()}})["ok"],
            nullptr);
  for (int i = 0; i < 1000 && !fs::exists(root_ / "opened"); ++i) std::this_thread::sleep_for(10ms);
  // The relative path was joined to the folder of t.txt, not to the child's working directory.
  // Neither file exists at this point, so the lookup works on the path alone.
  EXPECT_EQ(read_file(root_ / "opened"), file("notes/a.md").string());
  fs::remove(root_ / "opened");
  EXPECT_EQ(host.call("open_file_natively", {{"filePath", "javascript:alert(1"}, {"relativeTo", ""}})["error"],
            "open: links with the scheme 'javascript' are not opened (only http, https, mailto and files)");
  // There is nothing to wait for when nothing should happen, so an opener started by mistake gets
  // some time to leave its trace.
  std::this_thread::sleep_for(300ms);
  EXPECT_FALSE(fs::exists(root_ / "opened"));

  write_file(file("t.txt"), kFile);
  EXPECT_EQ(host.call("cmd_start_watcher", {{"filePath", file("t.txt").string()}})["ok"], nullptr);

  for (const char* cmd : {"cmd_show_banner", "cmd_hide_banner", "cmd_get_monitors"}) {
    // The headless context holds no window, and commands that need one have to answer with an
    // error instead of failing some other way.
    EXPECT_THAT(host.call(cmd)["error"].get<std::string>(), StartsWith("no window")) << cmd;
  }
  EXPECT_THAT(host.call("cmd_move_to_monitor", {{"monitorIndex", 0}})["error"].get<std::string>(), StartsWith("no window"));
  EXPECT_THAT(host.call("cmd_register_shortcuts", {{"nextTask", "Ctrl+Alt+N"}})["error"].get<std::string>(),
              StartsWith("no window"));
  // The watcher started above is still running, so this also checks that its thread is stopped on
  // the way out.
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(HeadlessTest, TutorialPathComesFromTheResourceDirectory) {
  Headless::Options opts = options();
  opts.exe = installed_copy(/*with_resources=*/true);
  {
    // The inner block ends this process before the guide is written; the second one then starts
    // with the file in place.
    Headless host(opts);
    EXPECT_EQ(host.call("cmd_get_tutorial_path")["error"], "USER_GUIDE.md not found in bundle");
  }
  const fs::path guide = root_ / "prefix" / "share" / "velto" / "USER_GUIDE.md";
  write_file(guide, "# Guide\n");
  Headless host(opts);
  EXPECT_EQ(host.call("cmd_get_tutorial_path")["ok"], guide.string());
}

// ---- argument decoding and unknown commands ---------------------------------

TEST_F(HeadlessTest, BadArgumentsFailBeforeTheCommandRuns) {
  Headless host(options());
  write_file(file("t.txt"), kFile);
  const std::string path = file("t.txt").string();

  // `error` is compared in full, since callers see this very text.
  struct Case {
    const char* cmd;
    json args;
    const char* error;
  };
  // The integer 2^64 has to come from parsed text because no C++ integer literal holds it. The
  // JSON library turns such a number into a floating-point value, so it is refused as not being an
  // integer. A null `filePath` counts as a wrong type, not as a missing key, and command names are
  // matched with their case.
  const Case cases[] = {
      {"cmd_toggle_task", {{"filePath", path}, {"lineNumber", -1}},
       "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
      {"cmd_toggle_task", {{"filePath", path}, {"lineNumber", 2.5}},
       "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
      {"cmd_toggle_task", json::parse(R"({"filePath":")" + path + R"(","lineNumber":18446744073709551616})"),
       "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
      {"cmd_toggle_task", {{"filePath", path}, {"lineNumber", "1"}},
       "invalid args 'lineNumber' for command 'cmd_toggle_task': expected a non-negative integer"},
      {"cmd_delete_task", {{"filePath", nullptr}, {"lineNumber", 1}},
       "invalid args 'filePath' for command 'cmd_delete_task': expected a string"},
      {"cmd_navigate_task", {{"filePath", path}},
       "invalid args 'direction' for command 'cmd_navigate_task': missing required key"},
      {"cmd_set_position", {{"sectionIndex", 1}, {"taskIndex", -3}},
       "invalid args 'taskIndex' for command 'cmd_set_position': expected a non-negative integer"},
      {"cmd_frobnicate", json::object(), "command cmd_frobnicate not found"},
      {"CMD_GET_STATE", json::object(), "command CMD_GET_STATE not found"},
      {"Cmd_toggle_task", {{"filePath", path}, {"lineNumber", 1}}, "command Cmd_toggle_task not found"},
      {"Open_File_Natively", {{"filePath", path}}, "command Open_File_Natively not found"},
  };
  for (const Case& c : cases) {
    json reply = host.call(c.cmd, c.args);
    EXPECT_EQ(reply["error"], c.error) << c.cmd << " " << c.args;
    EXPECT_FALSE(reply.contains("ok"));
  }
  // The refused calls name a valid file and in part a valid line, so an untouched file and cursor
  // show that no command ran.
  EXPECT_EQ(read_file(path), kFile);
  EXPECT_EQ(host.call("cmd_get_state")["ok"]["current_task"], 0);

  // Extra keys are ignored.
  json doc = host.call("cmd_toggle_task", {{"filePath", path}, {"lineNumber", 1}, {"extra", {1, 2}}, {"mode", 7}})["ok"];
  // `mode` belongs to cmd_edit_task_line, so its wrong type is of no interest to the toggle.
  EXPECT_EQ(doc["sections"][0]["tasks"][0]["completed"], true);
}

// ---- the file watcher --------------------------------------------------------
// Timing-based: "no more events" waits are generous; no duration is asserted.

constexpr auto kQuiet = 1500ms;

TEST_F(HeadlessTest, WatcherReportsTheFirstAndTheLastChangeOfABurst) {
  Headless host(options());
  const fs::path path = file("t.txt");
  write_file(path, kFile);
  ASSERT_EQ(host.call("cmd_start_watcher", {{"filePath", path.string()}})["ok"], nullptr);

  // Right after the start, two writes 50 ms apart: one event at once, one at
  // the end of the throttle window, so the page never stays on the first.
  write_file(path, kFile + "[ ] one\n");
  // Short enough to fall within the throttle window opened by the first write. The second change
  // is held back until the window ends, which gives the second event.
  std::this_thread::sleep_for(50ms);
  write_file(path, kFile + "[ ] two\n");
  EXPECT_EQ(host.events_within(kQuiet), 2);

  // Well after the window, a write in place (truncate, write, close) is
  // reported at once, when the file may still be empty, and again at the
  // window's end only if it changed since (it was whole already, or not).
  write_file(path, kFile + "[ ] three\n");
  const int in_place = host.events_within(kQuiet);
  EXPECT_TRUE(in_place == 1 || in_place == 2) << in_place;

  // A command's own write is no news: its reply carried the document.
  host.call("cmd_toggle_task", {{"filePath", path.string()}, {"lineNumber", 1}});
  EXPECT_EQ(host.events_within(kQuiet), 0);

  // Watching the same path again leaves one watcher: each change is reported
  // as by one watcher.
  ASSERT_EQ(host.call("cmd_start_watcher", {{"filePath", path.string()}})["ok"], nullptr);
  write_file(file(".t.txt.swp"), kFile);
  fs::rename(file(".t.txt.swp"), path);
  // A rename swaps in a complete file, so there is no half-written state to report first. A
  // leftover second watcher would bring the count to 2.
  EXPECT_EQ(host.events_within(kQuiet), 1);
}

TEST_F(HeadlessTest, WatcherReportsARenameOverSaveButNotARemoval) {
  Headless host(options());
  const fs::path path = file("t.txt");
  write_file(path, kFile);
  ASSERT_EQ(host.call("cmd_start_watcher", {{"filePath", path.string()}})["ok"], nullptr);

  // How most editors save: a new file beside it, renamed over it.
  write_file(file(".t.txt.swp"), kFile + "[ ] saved\n");
  // The watched name gets a new inode here. A watch on the old file alone would lose track of it
  // after the first save.
  fs::rename(file(".t.txt.swp"), path);
  EXPECT_EQ(host.events_within(kQuiet), 1);

  // Other files in the same folder are not ours.
  write_file(file("other.txt"), "x\n");
  EXPECT_EQ(host.events_within(kQuiet), 0);

  fs::remove(path);
  // The page gets no event for a file that is gone.
  EXPECT_EQ(host.events_within(kQuiet), 0);
}

// A task file kept as a link to a file elsewhere: the kernel reports changes
// of the target only in the target's folder, so both are watched.
TEST_F(HeadlessTest, WatcherFollowsALinkedTaskFile) {
  Headless host(options());
  fs::create_directories(root_ / "elsewhere");
  const fs::path target = root_ / "elsewhere" / "real.txt";
  write_file(target, kFile);
  fs::create_symlink(target, file("linked.txt"));
  ASSERT_EQ(host.call("cmd_start_watcher", {{"filePath", file("linked.txt").string()}})["ok"], nullptr);

  write_file(target, kFile + "[ ] edited elsewhere\n");  // in place: at once, at the window's end if changed since
  const int in_place = host.events_within(kQuiet);
  EXPECT_TRUE(in_place == 1 || in_place == 2) << in_place;
  // The app's own edits replace the target through the link, silently.
  host.call("cmd_toggle_task", {{"filePath", file("linked.txt").string()}, {"lineNumber", 1}});
  EXPECT_EQ(host.events_within(kQuiet), 0);
  // An edit that renamed its result over linked.txt would have turned the link into a regular file
  // and left the target unchanged.
  EXPECT_TRUE(fs::is_symlink(file("linked.txt")));
}

TEST_F(HeadlessTest, WatchingAMissingPathFailsAndStopsTheOldWatcher) {
  Headless host(options());
  const fs::path path = file("t.txt");
  write_file(path, kFile);
  ASSERT_EQ(host.call("cmd_start_watcher", {{"filePath", path.string()}})["ok"], nullptr);

  // The old watcher is given up although the new one cannot be set up, so the caller is left with
  // none at all.
  json reply = host.call("cmd_start_watcher", {{"filePath", file("missing.txt").string()}});
  EXPECT_EQ(reply["error"], "watch: No such file or directory");

  // Writes to the path watched earlier, which would be reported if the first watcher were still
  // alive.
  write_file(path, kFile + "[ ] more\n");
  EXPECT_EQ(host.events_within(kQuiet), 0);
  EXPECT_EQ(host.finish(), 0);
}

// ---- start-up ------------------------------------------------------------------

TEST_F(HeadlessTest, FirstStartSeedsTheDefaultFileFromTheBundle) {
  Headless host(options());
  json doc = host.call("cmd_read_document")["ok"];
  // The build keeps a `resources` folder beside the executable; the starter file comes from there.
  const fs::path bundled = fs::path(VELTO_HEADLESS_EXE).parent_path() / "resources" / "tasks.txt";
  EXPECT_EQ(read_file(data_dir() / "tasks.txt"), read_file(bundled));
  EXPECT_FALSE(doc["sections"].empty());
  // The state file exists after the first start, already with the migrated shortcut.
  EXPECT_THAT(read_file(data_dir() / "state.json"), HasSubstr(R"("shortcut_next_task": "Cmd+Alt+Shift+N")"));
}

TEST_F(HeadlessTest, AnExistingDefaultFileIsLeftUntouched) {
  fs::create_directories(data_dir());
  // Has to be in place before the process starts, because seeding happens during start-up.
  write_file(data_dir() / "tasks.txt", "# Mine\n[ ] keep me\n");
  Headless host(options());
  json doc = host.call("cmd_read_document")["ok"];
  EXPECT_EQ(doc["sections"][0]["tasks"][0]["text"], "keep me");
  EXPECT_EQ(read_file(data_dir() / "tasks.txt"), "# Mine\n[ ] keep me\n");
}

TEST_F(HeadlessTest, SeedsFromTheWorkingDirectoryWithoutABundleFile) {
  Headless::Options opts = options();
  opts.exe = installed_copy(/*with_resources=*/true);  // share/velto holds no tasks.txt
  // The child's working directory, set through options(). It is consulted here because the
  // resource folder exists but holds no starter file.
  write_file(root_ / "cwd" / "tasks.txt", "# Here\n[ ] from cwd\n");
  Headless host(opts);
  EXPECT_EQ(host.call("cmd_read_document")["ok"]["sections"][0]["name"], "Here");
}

TEST_F(HeadlessTest, NoStarterAnywhereGivesThePlaceholderDocument) {
  Headless::Options opts = options();
  opts.exe = installed_copy(/*with_resources=*/false);  // and no bin/resources either
  Headless host(opts);
  // The placeholder is compared as a whole, so an extra or missing key fails too.
  EXPECT_EQ(host.call("cmd_read_document")["ok"],
            (json{{"title", "No tasks file"}, {"description", "Create a tasks.txt to start."}, {"sections", json::array()}}));
  // The placeholder lives in the reply alone and is not written out as a file.
  EXPECT_FALSE(fs::exists(data_dir() / "tasks.txt"));
  EXPECT_EQ(host.call("cmd_toggle_task", {{"filePath", ""}, {"lineNumber", 0}})["error"], "no tasks file");
}

TEST_F(HeadlessTest, OptionsAreAnsweredWithoutSideEffects) {
  struct Case {
    std::vector<std::string> args;
    int status;
    std::string first_out_line;  // "" for no output
    std::string first_err_line;
  };
  const Case cases[] = {
      {{"--help"}, 0, "Usage: velto-headless [OPTION]", ""},
      {{"-h"}, 0, "Usage: velto-headless [OPTION]", ""},
      {{"--version"}, 0, "velto-headless 1.0.6", ""},
      {{"--bogus"}, 2, "", "velto-headless: unknown option '--bogus'"},
      {{"-x"}, 2, "", "velto-headless: unknown option '-x'"},
      {{"requests.jsonl"}, 2, "", "velto-headless: unexpected argument 'requests.jsonl'"},
      {{"--help", "--version"}, 2, "", "velto-headless: '--help' takes no further arguments"},
  };
  for (const Case& c : cases) {
    Headless::Options opts = options();
    opts.args = c.args;
    Headless host(opts);
    const std::string shown = c.args.front();
    // It answers without waiting for input: stdin stays open until it has.
    std::optional<std::string> first = host.next_line(10s);
    // The cases without output do not cost 10 s: the process exits, and next_line() returns
    // nothing at end of file.
    EXPECT_EQ(first.value_or(""), c.first_out_line) << shown;
    std::string rest;
    while (std::optional<std::string> line = host.next_line(200ms)) rest += *line + "\n";
    EXPECT_EQ(host.finish(), c.status) << shown;
    // Read after finish(), so the text is complete.
    const std::string err = host.stderr_text();
    // Without a line break find() gives npos and substr() takes the whole text, so empty stderr
    // compares equal to "".
    EXPECT_EQ(err.substr(0, err.find('\n')), c.first_err_line) << shown;
    if (c.status == 2) EXPECT_THAT(err, HasSubstr("\nUsage: velto-headless [OPTION]\n")) << shown;
    if (c.args == std::vector<std::string>{"--help"}) {
      // Every command of the table, with its arguments.
      EXPECT_THAT(rest, HasSubstr("\n  cmd_toggle_task filePath lineNumber [expectedText]\n"));
      EXPECT_THAT(rest, HasSubstr("\n  open_file_natively filePath [relativeTo]\n"));
      EXPECT_THAT(rest, HasSubstr("\n  cmd_get_version\n"));
    }
    // Options are answered before the set-up step, which is what creates the folder.
    EXPECT_FALSE(fs::exists(data_dir())) << shown << ": created the data folder";
  }
}

TEST_F(HeadlessTest, AnUnusableDataDirectoryStopsStartUp) {
  write_file(root_ / "blocker", "");
  Headless::Options opts = options();
  opts.xdg_data_home = root_ / "blocker";  // a file: the data directory cannot be created under it
  Headless host(opts);
  // The exact status is left open; what matters is that the process ends by itself and names the
  // cause on stderr.
  EXPECT_NE(host.finish(), 0);
  EXPECT_THAT(host.stderr_text(), HasSubstr("cannot create data dir"));
}

// ---- hostile input -----------------------------------------------------------

TEST_F(HeadlessTest, MalformedRequestsGetAnErrorLineAndTheToolGoesOn) {
  Headless host(options());
  struct Case {
    std::string line;
    json id;  // echoed id
  };
  // The id comes back when the line parses and its id is a number or a string; in the other cases
  // it is null. That is why a lone surrogate or a stray byte loses the ids 7 and 8: the line as a
  // whole is not JSON. The rows with 5, "x" and 6 have a usable id and fail later, on the command
  // or its arguments.
  const Case cases[] = {
      {"not json at all", nullptr},
      {R"({"id": 1, "cmd": "cmd_get_version")", nullptr},  // truncated
      {"[1,2,3]", nullptr},
      {R"("cmd_get_version")", nullptr},
      {R"({"cmd":"cmd_get_version"})", nullptr},
      {R"({"id":null,"cmd":"cmd_get_version"})", nullptr},
      {R"({"id":{"a":1},"cmd":"cmd_get_version"})", nullptr},
      {R"({"id":5})", 5},
      {R"({"id":"x","cmd":42})", "x"},
      {R"({"id":6,"cmd":"cmd_parse_tasks","args":"oops"})", 6},
      {R"({"id":7,"cmd":"cmd_get_version","args":{"filePath":"\ud800"}})", nullptr},  // lone surrogate
      {std::string(200000, '[') + std::string(200000, ']'), nullptr},
      {"{\"id\":8,\"cmd\":\"cmd_get_version\",\"x\":\"\xff\xfe\"}", nullptr},  // not UTF-8
  };
  for (const Case& c : cases) {
    host.send(c.line);
    std::optional<std::string> line = host.next_line(10s);
    // Cuts the shown input, since one row is 400,000 characters long.
    ASSERT_TRUE(line) << c.line.substr(0, 80);
    json reply = json::parse(*line);
    EXPECT_EQ(reply["id"], c.id) << c.line.substr(0, 80);
    EXPECT_TRUE(reply["error"].is_string()) << *line;
  }
  // Blank lines are skipped without a reply, so the next line to arrive must belong to "last".
  host.send("");
  host.send("   ");
  host.send(R"({"id":"last","cmd":"cmd_get_version"})");
  EXPECT_EQ(host.next_line(10s), R"({"id":"last","ok":"1.0.6"})");
  EXPECT_EQ(host.finish(), 0);
}

// Arguments nested 100,000 levels deep get an answer, not a crash, and the
// tool goes on.
TEST_F(HeadlessTest, DeeplyNestedArgumentsAreAnswered) {
  Headless host(options());
  const std::string deep = std::string(100000, '[') + std::string(100000, ']');
  struct Case {
    std::string args;
    std::string cmd;
    json expected;  // the reply without its id
  };
  // The deep value takes three places: as the arguments themselves, where an object is expected;
  // as the value of a required text; and under a key the command ignores, where the call must
  // still succeed.
  const Case cases[] = {
      {deep, "cmd_parse_tasks", {{"error", "invalid args for command 'cmd_parse_tasks': expected a JSON object"}}},
      {R"({"filePath":)" + deep + "}", "cmd_parse_tasks",
       {{"error", "invalid args 'filePath' for command 'cmd_parse_tasks': expected a string"}}},
      {R"({"ignored":)" + deep + "}", "cmd_get_version", {{"ok", "1.0.6"}}},
  };
  // Well away from the ids that call() hands out from 1 on.
  int id = 100;
  for (const Case& c : cases) {
    // Joined as text, so the test does not have to build, copy and serialize a value of that depth
    // itself.
    host.send(R"({"id":)" + std::to_string(id) + R"(,"cmd":")" + c.cmd + R"(","args":)" + c.args + "}");
    json expected = c.expected;
    expected["id"] = id++;
    EXPECT_EQ(host.reply_to(expected["id"]), expected) << c.args.substr(0, 40);
  }
  EXPECT_EQ(host.call("cmd_get_version")["ok"], "1.0.6");
  EXPECT_EQ(host.finish(), 0);
}

TEST_F(HeadlessTest, RequestsWithoutWaitingAreAnsweredInOrder) {
  Headless host(options());
  write_file(file("t.txt"), kFile);
  std::string batch;
  // Even ids push the recent file, odd ones restart the watcher, so the watcher is replaced 25
  // times between other commands.
  for (int i = 0; i < 50; ++i) {
    batch += json{{"id", i}, {"cmd", i % 2 ? "cmd_start_watcher" : "cmd_push_recent_file"},
                  {"args", {{"filePath", file("t.txt").string()}}}}.dump() + "\n";
  }
  // send() adds the final line break itself.
  batch.pop_back();
  host.send(batch);
  // reply_to() checks the id of the next reply, so asking for 0 to 49 in turn proves the order.
  // Events that come in between are counted and passed over.
  for (int i = 0; i < 50; ++i) EXPECT_TRUE(host.reply_to(i).contains("ok")) << i;
  EXPECT_EQ(host.finish(), 0);
}

}  // namespace
