/*
 * Checks both classifiers against tables of what was watched and what is at the path now.
 * Identities are made-up constants, so no file or watcher is involved. The vnode table also checks
 * reports_change, which decides whether a result counts as a change.
 */
#include "host/change_kind.h"

#include <gtest/gtest.h>

namespace velto {
namespace {

constexpr FileIdentity kOurs{true, 1, 100};
// Same device as kOurs but another inode, 200 instead of 100, as when a new file takes over the
// path.
constexpr FileIdentity kReplaced{true, 1, 200};
// exists is false and the numbers are zero, so two missing files compare equal.
constexpr FileIdentity kGone{};

// Rows with several bits fix the precedence: a delete outranks a write when nothing is left at the
// path, and a revoke gives kOther, not a removal, even though the file is gone.
TEST(ClassifyVnodeEvent, Table) {
  struct Case {
    const char* what;
    VnodeEvent event;
    FileIdentity now;
    ChangeKind expected;
  } cases[] = {
      {"written in place", {.write = true}, kOurs, ChangeKind::kModification},
      {"appended to", {.extend = true}, kOurs, ChangeKind::kModification},
      {"written and grown", {.write = true, .extend = true}, kOurs, ChangeKind::kModification},
      {"touched (metadata)", {.attrib = true}, kOurs, ChangeKind::kModification},
      {"an editor's rename-over save", {.remove = true}, kReplaced, ChangeKind::kModification},
      {"renamed away and replaced", {.rename = true}, kReplaced, ChangeKind::kModification},
      {"deleted", {.remove = true}, kGone, ChangeKind::kRemoval},
      {"renamed away, nothing in its place", {.rename = true}, kGone, ChangeKind::kRemoval},
      {"deleted while being written", {.write = true, .remove = true}, kGone, ChangeKind::kRemoval},
      {"a hard link added", {.link = true}, kOurs, ChangeKind::kOther},
      {"the volume unmounted", {.revoke = true}, kGone, ChangeKind::kOther},
      {"no bits", {}, kOurs, ChangeKind::kOther},
  };
  for (const auto& c : cases) {
    EXPECT_EQ(classify_vnode_event(c.event, kOurs, c.now), c.expected) << c.what;
    // Of the kinds expected here, only kModification may be reported; removals and kOther must
    // stay silent.
    EXPECT_EQ(reports_change(classify_vnode_event(c.event, kOurs, c.now)), c.expected == ChangeKind::kModification)
        << c.what;
  }
}

TEST(ClassifyDirectoryEvent, Table) {
  struct Case {
    const char* what;
    // The watched side varies here because the file may already be missing: going from kGone to
    // kReplaced counts as a modification, while kGone to kGone is nothing new.
    FileIdentity watched, now;
    ChangeKind expected;
  } cases[] = {
      {"another file of the folder changed", kOurs, kOurs, ChangeKind::kOther},
      {"our file replaced", kOurs, kReplaced, ChangeKind::kModification},
      {"our file deleted", kOurs, kGone, ChangeKind::kRemoval},
      {"written anew after a delete", kGone, kReplaced, ChangeKind::kModification},
      {"still missing", kGone, kGone, ChangeKind::kOther},
  };
  for (const auto& c : cases) EXPECT_EQ(classify_directory_event(c.watched, c.now), c.expected) << c.what;
}

}  // namespace
}  // namespace velto
