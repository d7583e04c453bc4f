/*
 * Finds the macOS bundle a program runs from and replaces it with a newer release. Checking and
 * installing both begin with the ownership test, and installing repeats the whole check instead of
 * trusting an offer seen earlier. The key and the offer's signature are parsed before the
 * download, so a malformed one costs no package transfer. The package then goes through one
 * temporary file in the bundle, which is fetched, verified and installed strictly in that order.
 */
#include "host/app_bundle_update.h"

#include <sys/stat.h>
#include <unistd.h>

#include "host/updater/https_fetch.h"
#include "host/updater/manifest.h"
#include "host/updater/minisign.h"
#include "host/updater/package_install.h"

namespace fs = std::filesystem;

namespace velto {
namespace {

// lstat does not follow links, so a symlink to a perfectly good directory fails S_ISDIR and is
// refused.
bool user_owns_and_writes(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode) && info.st_uid == geteuid() &&
         access(path.c_str(), W_OK) == 0;
}

// The downloaded package, removed whatever happens to it.
struct TemporaryPackage {
  fs::path path;
  // The result of unlink is ignored, so a file that is already gone does no harm.
  ~TemporaryPackage() {
    if (!path.empty()) unlink(path.c_str());
  }
};

}  // namespace

// Peels three levels off the path and compares their names, case-sensitively. A bare "velto" has
// empty parents, so it matches nothing.
std::optional<fs::path> app_bundle_of(const fs::path& program) {
  const fs::path macos = program.parent_path();
  const fs::path contents = macos.parent_path();
  const fs::path bundle = contents.parent_path();
  if (macos.filename() != "MacOS" || contents.filename() != "Contents" || bundle.extension() != ".app")
    return std::nullopt;
  return bundle;
}

Status check_user_may_update_bundle(const fs::path& bundle) {
  // Each level is tested by itself, because owning the bundle directory says nothing about who
  // owns the directories below it.
  for (const fs::path& dir : {bundle, bundle / "Contents", bundle / "Contents" / "MacOS"})
    if (!user_owns_and_writes(dir)) return fail(updater::kManagedInstallation);
  return {};
}

Result<std::optional<updater::UpdateOffer>> check_for_bundle_update(const updater::UpdaterContext& context,
                                                                    const fs::path& bundle) {
  if (Status allowed = check_user_may_update_bundle(bundle); !allowed) return fail(allowed.error());
  auto manifest = updater::fetch_text(context.endpoint, context.trust, updater::kManifestLimits, "the manifest");
  if (!manifest) return fail(manifest.error());
  return updater::read_manifest(*manifest, context.platform, context.current_version);
}

Status install_bundle_update(const updater::UpdaterContext& context, const fs::path& bundle) {
  auto offer = check_for_bundle_update(context, bundle);
  if (!offer) return fail(offer.error());
  // A Result around an optional has two ways to be empty: the check failed, handled above, or it
  // succeeded and found nothing newer.
  if (!offer->has_value()) return fail("updater: no update is available");
  auto key = updater::parse_public_key(context.pubkey);
  if (!key) return fail(key.error());
  auto signature = updater::parse_signature((*offer)->signature);
  if (!signature) return fail(signature.error());

  // mkstemp overwrites the six X's in place, so it needs this mutable string, and name holds the
  // real path afterwards.
  std::string name = (bundle / ".velto-update-XXXXXX").string();
  const int fd = mkstemp(name.data());
  if (fd < 0) return fail("updater: cannot write the package into " + bundle.string());
  close(fd);
  // The guard starts once the file exists; every return from here on deletes it.
  TemporaryPackage package{name};
  if (Status fetched = updater::fetch_to_file((*offer)->url, context.trust, updater::kPackageLimits, "the package",
                                              package.path);
      !fetched)
    return fetched;
  // Must stay between fetch and install: until it passes, the file is only bytes from the network.
  if (Status verified = updater::verify_file(package.path, *signature, *key); !verified) return verified;
  return updater::install_package(package.path, bundle);
}

}  // namespace velto
