/*
 * Downloads one https address with libcurl and hands the body, piece by piece, to a sink: a string
 * for fetch_text, a file for fetch_to_file. Both go through fetch(), which sets the limits, blocks
 * until the transfer ends and turns the outcome into a Status. A Transfer on its stack links it to
 * the callbacks: on_data enforces the size bound and notes why it stopped, on_progress watches the
 * cancel flag. Those notes are read before curl's general error, so the message names the actual
 * cause.
 */
#include "host/updater/https_fetch.h"

#include <cstdio>
#include <functional>
#include <memory>
#include <mutex>

#include <unistd.h>

#include <curl/curl.h>

namespace velto::updater {
namespace {

using Sink = std::function<bool(const char*, size_t)>;

// Shared by fetch() and both callbacks through curl's user pointers. received never exceeds
// max_bytes; on_data depends on that.
struct Transfer {
  Sink sink;
  size_t received = 0;
  size_t max_bytes = 0;
  const std::atomic<bool>* cancel = nullptr;
  bool too_large = false;
  bool sink_failed = false;
};

// libcurl calls this often while data flows and about once a second while
// it waits, so quitting is never held up by a stalled server.
int on_progress(void* user, curl_off_t, curl_off_t, curl_off_t, curl_off_t) {
  const auto* t = static_cast<const Transfer*>(user);
  // A nonzero return makes curl end with CURLE_ABORTED_BY_CALLBACK, which fetch() reports as
  // kCancelled. With a null cancel the transfer cannot be stopped this way.
  return t->cancel && t->cancel->load() ? 1 : 0;
}

size_t on_data(char* data, size_t size, size_t count, void* user) {
  auto* t = static_cast<Transfer*>(user);
  const size_t n = size * count;
  // Comparing with the room left avoids a sum that could overflow. With a bound of 1024 and 1000
  // bytes received, 24 more fit and 25 do not.
  if (n > t->max_bytes - t->received) {
    t->too_large = true;
    return 0;  // aborts the transfer
  }
  t->received += n;
  if (!t->sink(data, n)) {
    // curl reports this stop and the one above with the same write error; the flags tell them
    // apart.
    t->sink_failed = true;
    return 0;
  }
  return n;
}

// Whole MiB are shown as such: 268435456 gives "256 MiB", while 1024 gives "1024 bytes".
std::string size_text(size_t bytes) {
  return bytes % (1 << 20) == 0 ? std::to_string(bytes >> 20) + " MiB" : std::to_string(bytes) + " bytes";
}

Status fetch(const std::string& url, const TlsTrust& trust, const FetchLimits& limits, const char* what,
             Sink sink, const std::atomic<bool>* cancel) {
  const std::string prefix = std::string("updater: ") + what;
  if (!url.starts_with("https://")) return fail(prefix + " address is not https");
  // curl's global setup must come before the first handle and is not thread-safe in every build,
  // so call_once guards it.
  static std::once_flag global_init;
  std::call_once(global_init, [] { curl_global_init(CURL_GLOBAL_DEFAULT); });

  std::unique_ptr<CURL, decltype(&curl_easy_cleanup)> curl(curl_easy_init(), curl_easy_cleanup);
  if (!curl) return fail(std::string("updater: cannot start the transfer of ") + what);
  if (cancel && cancel->load()) return fail(kCancelled);
  // Filled by position: sink, nothing received, bound, cancel flag. The order must match
  // Transfer's fields.
  Transfer transfer{std::move(sink), 0, limits.max_bytes, cancel};
  char error[CURL_ERROR_SIZE] = "";
  CURL* c = curl.get();
  curl_easy_setopt(c, CURLOPT_URL, url.c_str());
  curl_easy_setopt(c, CURLOPT_PROTOCOLS_STR, "https");
  curl_easy_setopt(c, CURLOPT_REDIR_PROTOCOLS_STR, "https");  // never down to http
  curl_easy_setopt(c, CURLOPT_FOLLOWLOCATION, 1L);
  curl_easy_setopt(c, CURLOPT_MAXREDIRS, 5L);
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYPEER, 1L);
  // 2 demands a certificate issued for this host; the peer check alone would accept another host's
  // valid one.
  curl_easy_setopt(c, CURLOPT_SSL_VERIFYHOST, 2L);
  curl_easy_setopt(c, CURLOPT_SSLVERSION, long(CURL_SSLVERSION_TLSv1_2));
  if (!trust.ca_file().empty()) {
    curl_easy_setopt(c, CURLOPT_CAINFO, trust.ca_file().c_str());
    // Clearing the default certificate folder leaves the named file as the only source of trust.
    curl_easy_setopt(c, CURLOPT_CAPATH, nullptr);
  }
  curl_easy_setopt(c, CURLOPT_CONNECTTIMEOUT, 20L);
  curl_easy_setopt(c, CURLOPT_TIMEOUT, limits.total_seconds);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_LIMIT, limits.low_speed_bytes_per_second);
  curl_easy_setopt(c, CURLOPT_LOW_SPEED_TIME, limits.low_speed_seconds);
  // Stops early when the server announces a length over the bound; on_data covers bodies whose
  // length is not announced.
  curl_easy_setopt(c, CURLOPT_MAXFILESIZE_LARGE, curl_off_t(limits.max_bytes));
  // Without this, the page sent with a 404 would arrive as the body of a successful transfer.
  curl_easy_setopt(c, CURLOPT_FAILONERROR, 1L);
  curl_easy_setopt(c, CURLOPT_NOSIGNAL, 1L);  // worker thread: no SIGALRM
  curl_easy_setopt(c, CURLOPT_USERAGENT, "Velto updater");
  curl_easy_setopt(c, CURLOPT_ERRORBUFFER, error);
  curl_easy_setopt(c, CURLOPT_WRITEFUNCTION, on_data);
  curl_easy_setopt(c, CURLOPT_WRITEDATA, &transfer);
  // Progress calls are off by default, and on_progress would never run.
  curl_easy_setopt(c, CURLOPT_NOPROGRESS, 0L);
  curl_easy_setopt(c, CURLOPT_XFERINFOFUNCTION, on_progress);
  curl_easy_setopt(c, CURLOPT_XFERINFODATA, &transfer);

  const CURLcode code = curl_easy_perform(c);
  if (code == CURLE_ABORTED_BY_CALLBACK) return fail(kCancelled);
  if (transfer.too_large || code == CURLE_FILESIZE_EXCEEDED)
    return fail(prefix + " is larger than " + size_text(limits.max_bytes));
  if (transfer.sink_failed) return fail(std::string("updater: cannot write ") + what);
  if (code != CURLE_OK) return fail(prefix + " download failed: " + (error[0] ? error : curl_easy_strerror(code)));
  return {};
}

}  // namespace

Result<std::string> fetch_text(const std::string& url, const TlsTrust& trust, const FetchLimits& limits,
                               const char* what, const std::atomic<bool>* cancel) {
  std::string body;
  Status status = fetch(url, trust, limits, what, [&](const char* data, size_t n) {
    body.append(data, n);
    return true;
  }, cancel);
  // A partial body is dropped: the caller gets the whole text or an error.
  if (!status) return fail(status.error());
  return body;
}

Status fetch_to_file(const std::string& url, const TlsTrust& trust, const FetchLimits& limits, const char* what,
                     const std::filesystem::path& file, const std::atomic<bool>* cancel) {
  std::unique_ptr<FILE, decltype(&fclose)> out(fopen(file.c_str(), "wb"), fclose);
  if (!out) return fail(std::string("updater: cannot write ") + what);
  Status status = fetch(url, trust, limits, what, [&](const char* data, size_t n) {
    return fwrite(data, 1, n, out.get()) == n;
  }, cancel);
  // What arrived before the failure stays in the file.
  if (!status) return status;
  // fflush must come first, since fsync does not see what stdio still buffers. A full disk may
  // show only here.
  if (fflush(out.get()) != 0 || fsync(fileno(out.get())) != 0)
    return fail(std::string("updater: cannot write ") + what);
  return {};
}

}  // namespace velto::updater
