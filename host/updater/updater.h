// The update checker the page drives: check the manifest, then download,
// verify and install the offered package. Blocking; the shell runs these on a
// worker thread.
#pragma once

#include <atomic>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

#include "base/result.h"
#include "host/updater/https_fetch.h"
#include "host/updater/installation.h"
#include "host/updater/manifest.h"

namespace velto::updater {

// The first word of a package's signed trusted comment: "velto 1.0.7 linux-x86_64".
inline constexpr std::string_view kSignedProduct = "velto";

struct UpdaterContext {
  std::string endpoint;         // the manifest's https address
  std::string pubkey;           // Base64 of the minisign public-key file
  std::string current_version;  // "1.0.6"
  std::string platform;         // the manifest's platform key, also signed with each package
  std::filesystem::path program;  // the running executable, inside the prefix's bin/
  std::filesystem::path dpkg_query = "/usr/bin/dpkg-query";  // asked only when an update is offered
  TlsTrust trust = TlsTrust::system_roots();
  FetchLimits manifest_limits = kManifestLimits;
  FetchLimits package_limits = kPackageLimits;
  const std::atomic<bool>* cancel = nullptr;  // set when the program quits: transfers stop, nothing is installed
};

// The built-in configuration for the running program.
UpdaterContext product_updater_context();

// The newer version the manifest offers for this platform, or nullopt. An
// installation the user may not update fails with a refusal (is_refusal)
// before anything is fetched; one that a system package lists fails with
// kManagedInstallation once an update is offered.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterContext& context);

// Checks again, downloads the package beside the installation, verifies its
// signature and installs it. The signed trusted comment must name this
// program, exactly the offered version and this platform. A package that
// fails any step is deleted unused.
Status download_and_install(const UpdaterContext& context);

}  // namespace velto::updater
