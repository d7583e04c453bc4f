#include "base/file_io.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
#include <new>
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

// Appends what is left to read of a regular file; `st` is its fstat.
Status read_rest(int fd, const struct stat& st, std::string& out) {
  if (st.st_size > 0) out.reserve(out.size() + static_cast<size_t>(st.st_size));
  char buf[65536];
  for (;;) {
    ssize_t n = ::read(fd, buf, sizeof buf);
    if (n < 0) {
      if (errno == EINTR) continue;
      return errno_error(errno);
    }
    if (n == 0) return {};
    out.append(buf, static_cast<size_t>(n));
  }
}

Status check_regular(const struct stat& st) {
  if (S_ISDIR(st.st_mode)) return errno_error(EISDIR);
  if (!S_ISREG(st.st_mode)) return fail(kNotRegularFile);
  return {};
}

// Whether the user may change the file, as a write in place would find. Root
// passes every permission check, so for root a file without any write bit
// counts as marked read-only on purpose.
Status check_writable(const fs::path& path, const struct stat& st) {
  if (::faccessat(AT_FDCWD, path.c_str(), W_OK, AT_EACCESS) != 0) return errno_error(errno);
  if (::geteuid() == 0 && (st.st_mode & 0222) == 0) return errno_error(EACCES);
  return {};
}

// Writes `content` over the file itself, keeping its inode, links, owner,
// group and mode: for a file with other names, one whose owner or group a
// new file could not carry, or one in a folder we may not add to. The old
// content is kept in memory and put back when the write fails.
Status write_in_place(const fs::path& target, std::string_view content) {
  Fd file{::open(target.c_str(), O_RDWR | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)};
  if (file.fd < 0) return errno_error(errno);
  struct stat st {};
  if (::fstat(file.fd, &st) != 0) return errno_error(errno);
  if (Status regular = check_regular(st); !regular) return regular;

  std::string copy;
  try {
    if (Status read = read_rest(file.fd, st, copy); !read) return read;
  } catch (const std::bad_alloc&) {
    return errno_error(ENOMEM);  // nothing changed yet
  }

  auto write_from_start = [&](std::string_view text) -> Status {
    if (::ftruncate(file.fd, 0) != 0 || ::lseek(file.fd, 0, SEEK_SET) != 0) return errno_error(errno);
    if (Status s = write_all(file.fd, text); !s) return s;
    if (::fsync(file.fd) != 0) return errno_error(errno);
    return {};
  };
  Status written = write_from_start(content);
  if (written) return written;
  if (Status restored = write_from_start(copy); !restored)
    return fail(written.error() + "; the old content could not be put back: " + restored.error());
  return written;
}

// mkostemp's six characters.
bool is_temporary_suffix(std::string_view rest) {
  return rest.size() == 6 && std::all_of(rest.begin(), rest.end(), [](char c) {
           return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9');
         });
}

// Removes the ".name.velto-XXXXXX" files a killed writer of this file left
// behind. A live writer holds a lock on its temporary file, so only the
// abandoned ones (and only the user's own) go. Best effort, and never throws:
// it runs after the new content is in place.
void remove_stale_temporaries(const fs::path& dir, const std::string& prefix) noexcept {
  DIR* listing = ::opendir(dir.c_str());
  if (!listing) return;
  const int dir_fd = ::dirfd(listing);
  while (const dirent* entry = ::readdir(listing)) {
    const std::string_view name = entry->d_name;
    if (!name.starts_with(prefix) || !is_temporary_suffix(name.substr(prefix.size()))) continue;
    Fd file{::openat(dir_fd, entry->d_name, O_RDONLY | O_CLOEXEC | O_NONBLOCK | O_NOFOLLOW)};
    if (file.fd < 0) continue;
    struct stat st {};
    if (::fstat(file.fd, &st) != 0 || !S_ISREG(st.st_mode) || st.st_uid != ::geteuid()) continue;
    if (::flock(file.fd, LOCK_EX | LOCK_NB) != 0) continue;
    ::unlinkat(dir_fd, entry->d_name, 0);
  }
  ::closedir(listing);
}

}  // namespace

Result<std::string> read_whole_file(const fs::path& path) {
  // A pipe would block the open and the read, a device may never end: only
  // regular files (and, for its own error, a directory) get that far.
  struct stat st {};
  if (::stat(path.c_str(), &st) != 0) return errno_error(errno);
  if (Status regular = check_regular(st); !regular) return Error{regular.error()};
  Fd file{::open(path.c_str(), O_RDONLY | O_CLOEXEC | O_NONBLOCK)};
  if (file.fd < 0) return errno_error(errno);
  if (::fstat(file.fd, &st) != 0) return errno_error(errno);
  if (Status regular = check_regular(st); !regular) return Error{regular.error()};

  std::string text;
  if (Status read = read_rest(file.fd, st, text); !read) return Error{read.error()};
  return text;
}

Status write_file_atomically(const fs::path& path, std::string_view content) {
  auto target = final_target(path);
  if (!target) return Error{target.error()};
  const fs::path dir = target->has_parent_path() ? target->parent_path() : fs::path(".");

  struct stat old {};
  const bool existed = ::stat(target->c_str(), &old) == 0;
  if (!existed && errno != ENOENT) return errno_error(errno);
  if (existed) {
    // A pipe or device (behind a link, too) is never replaced by a file.
    if (Status regular = check_regular(old); !regular) return regular;
    // The rename would ignore the file's mode: refuse as a write in place would.
    if (Status writable = check_writable(*target, old); !writable) return writable;
  }
  const std::string prefix = "." + target->filename().string() + ".velto-";
  auto in_place = [&]() -> Status {
    Status written = write_in_place(*target, content);
    if (written) remove_stale_temporaries(dir, prefix);
    return written;
  };
  // Another name would keep the old text after a rename.
  if (existed && old.st_nlink > 1) return in_place();

  std::string tmp_name = (dir / (prefix + "XXXXXX")).string();
  Fd tmp{::mkostemp(tmp_name.data(), O_CLOEXEC)};
  if (tmp.fd < 0) {
    // A writable file in a folder we may not add to is written where it is.
    if (existed && (errno == EACCES || errno == EPERM)) return in_place();
    return errno_error(errno);
  }
  // Held until the rename, so another writer's clean-up leaves this file alone.
  (void)::flock(tmp.fd, LOCK_EX | LOCK_NB);

  auto discard = [&](int err) {
    ::unlink(tmp_name.c_str());
    return errno_error(err);
  };

  mode_t mode;
  if (existed) {
    mode = old.st_mode & 07777;
    // A replacement that cannot carry the file's owner and group would hand
    // the user's (or a shared group's) file to us: write in place instead.
    if (::fchown(tmp.fd, old.st_uid, old.st_gid) != 0) {
      ::unlink(tmp_name.c_str());
      return in_place();
    }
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
  if (::rename(tmp_name.c_str(), target->c_str()) != 0) return discard(errno);
  // Closed only now: the lock marks the file as in use up to the rename.
  if (::close(tmp.fd) != 0) { /* the content is in place and synced */ }
  tmp.fd = -1;

  // Make the rename itself durable; a failure here cannot undo the new content.
  Fd d{::open(dir.c_str(), O_RDONLY | O_DIRECTORY | O_CLOEXEC)};
  if (d.fd >= 0) ::fsync(d.fd);
  remove_stale_temporaries(dir, prefix);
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
