#include "host/updater/test_server.h"

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <unistd.h>

#include <algorithm>
#include <csignal>
#include <stdexcept>

#include <openssl/err.h>
#include <openssl/ssl.h>

#include "host/updater/test_support.h"

namespace velto::updater::testing {
namespace {

void openssl_or_throw(const std::vector<std::string>& argv) {
  std::string output;
  if (run_program(argv, &output) != 0) throw std::runtime_error("openssl failed: " + output);
}

}  // namespace

TestHttpsServer::TestHttpsServer(const std::filesystem::path& dir, bool plain_http) {
  std::signal(SIGPIPE, SIG_IGN);  // a client that hangs up early must not end the test
  if (!plain_http) make_tls_context(dir);
  listen_on_loopback();
}

void TestHttpsServer::make_tls_context(const std::filesystem::path& dir) {
  const auto ca_key = dir / "ca.key", server_key = dir / "server.key", csr = dir / "server.csr",
             cert = dir / "server.pem", extensions = dir / "server.ext";
  ca_file_ = dir / "ca.pem";
  // "-nodes" leaves the private keys unencrypted, so no passphrase is asked for; run_program gives
  // the tool an empty standard input.
  const std::vector<std::string> ec_key{"-newkey", "ec", "-pkeyopt", "ec_paramgen_curve:prime256v1", "-nodes"};
  auto with = [](std::vector<std::string> a, const std::vector<std::string>& b) {
    a.insert(a.end(), b.begin(), b.end());
    return a;
  };
  openssl_or_throw(with(with({"openssl", "req", "-x509"}, ec_key),
                        {"-keyout", ca_key, "-out", ca_file_, "-days", "2", "-subj", "/CN=Velto Test CA",
                         "-addext", "basicConstraints=critical,CA:TRUE", "-addext",
                         "keyUsage=critical,keyCertSign,cRLSign"}));
  openssl_or_throw(with(with({"openssl", "req"}, ec_key), {"-keyout", server_key, "-out", csr, "-subj", "/CN=127.0.0.1"}));
  // Clients match an IP address against subjectAltName, so it has to be listed here and not just
  // in the CN.
  write_text(extensions, "subjectAltName=IP:127.0.0.1\nbasicConstraints=CA:FALSE\nextendedKeyUsage=serverAuth\n");
  openssl_or_throw({"openssl", "x509", "-req", "-in", csr, "-CA", ca_file_, "-CAkey", ca_key, "-CAcreateserial",
                    "-out", cert, "-days", "2", "-extfile", extensions});

  SSL_CTX* ctx = SSL_CTX_new(TLS_server_method());
  if (!ctx || SSL_CTX_use_certificate_file(ctx, cert.c_str(), SSL_FILETYPE_PEM) != 1 ||
      SSL_CTX_use_PrivateKey_file(ctx, server_key.c_str(), SSL_FILETYPE_PEM) != 1)
    throw std::runtime_error("cannot load the test server certificate");
  ssl_context_ = ctx;
}

void TestHttpsServer::listen_on_loopback() {
  listen_fd_ = socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
  sockaddr_in address{};
  address.sin_family = AF_INET;
  address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
  socklen_t length = sizeof address;
  // Port 0 from the zeroed address lets the kernel pick a free port, so parallel test runs don't
  // collide; getsockname then writes the chosen one into the same struct.
  if (listen_fd_ < 0 || bind(listen_fd_, reinterpret_cast<sockaddr*>(&address), sizeof address) != 0 ||
      listen(listen_fd_, 8) != 0 || getsockname(listen_fd_, reinterpret_cast<sockaddr*>(&address), &length) != 0)
    throw std::runtime_error("cannot listen on loopback");
  port_ = ntohs(address.sin_port);
  thread_ = std::thread([this] { run(); });
}

TestHttpsServer::~TestHttpsServer() {
  // The flag goes first: run() must see it once accept4 fails, or it would loop again. Joining
  // before close keeps the thread from using a closed descriptor, and the wait includes a
  // connection still being answered.
  stopping_ = true;
  shutdown(listen_fd_, SHUT_RDWR);  // wakes accept()
  thread_.join();
  close(listen_fd_);
  if (ssl_context_) SSL_CTX_free(static_cast<SSL_CTX*>(ssl_context_));
}

void TestHttpsServer::serve(const std::string& path, TestResponse response) {
  std::lock_guard lock(mutex_);
  routes_[path] = std::move(response);
}

std::string TestHttpsServer::url(const std::string& path) const {
  return (ssl_context_ ? "https://127.0.0.1:" : "http://127.0.0.1:") + std::to_string(port_) + path;
}

// A request for an unknown path counts too, but a failed TLS handshake does not, since answer()
// returns before it reaches the counter.
size_t TestHttpsServer::request_count() const {
  std::lock_guard lock(mutex_);
  return request_count_;
}

void TestHttpsServer::run() {
  while (!stopping_) {
    const int fd = accept4(listen_fd_, nullptr, nullptr, SOCK_CLOEXEC);
    if (fd < 0) continue;
    answer(fd);
    close(fd);
  }
}

void TestHttpsServer::answer(int fd) {
  SSL* ssl = nullptr;
  if (ssl_context_) {
    ssl = SSL_new(static_cast<SSL_CTX*>(ssl_context_));
    SSL_set_fd(ssl, fd);
    if (SSL_accept(ssl) != 1) {
      SSL_free(ssl);
      return;
    }
  }
  std::string request;
  char buffer[4096];
  while (request.find("\r\n\r\n") == std::string::npos && request.size() < 65536) {
    const int n = ssl ? SSL_read(ssl, buffer, sizeof buffer) : int(read(fd, buffer, sizeof buffer));
    if (n <= 0) break;
    request.append(buffer, size_t(n));
  }
  // For "GET /a HTTP/1.1" the spaces are at 3 and 6, so the path is the 2 characters from 4, "/a".
  // With no space at all, start + 1 wraps to 0 and the second search finds nothing either.
  const size_t start = request.find(' '), end = request.find(' ', start + 1);
  if (start != std::string::npos && end != std::string::npos) {
    const std::string path = request.substr(start + 1, end - start - 1);
    // Stays the default 404 for a path without a route. A route is copied under the lock, so
    // serve() need not wait for a slow send.
    TestResponse response;
    {
      std::lock_guard lock(mutex_);
      ++request_count_;
      if (auto it = routes_.find(path); it != routes_.end()) response = it->second;
    }
    // The full body's length is announced even when send_bytes cuts it: a body of 10 with
    // send_bytes 4 announces 10, sends 4 and closes, which the client sees as a broken transfer.
    std::string head = "HTTP/1.1 " + std::to_string(response.status) + " X\r\nContent-Length: " +
                       std::to_string(response.body.size()) + "\r\nConnection: close\r\n";
    if (!response.location.empty()) head += "Location: " + response.location + "\r\n";
    // SSL_write by default returns when everything is written or it has failed, while write() may
    // take just a part and needs the loop.
    auto send = [&](const std::string& bytes) {
      if (ssl) return SSL_write(ssl, bytes.data(), int(bytes.size())) == int(bytes.size());
      for (size_t sent = 0; sent < bytes.size();) {
        const ssize_t n = write(fd, bytes.data() + sent, bytes.size() - sent);
        if (n <= 0) return false;
        sent += size_t(n);
      }
      return true;
    };
    const std::string body = response.body.substr(0, response.send_bytes);
    if (response.drip_bytes == 0) {
      send(head + "\r\n" + body);
    } else if (send(head + "\r\n")) {
      // Stops when the client hangs up or the server is shut down.
      for (size_t at = 0; at < body.size() && !stopping_; at += response.drip_bytes) {
        std::this_thread::sleep_for(response.drip_pause);
        if (!send(body.substr(at, response.drip_bytes))) break;
        // Counted after a successful send. The last piece may be short: 10 bytes in pieces of 4 go
        // out as 4, 4 and 2.
        dripped_bytes_ += std::min(response.drip_bytes, body.size() - at);
      }
    }
    if (ssl) SSL_shutdown(ssl);
  }
  if (ssl) SSL_free(ssl);
}

}  // namespace velto::updater::testing
