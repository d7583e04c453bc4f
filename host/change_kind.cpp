#include "host/change_kind.h"

namespace velto {

ChangeKind classify_vnode_event(const VnodeEvent& event, const FileIdentity& watched, const FileIdentity& now) {
  if (event.revoke) return ChangeKind::kOther;  // the volume went away
  if (event.remove || event.rename) {
    if (!now.exists) return ChangeKind::kRemoval;
    // Renamed away with a new file put in its place, or renamed onto itself.
    return ChangeKind::kModification;
  }
  if (event.write || event.extend || event.attrib) return ChangeKind::kModification;
  if (event.link) return now == watched ? ChangeKind::kOther : ChangeKind::kModification;
  return ChangeKind::kOther;
}

ChangeKind classify_directory_event(const FileIdentity& watched, const FileIdentity& now) {
  if (!now.exists) return watched.exists ? ChangeKind::kRemoval : ChangeKind::kOther;
  if (now == watched) return ChangeKind::kOther;  // another file of the folder changed
  return ChangeKind::kModification;
}

}  // namespace velto
