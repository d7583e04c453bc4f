#include "host/updater/package_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <memory>
#include <random>
#include <set>
#include <string>
#include <vector>

namespace velto::updater {
namespace {

namespace fs = std::filesystem;

constexpr size_t kMaxEntries = 20000;
constexpr int64_t kMaxUnpackedBytes = int64_t(1) << 30;  // a gzip bomb stops here

using Archive = std::unique_ptr<archive, decltype(&archive_read_free)>;

Result<Archive> open_archive(const fs::path& file) {
  Archive a(archive_read_new(), archive_read_free);
  archive_read_support_filter_gzip(a.get());
  archive_read_support_format_tar(a.get());
  if (archive_read_open_filename(a.get(), file.c_str(), 1 << 16) != ARCHIVE_OK)
    return fail(std::string("updater: the package is not a .tar.gz: ") + archive_error_string(a.get()));
  return a;
}

Error bad_package(const std::string& reason) { return fail("updater: the package " + reason); }

// "./bin/velto" -> "bin/velto"; empty for the archive's own "." entry.
Result<fs::path> relative_entry_path(std::string name) {
  if (name.starts_with("/")) return bad_package("holds an absolute path: " + name);
  while (name.starts_with("./")) name.erase(0, 2);
  while (name.ends_with("/")) name.pop_back();
  if (name == ".") name.clear();
  fs::path path;
  for (const auto& part : fs::path(name)) {
    if (part == "..") return bad_package("holds a path with \"..\": " + name);
    if (part == "." || part.empty()) continue;
    path /= part;
  }
  return path;
}

// True when `target`, read from the link's own folder, stays inside the prefix.
bool link_stays_inside(const fs::path& link, const std::string& target) {
  if (target.empty() || target.starts_with("/")) return false;
  const fs::path resolved = (link.parent_path() / target).lexically_normal();
  return !resolved.empty() && *resolved.begin() != "..";
}

struct Entry {
  fs::path path;  // relative to the prefix
  mode_t type;
  mode_t mode;
  std::string link_target;
};

// Reads every header and refuses the package before anything is written.
Result<std::vector<Entry>> list_entries(const fs::path& file) {
  auto a = open_archive(file);
  if (!a) return fail(a.error());
  std::vector<Entry> entries;
  std::set<fs::path> paths, links;
  int64_t unpacked = 0;
  archive_entry* header = nullptr;
  int status;
  while ((status = archive_read_next_header(a->get(), &header)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(header);
    auto path = relative_entry_path(name ? name : "");
    if (!path) return fail(path.error());
    if (path->empty()) continue;
    if (archive_entry_hardlink(header)) return bad_package("holds a hard link: " + path->string());
    Entry entry{*path, archive_entry_filetype(header), archive_entry_perm(header), {}};
    if (entry.type == AE_IFLNK) {
      const char* target = archive_entry_symlink(header);
      entry.link_target = target ? target : "";
      if (!link_stays_inside(entry.path, entry.link_target))
        return bad_package("holds a link leading outside the installation: " + path->string());
      links.insert(entry.path);
    } else if (entry.type != AE_IFREG && entry.type != AE_IFDIR) {
      return bad_package("holds an entry that is neither file, folder nor link: " + path->string());
    }
    if (!paths.insert(entry.path).second) return bad_package("holds " + path->string() + " twice");
    unpacked += archive_entry_size(header);
    if (entries.size() >= kMaxEntries || unpacked > kMaxUnpackedBytes) return bad_package("is too large");
    entries.push_back(std::move(entry));
  }
  if (status != ARCHIVE_EOF) return fail(std::string("updater: the package is damaged: ") + archive_error_string(a->get()));
  // Nothing may be written through a link the package itself brings.
  for (const Entry& e : entries)
    for (fs::path parent = e.path.parent_path(); !parent.empty(); parent = parent.parent_path())
      if (links.count(parent)) return bad_package("writes through its own link: " + e.path.string());
  return entries;
}

std::string reason(int error) { return std::strerror(error); }

// A fresh name beside `target` for staging it.
fs::path staging_name(const fs::path& target) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return target.parent_path() / ("." + target.filename().string() + ".velto-new-" + suffix);
}

// What staging has done so far, undone unless committed.
struct Staging {
  std::vector<fs::path> created_dirs;
  std::vector<std::pair<fs::path, fs::path>> files;  // staged name, target
  bool committed = false;

  ~Staging() {
    if (committed) return;
    std::error_code ignored;
    for (const auto& [staged, target] : files) fs::remove(staged, ignored);
    for (auto it = created_dirs.rbegin(); it != created_dirs.rend(); ++it) fs::remove(*it, ignored);
  }
};

Status make_dirs(const fs::path& dir, Staging& staging) {
  std::vector<fs::path> missing;
  for (fs::path d = dir; !fs::exists(d); d = d.parent_path()) missing.push_back(d);
  for (auto it = missing.rbegin(); it != missing.rend(); ++it) {
    if (mkdir(it->c_str(), 0755) != 0) return fail(it->string() + ": " + reason(errno));
    staging.created_dirs.push_back(*it);
  }
  if (!fs::is_directory(dir)) return fail(dir.string() + ": not a folder");
  return {};
}

Status stage_file(archive* a, const fs::path& target, mode_t mode, Staging& staging) {
  const fs::path staged = staging_name(target);
  // Group and others never get write access; execute bits are kept.
  const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(target.string() + ": " + reason(errno));
  staging.files.emplace_back(staged, target);
  const void* block = nullptr;
  size_t size = 0;
  la_int64_t offset = 0, written = 0;
  int status;
  while ((status = archive_read_data_block(a, &block, &size, &offset)) == ARCHIVE_OK) {
    // Sparse entries come with holes: seek to where each block belongs.
    if (offset != written && lseek(fd, offset, SEEK_SET) < 0) break;
    for (size_t done = 0; done < size;) {
      const ssize_t n = write(fd, static_cast<const char*>(block) + done, size - done);
      if (n < 0) {
        const int error = errno;
        close(fd);
        return fail(target.string() + ": " + reason(error));
      }
      done += size_t(n);
    }
    written = offset + la_int64_t(size);
  }
  if (status != ARCHIVE_EOF) {
    close(fd);
    return fail(std::string("the package is damaged: ") + archive_error_string(a));
  }
  if (ftruncate(fd, written) != 0 || fchmod(fd, mode & 0755) != 0 || fsync(fd) != 0) {
    const int error = errno;
    close(fd);
    return fail(target.string() + ": " + reason(error));
  }
  if (close(fd) != 0) return fail(target.string() + ": " + reason(errno));
  return {};
}

}  // namespace

Status install_package(const fs::path& archive_file, const fs::path& prefix) {
  auto entries = list_entries(archive_file);
  if (!entries) return fail(entries.error());
  auto a = open_archive(archive_file);
  if (!a) return fail(a.error());
  const std::string failed = "updater: cannot install into " + prefix.string() + ": ";

  Staging staging;
  size_t index = 0;
  archive_entry* header = nullptr;
  while (archive_read_next_header(a->get(), &header) == ARCHIVE_OK) {
    auto path = relative_entry_path(archive_entry_pathname(header));
    if (!path || path->empty()) continue;
    if (index >= entries->size() || entries->at(index).path != *path)
      return fail("updater: the package changed while it was installed");
    const Entry& entry = entries->at(index++);
    const fs::path target = prefix / entry.path;
    std::error_code error;
    const auto existing = fs::symlink_status(target, error);
    if (entry.type == AE_IFDIR) {
      if (Status made = make_dirs(target, staging); !made) return fail(failed + made.error());
      continue;
    }
    if (fs::is_directory(existing)) return fail(failed + target.string() + ": a folder is in the way");
    if (Status made = make_dirs(target.parent_path(), staging); !made) return fail(failed + made.error());
    if (entry.type == AE_IFREG) {
      if (Status staged = stage_file(a->get(), target, entry.mode, staging); !staged)
        return fail(failed + staged.error());
    } else {
      const fs::path staged = staging_name(target);
      if (symlink(entry.link_target.c_str(), staged.c_str()) != 0)
        return fail(failed + target.string() + ": " + reason(errno));
      staging.files.emplace_back(staged, target);
    }
  }
  if (index != entries->size()) return fail("updater: the package changed while it was installed");

  // Everything is written: each file takes its place by one atomic rename.
  for (size_t i = 0; i < staging.files.size(); ++i) {
    const auto& [staged, target] = staging.files[i];
    if (rename(staged.c_str(), target.c_str()) != 0) {
      const int error = errno;
      staging.files.erase(staging.files.begin(), staging.files.begin() + long(i));
      staging.created_dirs.clear();  // renamed files may live in them now
      return fail(failed + target.string() + ": " + reason(error));
    }
  }
  staging.committed = true;
  return {};
}

fs::path installation_prefix(const fs::path& program) { return program.parent_path().parent_path(); }

namespace {

bool user_owns_and_writes(const fs::path& path) {
  struct stat info;
  return lstat(path.c_str(), &info) == 0 && info.st_uid == geteuid() && access(path.c_str(), W_OK) == 0;
}

// dpkg names files as installed; with merged /usr, /usr/bin/x is also /bin/x.
bool dpkg_lists(const fs::path& program, const fs::path& dpkg_info_dir) {
  std::set<std::string> names{program.string()};
  if (program.string().starts_with("/usr/")) names.insert(program.string().substr(4));
  else names.insert("/usr" + program.string());
  std::error_code error;
  for (fs::directory_iterator it(dpkg_info_dir, error), end; !error && it != end; it.increment(error)) {
    if (it->path().extension() != ".list") continue;
    std::ifstream in(it->path());
    for (std::string line; std::getline(in, line);)
      if (names.count(line)) return true;
  }
  return false;
}

}  // namespace

Status check_user_may_update(const fs::path& program, const fs::path& dpkg_info_dir) {
  std::error_code error;
  const fs::path real = fs::canonical(program, error);
  if (error || real.parent_path().filename() != "bin") return fail(kManagedInstallation);
  const fs::path prefix = installation_prefix(real);
  for (const fs::path& p : {prefix, real.parent_path(), real})
    if (!user_owns_and_writes(p)) return fail(kManagedInstallation);
  if (dpkg_lists(program, dpkg_info_dir) || (real != program && dpkg_lists(real, dpkg_info_dir)))
    return fail(kManagedInstallation);
  return {};
}

}  // namespace velto::updater
