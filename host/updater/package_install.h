// Installing a verified update package over the running installation, and
// deciding whether this installation may be updated by the app at all.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace velto::updater {

inline constexpr const char* kManagedInstallation =
    "updater: this installation is updated by the system's package manager";

// Unpacks the ".tar.gz" `archive` (entries relative to the prefix: "bin/velto",
// "share/velto/...") over `prefix`. Every entry is checked before anything is
// written: absolute paths, ".." and links leading outside the prefix are refused.
// Files are staged beside their targets and renamed into place only when all of
// them were written, so a failure leaves the installation as it was.
Status install_package(const std::filesystem::path& archive, const std::filesystem::path& prefix);

// The install prefix of `program` (".../bin/velto" -> "...").
std::filesystem::path installation_prefix(const std::filesystem::path& program);

// Only an installation the user owns and can write, and that no dpkg package
// lists, is updated in place; anything else fails with kManagedInstallation.
Status check_user_may_update(const std::filesystem::path& program,
                             const std::filesystem::path& dpkg_info_dir = "/var/lib/dpkg/info");

}  // namespace velto::updater
