// The update checker the page drives: check the manifest, then download,
// verify and install the offered package. Blocking; the shell runs these on a
// worker thread.
#pragma once

#include <filesystem>
#include <optional>
#include <string>

#include "base/result.h"
#include "host/updater/https_fetch.h"
#include "host/updater/manifest.h"

namespace velto::updater {

struct UpdaterContext {
  std::string endpoint;         // the manifest's https address
  std::string pubkey;           // Base64 of the minisign public-key file
  std::string current_version;  // "1.0.6"
  std::string platform;         // "linux-x86_64"
  std::filesystem::path program;  // the running executable, inside the prefix's bin/
  std::filesystem::path dpkg_info_dir = "/var/lib/dpkg/info";
  TlsTrust trust = TlsTrust::system_roots();
};

// The built-in configuration for the running program.
UpdaterContext product_updater_context();

// The newer version the manifest offers for this platform, or nullopt.
// An installation the user may not update fails before anything is fetched.
Result<std::optional<UpdateOffer>> check_for_update(const UpdaterContext& context);

// Checks again, downloads the package beside the installation, verifies its
// signature and installs it. A package that fails any step is deleted unused.
Status download_and_install(const UpdaterContext& context);

}  // namespace velto::updater
