// Test helpers for the updater: scratch folders, minisign keys made with the
// `minisign` tool, and running a program without a shell.
#pragma once

#include <filesystem>
#include <functional>
#include <map>
#include <string>
#include <vector>

namespace velto::updater::testing {

// A fresh folder under the system's temporary directory, removed at the end.
struct ScratchDir {
  ScratchDir();
  ~ScratchDir();
  ScratchDir(const ScratchDir&) = delete;
  ScratchDir& operator=(const ScratchDir&) = delete;
  std::filesystem::path path;
};

// Runs argv[0] from PATH with no shell; returns its exit status (or -1).
// Standard input is empty; output goes to `output` when given.
int run_program(const std::vector<std::string>& argv, std::string* output = nullptr);

std::string read_text(const std::filesystem::path& path);
void write_text(const std::filesystem::path& path, const std::string& text);
std::string base64_of(const std::string& bytes);

struct SigningKey {
  std::filesystem::path public_file, secret_file;
  std::string pubkey;  // the Base64 of the public-key file, as the updater takes it
};

// A new unencrypted key pair in `dir`, named `name`.
SigningKey make_signing_key(const std::filesystem::path& dir, const std::string& name);

// Signs `file` and returns the Base64 of the ".minisig" text. `legacy` signs the
// whole file ("Ed") instead of its BLAKE2b hash.
std::string sign_file(const SigningKey& key, const std::filesystem::path& file, bool legacy = false,
                      const std::string& trusted_comment = "velto test package");

// One entry of a test package.
struct TarEntry {
  std::string name;
  char type = 'f';  // 'f' file, 'd' folder, 'l' symbolic link, 'h' hard link, 'c' device
  std::string content;  // the file's bytes, or the link's target
  int mode = 0644;
};

// Writes a ".tar.gz" holding `entries`, in that order, names exactly as given.
void write_tar_gz(const std::filesystem::path& file, const std::vector<TarEntry>& entries);

// Every path under `root` with its kind and content (a file's bytes, a link's
// target), to show that a refused install changed nothing.
std::map<std::string, std::string> snapshot(const std::filesystem::path& root);

// What a refused update must leave as it was: every file, folder and link in
// the installation and around it (a download or staged file left beside it,
// a write that escaped it), with its content, mode and owner. Every refusal
// case checks it.
class Untouched {
 public:
  explicit Untouched(const std::filesystem::path& prefix);
  void expect_unchanged() const;  // a test failure for each difference

 private:
  std::filesystem::path around_;
  std::map<std::string, std::string> before_;
};

// Runs `step` in a child process as an unprivileged user when the tests run as
// root (root writes anywhere), else as the same user. Returns what `step`
// returned. `kUnprivilegedUid` owns what such a step must be able to write.
inline constexpr unsigned kUnprivilegedUid = 65534;
std::string run_unprivileged(const std::function<std::string()>& step);
bool running_as_root();
// Gives `root` and everything under it to the unprivileged user (as root only).
void hand_to_unprivileged_user(const std::filesystem::path& root);

}  // namespace velto::updater::testing
