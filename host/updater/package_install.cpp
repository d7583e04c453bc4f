#include "host/updater/package_install.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <archive.h>
#include <archive_entry.h>

#include <algorithm>
#include <cerrno>
#include <cstring>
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
  fs::path path;
  for (const auto& part : fs::path(name)) {
    if (part == "..") return bad_package("holds a path with \"..\": " + name);
    if (part == "." || part.empty()) continue;
    path /= part;
  }
  return path;
}

// A link may only lead down from its own folder ("USER_GUIDE.md",
// "themes/dark.css"): a chain of such links never climbs, wherever the links
// already in the prefix lead. The release needs nothing else.
bool link_stays_below(const std::string& target) {
  if (target.empty() || target.starts_with("/")) return false;
  for (const auto& part : fs::path(target))
    if (part == ".." || part == "." || part.empty()) return false;
  return true;
}

bool is_inside(const fs::path& path, const fs::path& root) {
  const fs::path relative = path.lexically_relative(root);
  return !relative.empty() && *relative.begin() != "..";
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
  std::set<fs::path> paths, links, files;
  size_t count = 0;
  int64_t unpacked = 0;
  archive_entry* header = nullptr;
  int status;
  while ((status = archive_read_next_header(a->get(), &header)) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(header);
    auto path = relative_entry_path(name ? name : "");
    if (!path) return fail(path.error());
    // Whatever its name: every entry counts and is of a known kind.
    unpacked += std::max<int64_t>(archive_entry_size(header), 0);
    if (++count > kMaxEntries || unpacked > kMaxUnpackedBytes) return bad_package("is too large");
    const std::string shown = name ? name : "";
    if (archive_entry_hardlink(header)) return bad_package("holds a hard link: " + shown);
    Entry entry{*path, archive_entry_filetype(header), archive_entry_perm(header), {}};
    if (entry.type != AE_IFREG && entry.type != AE_IFDIR && entry.type != AE_IFLNK)
      return bad_package("holds an entry that is neither file, folder nor link: " + shown);
    if (path->empty()) {
      if (entry.type == AE_IFDIR) continue;  // "./": the prefix itself, which stays
      return bad_package("holds an entry with no name of its own: " + shown);
    }
    if (entry.type == AE_IFLNK) {
      const char* target = archive_entry_symlink(header);
      entry.link_target = target ? target : "";
      if (!link_stays_below(entry.link_target))
        return bad_package("holds a link that leaves its folder: " + path->string());
      links.insert(entry.path);
    } else if (entry.type == AE_IFREG) {
      files.insert(entry.path);
    }
    if (!paths.insert(entry.path).second) return bad_package("holds " + path->string() + " twice");
    entries.push_back(std::move(entry));
  }
  if (status != ARCHIVE_EOF) return fail(std::string("updater: the package is damaged: ") + archive_error_string(a->get()));
  // Nothing may be written through a link the package itself brings, nor into one of its files.
  for (const Entry& e : entries)
    for (fs::path parent = e.path.parent_path(); !parent.empty(); parent = parent.parent_path()) {
      if (links.count(parent)) return bad_package("writes through its own link: " + e.path.string());
      if (files.count(parent)) return bad_package("puts " + e.path.string() + " inside its own file");
    }
  return entries;
}

// The folders the install writes into, judged by where they really are: a
// link already in the prefix, or a chain of them, may lead anywhere.
Status check_writes_stay_inside(const std::vector<Entry>& entries, const fs::path& prefix) {
  std::error_code error;
  const fs::path root = fs::canonical(prefix, error);
  if (error) return fail("updater: cannot install into " + prefix.string() + ": " + error.message());
  std::set<fs::path> judged;
  for (const Entry& e : entries) {
    const fs::path folder = e.type == AE_IFDIR ? e.path : e.path.parent_path();
    if (folder.empty() || !judged.insert(folder).second) continue;
    const fs::path real = fs::weakly_canonical(root / folder, error);
    if (error || !is_inside(real, root))
      return bad_package("writes through a link leading outside the installation: " + e.path.string());
  }
  return {};
}

std::string reason(int error) { return std::strerror(error); }

// A fresh name beside `target`, for staging it ("new") or keeping the file it replaces ("old").
fs::path name_beside(const fs::path& target, const char* role) {
  static thread_local std::mt19937_64 random{std::random_device{}()};
  char suffix[17];
  snprintf(suffix, sizeof suffix, "%016llx", static_cast<unsigned long long>(random()));
  return target.parent_path() / ("." + target.filename().string() + ".velto-" + role + "-" + suffix);
}

struct StagedFile {
  fs::path staged, target;
  fs::path kept;          // the replaced file, hard-linked here until the install is done
  bool in_place = false;  // renamed over the target
};

// What the install has done so far, undone unless committed.
struct Staging {
  std::vector<fs::path> created_dirs;
  std::vector<StagedFile> files;
  bool committed = false;

  ~Staging() {
    std::error_code ignored;
    if (committed) {
      for (const StagedFile& f : files)
        if (!f.kept.empty()) fs::remove(f.kept, ignored);
      return;
    }
    for (auto it = files.rbegin(); it != files.rend(); ++it) {
      if (!it->in_place) {
        fs::remove(it->staged, ignored);
        if (!it->kept.empty()) fs::remove(it->kept, ignored);
      } else if (!it->kept.empty()) {
        rename(it->kept.c_str(), it->target.c_str());  // the old file, same inode, mode and owner
      } else {
        fs::remove(it->target, ignored);  // new in this release
      }
    }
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
  const fs::path staged = name_beside(target, "new");
  // Group and others never get write access; execute bits are kept.
  const int fd = open(staged.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC | O_NOFOLLOW, 0600);
  if (fd < 0) return fail(target.string() + ": " + reason(errno));
  staging.files.push_back({staged, target, {}, false});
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

// Each staged file takes its place by one atomic rename; the file it replaces
// is first kept under a second name, so that any failure can put it back.
Status move_into_place(Staging& staging) {
  for (StagedFile& f : staging.files) {
    struct stat existing;
    if (lstat(f.target.c_str(), &existing) == 0) {
      const fs::path kept = name_beside(f.target, "old");
      if (linkat(AT_FDCWD, f.target.c_str(), AT_FDCWD, kept.c_str(), 0) != 0)
        return fail(f.target.string() + ": " + reason(errno));
      f.kept = kept;
    }
    if (rename(f.staged.c_str(), f.target.c_str()) != 0) return fail(f.target.string() + ": " + reason(errno));
    f.in_place = true;
  }
  staging.committed = true;
  return {};
}

}  // namespace

Status install_package(const fs::path& archive_file, const fs::path& prefix) {
  auto entries = list_entries(archive_file);
  if (!entries) return fail(entries.error());
  if (Status inside = check_writes_stay_inside(*entries, prefix); !inside) return inside;
  auto a = open_archive(archive_file);
  if (!a) return fail(a.error());
  const std::string failed = "updater: cannot install into " + prefix.string() + ": ";

  Staging staging;
  size_t index = 0;
  archive_entry* header = nullptr;
  while (archive_read_next_header(a->get(), &header) == ARCHIVE_OK) {
    const char* name = archive_entry_pathname(header);
    auto path = relative_entry_path(name ? name : "");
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
      const fs::path staged = name_beside(target, "new");
      if (symlink(entry.link_target.c_str(), staged.c_str()) != 0)
        return fail(failed + target.string() + ": " + reason(errno));
      staging.files.push_back({staged, target, {}, false});
    }
  }
  if (index != entries->size()) return fail("updater: the package changed while it was installed");
  if (Status moved = move_into_place(staging); !moved) return fail(failed + moved.error());
  return {};
}

}  // namespace velto::updater
