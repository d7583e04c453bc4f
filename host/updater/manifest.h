// The update manifest ("updater.json") and semantic-version comparison.
#pragma once

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto::updater {

inline constexpr size_t kMaxManifestBytes = 1 << 20;

// What the manifest offers for one platform.
struct UpdateOffer {
  std::string version;
  std::string notes;
  std::string pub_date;
  std::string url;        // the package, always https
  std::string signature;  // Base64 of the package's ".minisig" file
};

// The platform key of the running build ("linux-x86_64"; the macOS keys are
// "darwin-x86_64" and "darwin-aarch64").
std::string_view running_platform();

// Reads `text` and returns the offer for `platform` when the manifest's version
// is newer than `current_version`; nullopt when it is not newer or the manifest
// has no package for that platform.
Result<std::optional<UpdateOffer>> read_manifest(std::string_view text, std::string_view platform,
                                                 std::string_view current_version);

// Semantic-version precedence: negative, zero or positive as a < b, a == b, a > b.
// Fails when either is not a semantic version.
Result<int> compare_versions(std::string_view a, std::string_view b);

}  // namespace velto::updater
