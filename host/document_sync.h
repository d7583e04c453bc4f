// Documents cross to the page once: after that, a reply says only what
// changed since the document the page holds. The same for every backend
// (frontend/src/host.ts decodeReply is the counterpart).
//
// A call that returns a document carries "have": the version of the
// document the page holds ("" for none). Its reply is one of
//   {"v":V,"doc":<document>}                    the whole document, where a
//                                               task may be the array of its
//                                               values, keys in the usual
//                                               order [text, completed,
//                                               line_number, heading_path,
//                                               display_mode], and a heading
//                                               path 0 is the previous task's
//   {"v":V}                                     unchanged: keep what you have
//   {"v":V,"base":B,"set":[[path,value],...]}   the document B with changes
// where a path is [] (the document's own fields: title, description),
// [s] (section s's own fields), [s,t] (task t of section s, whole) or
// [s,t,n] (the n tasks from t of section s give way to the array `value`).
// The page ends with exactly the document the command returned; a patch is
// sent only when it is small and the page holds B, which the host knows
// because it sent B last and replies cross in order.
#pragma once

#include <cstdint>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "editing/task_file.h"

namespace velto {

// The outline of one document's JSON text: a hash of each part a patch can
// replace, so the next document is compared with it without keeping its text.
struct DocumentPrint {
  struct SectionPrint {
    uint64_t fields = 0;       // everything but its tasks
    size_t first_task = 0;     // into `tasks`
    size_t task_count = 0;
  };
  std::string version;  // "" when no document has been sent
  uint64_t fields = 0;  // the document's own fields, sections aside
  std::vector<SectionPrint> sections;
  std::vector<uint64_t> tasks;
};

// The page holds the document it was sent last, and the file it came from
// still says the same: the reply, and the tasks of each section.
struct HeldDocument {
  std::string reply;
  std::vector<size_t> task_counts;
};

// What the page was sent last. Thread-safe.
class DocumentSync {
 public:
  // The reply to a document call whose page holds version `have`.
  // `source`: the file text the document was built from, when known.
  std::string encode(std::string_view have, std::string_view document_json,
                     std::optional<RememberedText> source = std::nullopt);
  // "Unchanged", when the page holds the document last sent and that was
  // built from `source`: a command would build the same document again.
  std::optional<HeldDocument> unchanged_since(std::string_view have, const RememberedText& source);
  // The page lost its document (reloaded): the next reply is whole.
  void forget();

 private:
  std::mutex mutex_;
  DocumentPrint sent_;
  std::optional<RememberedText> source_;  // of what was sent last
};

}  // namespace velto
