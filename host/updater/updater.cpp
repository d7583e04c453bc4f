#include "host/updater/updater.h"

#include <unistd.h>

#include "host/app_config.h"
#include "host/updater/minisign.h"
#include "host/updater/package_install.h"

namespace velto::updater {
namespace {

// The downloaded package, removed whatever happens to it.
struct TemporaryPackage {
  std::filesystem::path path;
  ~TemporaryPackage() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

UpdaterContext product_updater_context() {
  std::error_code error;
  UpdaterContext context;
  context.endpoint = app_config::kUpdater.endpoint;
  context.pubkey = app_config::kUpdater.pubkey;
  context.current_version = app_config::kVersion;
  context.platform = running_platform();
  context.program = std::filesystem::read_symlink("/proc/self/exe", error);
  return context;
}

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterContext& context) {
  if (Status allowed = check_user_may_update(context.program, context.dpkg_info_dir); !allowed)
    return fail(allowed.error());
  auto manifest = fetch_text(context.endpoint, context.trust, kManifestLimits, "the manifest");
  if (!manifest) return fail(manifest.error());
  return read_manifest(*manifest, context.platform, context.current_version);
}

Status download_and_install(const UpdaterContext& context) {
  auto offer = check_for_update(context);
  if (!offer) return fail(offer.error());
  if (!offer->has_value()) return fail("updater: no update is available");
  auto key = parse_public_key(context.pubkey);
  if (!key) return fail(key.error());
  auto signature = parse_signature((*offer)->signature);
  if (!signature) return fail(signature.error());

  std::error_code error;
  const auto prefix = installation_prefix(std::filesystem::canonical(context.program, error));
  if (error) return fail(kManagedInstallation);
  std::string name = (prefix / ".velto-update-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) return fail("updater: cannot write the package into " + prefix.string());
  close(fd);
  TemporaryPackage package{name};

  if (Status fetched = fetch_to_file((*offer)->url, context.trust, kPackageLimits, "the package", package.path);
      !fetched)
    return fetched;
  if (Status verified = verify_file(package.path, *signature, *key); !verified) return verified;
  return install_package(package.path, prefix);
}

}  // namespace velto::updater
