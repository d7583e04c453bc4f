// Which installation the app may update itself, and the update files it
// leaves in its own prefix.
#pragma once

#include <filesystem>
#include <string_view>

#include "base/result.h"

namespace velto::updater {

// The refusals: this installation is never updated in place, whatever the
// server offers. The shell prints them once; other failures are passing ones.
inline constexpr const char* kManagedInstallation =
    "updater: this installation is updated by the system's package manager";
inline constexpr const char* kNotWritable =
    "updater: this installation is not writable by you (ask whoever installed it)";
inline constexpr const char* kNotInPrefix =
    "updater: this program is not installed in a bin/ folder of its own prefix";
bool is_refusal(std::string_view error);

// The install prefix of `program` (".../bin/velto" -> "...").
std::filesystem::path installation_prefix(const std::filesystem::path& program);

// The canonical prefix of `program` when the user owns and can write it, its
// bin/ folder and the program. Otherwise a refusal: kManagedInstallation under
// /usr (/usr/local aside), the system's package manager's own tree;
// kNotWritable anywhere else. Costs a few stat calls, nothing more.
Result<std::filesystem::path> owned_prefix(const std::filesystem::path& program);

// Fails with kManagedInstallation when `dpkg_query -S` names a file that is
// `program` (compared as canonical paths, so a package installed through a
// symbolic link is still recognised). A missing dpkg-query means no dpkg.
Status check_no_package_lists(const std::filesystem::path& program, const std::filesystem::path& dpkg_query);

// The package being downloaded: created in the prefix, held locked while
// this process lives, so that another start leaves it alone.
inline constexpr std::string_view kDownloadName = ".velto-update-";  // + six mkstemp characters

// Removes the downloads that an earlier run left in `prefix` (the program was
// killed mid-transfer): only user-owned files named like kDownloadName whose
// lock nobody holds.
void remove_stale_downloads(const std::filesystem::path& prefix);

}  // namespace velto::updater
