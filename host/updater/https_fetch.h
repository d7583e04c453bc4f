// HTTPS transfers for the updater, with libcurl: https only (redirects
// included), peer and host name verified, timeouts, and a bound on the size.
// Blocking: call it from a worker thread, never from the main loop.
#pragma once

#include <cstddef>
#include <filesystem>
#include <string>

#include "base/result.h"

namespace velto::updater {

// The root certificates a transfer trusts. The product only ever uses the
// system's; the tests name their own CA through a helper built into the tests alone.
class TlsTrust {
 public:
  static TlsTrust system_roots() { return TlsTrust({}); }
  const std::filesystem::path& ca_file() const { return ca_file_; }

 private:
  explicit TlsTrust(std::filesystem::path ca_file) : ca_file_(std::move(ca_file)) {}
  friend struct TlsTrustForTests;
  std::filesystem::path ca_file_;  // empty: the system's store
};

struct FetchLimits {
  size_t max_bytes;
  long total_seconds;  // the whole transfer
};

inline constexpr FetchLimits kManifestLimits{size_t(1) << 20, 60};
inline constexpr FetchLimits kPackageLimits{size_t(256) << 20, 15 * 60};

// The body of `url`. `what` names it in error texts ("the manifest", "the package").
Result<std::string> fetch_text(const std::string& url, const TlsTrust& trust, const FetchLimits& limits,
                               const char* what);

// Streams the body of `url` into `file` (created or truncated).
Status fetch_to_file(const std::string& url, const TlsTrust& trust, const FetchLimits& limits, const char* what,
                     const std::filesystem::path& file);

}  // namespace velto::updater
