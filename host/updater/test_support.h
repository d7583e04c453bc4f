// Test helpers for the updater: scratch folders, minisign keys made with the
// `minisign` tool, and running a program without a shell.
#pragma once

#include <filesystem>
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

}  // namespace velto::updater::testing
