// HTTPS transfers for the updater, with libcurl: https only (redirects
// included), peer and host name verified, timeouts, and a bound on the size.
// Blocking: call it from a worker thread, never from the main loop.
#pragma once

#include <atomic>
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

// A server that trickles bytes would otherwise hold a transfer for its whole
// time: below 8 KiB/s for 30 s it is given up. A 10 MiB package needs more
// than 11 KiB/s to arrive within 15 minutes anyway, and a real mirror, even
// over a weak mobile link, is far faster.
inline constexpr long kLowSpeedBytesPerSecond = 8 * 1024;
inline constexpr long kLowSpeedSeconds = 30;

struct FetchLimits {
  size_t max_bytes;
  long total_seconds;  // the whole transfer
  long low_speed_bytes_per_second = kLowSpeedBytesPerSecond;
  long low_speed_seconds = kLowSpeedSeconds;
};

inline constexpr FetchLimits kManifestLimits{size_t(1) << 20, 60};
inline constexpr FetchLimits kPackageLimits{size_t(256) << 20, 15 * 60};

// What a transfer stopped through `cancel` fails with.
inline constexpr const char* kCancelled = "updater: cancelled";

// The body of `url`. `what` names it in error texts ("the manifest", "the package").
// Setting `*cancel` stops the transfer within about a second.
Result<std::string> fetch_text(const std::string& url, const TlsTrust& trust, const FetchLimits& limits,
                               const char* what, const std::atomic<bool>* cancel = nullptr);

// Streams the body of `url` into `file` (created or truncated).
Status fetch_to_file(const std::string& url, const TlsTrust& trust, const FetchLimits& limits, const char* what,
                     const std::filesystem::path& file, const std::atomic<bool>* cancel = nullptr);

}  // namespace velto::updater
