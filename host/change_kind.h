// Which file-system notifications count as a change of the watched task file,
// whatever the platform's watcher calls them. Only modifications reach the
// page: content written, metadata changed, a rename, or the file replaced by
// an editor's rename-over save. Creation alone, removal and access tell the
// page nothing it could re-read.
#pragma once

#include <cstdint>

namespace velto {

enum class ChangeKind { kAccess, kCreation, kModification, kRemoval, kOther };

inline bool reports_change(ChangeKind kind) { return kind == ChangeKind::kModification; }

// What is at the watched path now: its device and inode, or nothing.
struct FileIdentity {
  bool exists = false;
  uint64_t device = 0;
  uint64_t inode = 0;
  bool operator==(const FileIdentity&) const = default;
};

// A kqueue vnode event on the watched file's descriptor (NOTE_* bits by name).
struct VnodeEvent {
  bool write = false;
  bool extend = false;
  bool attrib = false;
  bool link = false;
  bool remove = false;  // NOTE_DELETE
  bool rename = false;
  bool revoke = false;
};

// The watched descriptor's event, given the file it was opened on and what
// is at the path now. A delete or rename of our file followed by a new file
// at the path is an editor's save (write a copy, rename it over ours).
ChangeKind classify_vnode_event(const VnodeEvent& event, const FileIdentity& watched, const FileIdentity& now);

// A change in the watched file's directory (an entry added, removed or
// renamed): a modification only when a different file now sits at the path.
ChangeKind classify_directory_event(const FileIdentity& watched, const FileIdentity& now);

}  // namespace velto
