#include "base/file_io.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <system_error>

namespace velto {
namespace fs = std::filesystem;

namespace {

Error errno_error(int err) { return fail(std::strerror(err)); }

// Closes a descriptor on every path out of a function.
struct Fd {
  int fd = -1;
  ~Fd() {
    if (fd >= 0) ::close(fd);
  }
};

// Follows a chain of symbolic links to the path that really holds the bytes,
// so that replacing it leaves the links in place. A dangling link resolves to
// the missing target, which the write then creates.
Result<fs::path> final_target(fs::path path) {
  for (int hops = 0; hops < 40; ++hops) {
    std::error_code ec;
    if (!fs::is_symlink(fs::symlink_status(path, ec))) return path;
    fs::path next = fs::read_symlink(path, ec);
    if (ec) return fail(ec.message());
    path = next.is_absolute() ? next : path.parent_path() / next;
  }
  return errno_error(ELOOP);
}

Status write_all(int fd, std::string_view content) {
  while (!content.empty()) {
    ssize_t n = ::write(fd, content.data(), content.size());
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    content.remove_prefix(static_cast<size_t>(n));
  }
  return {};
}

}  // namespace

Result<std::string> read_whole_file(const fs::path& path) {
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC)};
  if (file.fd < 0) return errno_error(errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return errno_error(errno);
  if (S_ISDIR(st.st_mode)) return errno_error(EISDIR);

  std::string text;
  if (S_ISREG(st.st_mode) && st.st_size > 0) text.reserve(static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(file.fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    if (n == 0) break;
    text.append(buf, static_cast<size_t>(n));
  }
  return text;
}

Status write_file_atomically(const fs::path& path, std::string_view content) {
  auto target = final_target(path);
  if (!target) return Error{target.error()};
  const fs::path dir = target->has_parent_path() ? target->parent_path() : fs::path(".");

  struct stat old {};
  const bool existed = ::stat(target->c_str(), &old) == 0;
  if (existed && S_ISDIR(old.st_mode)) return errno_error(EISDIR);

  std::string tmp_name = (dir / ("." + target->filename().string() + ".velto-XXXXXX")).string();
  Fd tmp{::mkostemp(tmp_name.data(), O_CLOEXEC)};
  if (tmp.fd < 0) return errno_error(errno);

  auto discard = [&](int err) {
    ::unlink(tmp_name.c_str());
    return errno_error(err);
  };

  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
    // Keep the owner when we are allowed to (running as root on a user's file).
    if (::fchown(tmp.fd, old.st_uid, old.st_gid) != 0) { /* not ours to change: keep ours */ }
  } else {
    mode_t mask = ::umask(0);
    ::umask(mask);
    mode = 0666 & ~mask;
  }
  if (::fchmod(tmp.fd, mode) != 0) return discard(errno);

  if (Status s = write_all(tmp.fd, content); !s) {
    ::unlink(tmp_name.c_str());
    return s;
  }
  if (::fsync(tmp.fd) != 0) return discard(errno);
  if (::close(tmp.fd) != 0) {
    tmp.fd = -1;
    return discard(errno);
  }
  tmp.fd = -1;
  if (::rename(tmp_name.c_str(), target->c_str()) != 0) return discard(errno);

  // Make the rename itself durable; a failure here cannot undo the new content.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  return {};
}

bool is_valid_utf8(std::string_view text) {
  const auto* s = reinterpret_cast<const unsigned char*>(text.data());
  const size_t n = text.size();
  size_t i = 0;
  while (i < n) {
    // Fast path over ASCII, eight bytes at a time.
    while (i + 8 <= n) {
      uint64_t w;
      std::memcpy(&w, s + i, 8);
      if (w & 0x8080808080808080ULL) break;
      i += 8;
    }
    if (i >= n) break;
    unsigned char c = s[i];
    if (c < 0x80) {
      ++i;
      continue;
    }
    size_t len;
    unsigned char lo = 0x80, hi = 0xBF;
    if (c >= 0xC2 && c <= 0xDF) {
      len = 2;
    } else if (c >= 0xE0 && c <= 0xEF) {
      len = 3;
      if (c == 0xE0) lo = 0xA0;
      if (c == 0xED) hi = 0x9F;  // no UTF-16 surrogates
    } else if (c >= 0xF0 && c <= 0xF4) {
      len = 4;
      if (c == 0xF0) lo = 0x90;
      if (c == 0xF4) hi = 0x8F;  // nothing past U+10FFFF
    } else {
      return false;
    }
    if (i + len > n) return false;
    if (s[i + 1] < lo || s[i + 1] > hi) return false;
    for (size_t k = 2; k < len; ++k)
      if ((s[i + k] & 0xC0) != 0x80) return false;
    i += len;
  }
  return true;
}

}  // namespace velto
