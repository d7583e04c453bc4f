// Updates of the macOS application bundle: the same manifest, signature and
// staged install as on Linux, with the bundle the user owns as the place the
// package unpacks into ("Contents/MacOS/velto", "Contents/Resources/...").
// Plain C++ over the updater, so the rules are tested on Linux.
#pragma once

#include <filesystem>
#include <optional>

#include "base/result.h"
#include "host/updater/updater.h"

namespace velto {

// ".../Velto.app" for ".../Velto.app/Contents/MacOS/<program>"; nothing for
// a program outside a bundle (a build tree's bare executable).
std::optional<std::filesystem::path> app_bundle_of(const std::filesystem::path& program);

// Only a bundle the user owns and can write, with its Contents and
// Contents/MacOS, is updated in place. A bundle an administrator put in
// /Applications (root's, or another user's) fails with the message the
// Linux package-manager case gives, updater::kManagedInstallation.
Status check_user_may_update_bundle(const std::filesystem::path& bundle);

// The newer version the manifest offers for `context.platform`, or nullopt.
// A bundle the user may not update fails before anything is fetched.
Result<std::optional<updater::UpdateOffer>> check_for_bundle_update(const updater::UpdaterContext& context,
                                                                    const std::filesystem::path& bundle);

// Checks again, downloads the package into the bundle, verifies its signature
// and installs it over the bundle. A package that fails any step is deleted
// unused; a failed install leaves the bundle as it was.
Status install_bundle_update(const updater::UpdaterContext& context, const std::filesystem::path& bundle);

}  // namespace velto
