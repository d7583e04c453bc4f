#include "host/updater/updater.h"

#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

#include "host/app_config.h"
#include "host/updater/minisign.h"
#include "host/updater/package_install.h"

namespace velto::updater {
namespace {

namespace fs = std::filesystem;

// The package being downloaded, locked while this process works on it and
// removed whatever happens to it.
struct TemporaryPackage {
  fs::path path;
  int fd = -1;
  ~TemporaryPackage() {
    if (fd < 0) return;
    unlink(path.c_str());
    close(fd);
  }
};

// A signature is honest about the file it signs, not about which release the
// manifest says it is: "velto 1.0.5 linux-x86_64" signs an older release even
// when the manifest calls it 1.0.9. Bind the package to the offer.
Status check_signed_release(const std::string& comment, const UpdateOffer& offer, const UpdaterContext& context) {
  const std::string offered =
      std::string(kSignedProduct) + " " + offer.version + " " + context.platform;
  if (comment != offered)
    return fail("updater: the package is signed as \"" + comment + "\", not as \"" + offered + "\"");
  auto order = compare_versions(offer.version, context.current_version);
  if (!order) return fail(order.error());
  if (*order <= 0) return fail("updater: the signed version " + offer.version + " is not newer than this one");
  return {};
}

bool cancelled(const UpdaterContext& context) { return context.cancel && context.cancel->load(); }

}  // namespace

UpdaterContext product_updater_context() {
  std::error_code error;
  UpdaterContext context;
  context.endpoint = app_config::kUpdater.endpoint;
  context.pubkey = app_config::kUpdater.pubkey;
  context.current_version = app_config::kVersion;
  context.platform = running_platform();
  context.program = fs::read_symlink("/proc/self/exe", error);
  return context;
}

Result<std::optional<UpdateOffer>> check_for_update(const UpdaterContext& context) {
  auto prefix = owned_prefix(context.program);
  if (!prefix) return fail(prefix.error());
  remove_stale_downloads(*prefix);
  auto manifest = fetch_text(context.endpoint, context.trust, context.manifest_limits, "the manifest", context.cancel);
  if (!manifest) return fail(manifest.error());
  auto offer = read_manifest(*manifest, context.platform, context.current_version);
  if (!offer || !offer->has_value()) return offer;
  // Asking the package manager costs a process; only an offer is worth it.
  if (Status free = check_no_package_lists(context.program, context.dpkg_query); !free) return fail(free.error());
  return offer;
}

Status download_and_install(const UpdaterContext& context) {
  auto offer = check_for_update(context);
  if (!offer) return fail(offer.error());
  if (!offer->has_value()) return fail("updater: no update is available");
  auto key = parse_public_key(context.pubkey);
  if (!key) return fail(key.error());
  auto signature = parse_signature((*offer)->signature);
  if (!signature) return fail(signature.error());
  // The trusted comment can be checked before a byte of the package is fetched.
  if (Status signed_comment = verify_trusted_comment(*signature, *key); !signed_comment) return signed_comment;
  if (Status bound = check_signed_release(signature->trusted_comment, **offer, context); !bound) return bound;

  auto prefix = owned_prefix(context.program);
  if (!prefix) return fail(prefix.error());
  std::string name = (*prefix / (std::string(kDownloadName) + "XXXXXX")).string();
  const int fd = mkostemp(name.data(), O_CLOEXEC);
  TemporaryPackage package{name, fd};
  if (package.fd < 0 || flock(package.fd, LOCK_EX) != 0)
    return fail("updater: cannot write the package into " + prefix->string());

  if (Status fetched = fetch_to_file((*offer)->url, context.trust, context.package_limits, "the package",
                                     package.path, context.cancel);
      !fetched)
    return fetched;
  if (Status verified = verify_file(package.path, *signature, *key); !verified) return verified;
  if (cancelled(context)) return fail(kCancelled);  // quitting: install nothing now
  return install_package(package.path, *prefix);
}

}  // namespace velto::updater
