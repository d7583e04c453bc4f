// A loopback HTTPS server for the updater's tests, with a certificate from a
// CA made for the test run. Only the tests trust that CA (TlsTrustForTests).
#pragma once

#include <atomic>
#include <chrono>
#include <filesystem>
#include <map>
#include <mutex>
#include <string>
#include <thread>
#include <vector>

#include "host/updater/https_fetch.h"

namespace velto::updater {

// The one way to trust a CA other than the system's; built into the tests only.
struct TlsTrustForTests {
  static TlsTrust only(const std::filesystem::path& ca_file) { return TlsTrust(ca_file); }
};

namespace testing {

struct TestResponse {
  TestResponse(int status = 404, std::string body = "not found", std::string location = {},
               size_t send_bytes = std::string::npos)
      : status(status), body(std::move(body)), location(std::move(location)), send_bytes(send_bytes) {}
  int status;
  std::string body;
  std::string location;  // sent as a Location header when set
  size_t send_bytes;     // fewer than the body: the connection closes early
  size_t drip_bytes = 0;  // when set, the body goes out this many bytes at a time...
  std::chrono::milliseconds drip_pause{0};  // ...with this pause before each
};

class TestHttpsServer {
 public:
  // Makes the CA and the server certificate (for 127.0.0.1) in `dir`.
  // `plain_http` serves http instead, to show that the updater never goes there.
  explicit TestHttpsServer(const std::filesystem::path& dir, bool plain_http = false);
  ~TestHttpsServer();
  TestHttpsServer(const TestHttpsServer&) = delete;
  TestHttpsServer& operator=(const TestHttpsServer&) = delete;

  void serve(const std::string& path, TestResponse response);
  std::string url(const std::string& path) const;  // "https://127.0.0.1:PORT/path"
  size_t request_count() const;
  size_t dripped_bytes() const { return dripped_bytes_; }  // body bytes sent by dripping responses
  const std::filesystem::path& ca_file() const { return ca_file_; }

 private:
  void make_tls_context(const std::filesystem::path& dir);
  void listen_on_loopback();
  void run();
  void answer(int fd);

  std::filesystem::path ca_file_;
  void* ssl_context_ = nullptr;
  int listen_fd_ = -1;
  int port_ = 0;
  std::atomic<bool> stopping_{false};
  std::atomic<size_t> dripped_bytes_{0};
  mutable std::mutex mutex_;
  std::map<std::string, TestResponse> routes_;
  size_t request_count_ = 0;
  std::thread thread_;
};

}  // namespace testing
}  // namespace velto::updater
