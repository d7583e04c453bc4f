#include "host/document_sync.h"

#include <gtest/gtest.h>
#include <nlohmann/json.hpp>

#include "document/document.h"
#include "editing/reading.h"

namespace velto {
namespace {

using nlohmann::json;

std::string json_of(std::string_view file_text) { return document_to_json(document_from_text(file_text)); }

// What the page does with a reply (frontend/src/host.ts): the document it
// ends with, given the one it holds.
json apply_reply(const json& held, const json& reply) {
  if (reply.contains("doc")) {
    json doc = reply["doc"];
    json last = json::array();
    for (json& section : doc["sections"])
      for (json& task : section["tasks"]) {
        if (task.is_array())
          task = json{{"text", task[0]}, {"completed", task[1]}, {"line_number", task[2]},
                      {"heading_path", task[3]}, {"display_mode", task[4]}};
        if (task["heading_path"] == 0) task["heading_path"] = last;
        last = task["heading_path"];
      }
    return doc;
  }
  json doc = held;
  for (const json& change : reply.value("set", json::array())) {
    const json& path = change[0];
    const json& value = change[1];
    if (path.size() == 3) {
      json& tasks = doc["sections"][path[0].get<size_t>()]["tasks"];
      const auto at = tasks.begin() + path[1].get<long>();
      tasks.erase(at, at + path[2].get<long>());
      tasks.insert(tasks.begin() + path[1].get<long>(), value.begin(), value.end());
    } else if (path.size() == 2) {
      doc["sections"][path[0].get<size_t>()]["tasks"][path[1].get<size_t>()] = value;
    } else {
      json& target = path.empty() ? doc : doc["sections"][path[0].get<size_t>()];
      for (const auto& [key, field] : value.items()) target[key] = field;
    }
  }
  return doc;
}

std::string kind_of(const json& reply) {
  if (reply.contains("doc")) return "whole";
  if (reply.contains("set")) return "patch";
  return "unchanged";
}

std::string many_tasks(bool done) {
  std::string text = "# Big\n## Work\n";
  for (int i = 0; i < 200; ++i) text += std::string(done ? "- [x] task " : "- [ ] task ") + std::to_string(i) + "\n";
  return text;
}

TEST(DocumentSync, ThePageEndsWithTheDocumentTheCommandReturned) {
  struct Case {
    std::string name;
    std::string before, after;  // the task file's text
    std::string kind;           // the reply it takes
    size_t changes = 0;         // for a patch
  };
  const std::string base = "# Plan\nSome notes.\n## Work\n- [ ] write — é\n- [ ] test\n## Home\n- [ ] cook\n";
  const Case cases[] = {
      {"unchanged", base, base, "unchanged"},
      {"one task ticked", base, "# Plan\nSome notes.\n## Work\n- [x] write — é\n- [ ] test\n## Home\n- [ ] cook\n",
       "patch", 1},
      {"task text edited", base, "# Plan\nSome notes.\n## Work\n- [ ] write — é\n- [ ] test \"it\"\n## Home\n- [ ] cook\n",
       "patch", 1},
      {"top heading and notes", base,
       "# Plans\nOther notes.\n## Work\n- [ ] write — é\n- [ ] test\n## Home\n- [ ] cook\n", "patch",
       5},  // the section, its note, and the heading path of the three tasks under it
      {"heading renamed", base, "# Plan\nSome notes.\n## Job\n- [ ] write — é\n- [ ] test\n## Home\n- [ ] cook\n",
       "patch", 3},  // the section's name and its tasks' heading path
      {"task appended", base, base + "- [ ] clean\n", "patch", 1},
      {"two tasks appended to the first section", base,
       "# Plan\nSome notes.\n## Work\n- [ ] write — é\n- [ ] test\n- [ ] a\n- [ ] b\n## Home\n- [ ] cook\n", "patch",
       3},  // the splice, and the Home heading and its task moved down
      {"first task deleted", base, "# Plan\nSome notes.\n## Work\n- [ ] test\n## Home\n- [ ] cook\n", "patch",
       3},  // the splice, the line numbers below it, the Home heading's line
      {"a task inserted above many", many_tasks(false), "# Big\n## Work\n- [ ] new\n" + many_tasks(false).substr(14),
       "whole"},  // every line number below moves
      {"section added", base, base + "## Later\n- [ ] rest\n", "whole"},
      {"everything ticked", many_tasks(false), many_tasks(true), "whole"},
      {"emptied", base, "", "whole"},
  };
  for (const Case& c : cases) {
    DocumentSync sync;
    const json first = json::parse(sync.encode("", json_of(c.before)));
    ASSERT_EQ(kind_of(first), "whole") << c.name;
    EXPECT_EQ(apply_reply(nullptr, first), json::parse(json_of(c.before))) << c.name;

    const json reply = json::parse(sync.encode(first["v"].get<std::string>(), json_of(c.after)));
    EXPECT_EQ(kind_of(reply), c.kind) << c.name;
    if (c.kind == "patch") {
      EXPECT_EQ(reply["base"], first["v"]) << c.name;
      EXPECT_EQ(reply["set"].size(), c.changes) << c.name;
    }
    EXPECT_EQ(apply_reply(apply_reply(nullptr, first), reply), json::parse(json_of(c.after))) << c.name;
    EXPECT_EQ(reply["v"] == first["v"], c.before == c.after) << c.name;
  }
}

TEST(DocumentSync, AWholeDocumentSendsTasksAsRowsAndEachHeadingPathOnce) {
  const std::string text = "# Big\n## Work\n- [ ] a\n- [ ] b\n- [ ] c\n## Home\n- [ ] d\n- [ ] e\n";
  DocumentSync sync;
  const json reply = json::parse(sync.encode("", json_of(text)));
  std::vector<json> rows, paths;
  for (const json& section : reply["doc"]["sections"])
    for (const json& task : section["tasks"]) {
      ASSERT_TRUE(task.is_array()) << task;
      rows.push_back(task);
      paths.push_back(task[3]);
    }
  EXPECT_EQ(paths, (std::vector<json>{json{"Big", "Work"}, 0, 0, json{"Big", "Home"}, 0}));
  EXPECT_EQ(rows.at(0), json::parse(R"(["a",false,2,["Big","Work"],"action"])"));
  EXPECT_EQ(apply_reply(nullptr, reply), json::parse(json_of(text)));

  // A task with other keys, or the usual ones in another order, stays an
  // object: the row would name its values wrongly.
  const std::string odd = R"({"title":"","description":"","sections":[{"name":"W","tasks":[)"
                          R"({"text":"a","completed":false,"line_number":1,"heading_path":["W"],"display_mode":"action"},)"
                          R"({"completed":true,"text":"b","line_number":2,"heading_path":["W"],"display_mode":"action"},)"
                          R"({"text":"c","completed":false,"line_number":3,"heading_path":["W"],"display_mode":"action","x":1}],)"
                          R"("heading_line":0,"level":1}]})";
  const json odd_reply = json::parse(sync.encode("", odd));
  const json& tasks = odd_reply.at("doc").at("sections").at(0).at("tasks");
  EXPECT_TRUE(tasks[0].is_array());
  EXPECT_TRUE(tasks[1].is_object());
  EXPECT_EQ(tasks[1]["heading_path"], 0);
  EXPECT_TRUE(tasks[2].is_object());
  EXPECT_EQ(apply_reply(nullptr, odd_reply), json::parse(odd));
}

TEST(DocumentSync, APageThatIsBehindOrHoldsNothingGetsTheWholeDocument) {
  DocumentSync sync;
  const std::string doc = json_of("# A\n- [ ] one\n");
  const std::string v = json::parse(sync.encode("", doc))["v"];
  EXPECT_EQ(kind_of(json::parse(sync.encode("", doc))), "whole");             // reloaded page
  EXPECT_EQ(kind_of(json::parse(sync.encode("0123456789abcdef", doc))), "whole");  // not what was sent
  EXPECT_EQ(kind_of(json::parse(sync.encode(v, doc))), "unchanged");
  sync.forget();
  EXPECT_EQ(kind_of(json::parse(sync.encode(v, doc))), "whole");

  // A reply that is not a document crosses whole, and the next one too.
  const json odd = json::parse(sync.encode(v, "null"));
  EXPECT_EQ(odd["doc"], nullptr);
  EXPECT_EQ(odd["v"], "");
  EXPECT_EQ(kind_of(json::parse(sync.encode("", doc))), "whole");
}

TEST(DocumentSync, UnchangedOnlyWhenThePageHoldsWhatTheSameTextGave) {
  const std::string text = "# A\n- [ ] one\n## B\n- [ ] two\n- [ ] three\n";
  const RememberedText source{"/tmp/tasks.txt", text_print(text)};
  struct Case {
    std::string name;
    std::string have;  // "v": the version sent
    RememberedText asked;
    bool unchanged;
  };
  const Case cases[] = {
      {"same file, same text", "v", source, true},
      {"same file, spelled otherwise", "v", {"/tmp/./tasks.txt", source.print}, true},
      {"the text changed", "v", {source.path, text_print("# A\n- [x] one\n## B\n- [ ] two\n- [ ] three\n")}, false},
      {"another file with the same text", "v", {"/tmp/other.txt", source.print}, false},
      {"the page holds nothing", "", source, false},
      {"the page holds something else", "0123456789abcdef", source, false},
  };
  for (const Case& c : cases) {
    DocumentSync sync;
    const std::string v = json::parse(sync.encode("", json_of(text), source))["v"];
    const std::optional<HeldDocument> held = sync.unchanged_since(c.have == "v" ? v : c.have, c.asked);
    ASSERT_EQ(held.has_value(), c.unchanged) << c.name;
    if (!held) continue;
    EXPECT_EQ(json::parse(held->reply), json({{"v", v}})) << c.name;
    EXPECT_EQ(held->task_counts, (std::vector<size_t>{1, 2})) << c.name;
  }

  // Only what the last reply was built from counts.
  DocumentSync sync;
  std::string v = json::parse(sync.encode("", json_of(text), source))["v"];
  v = json::parse(sync.encode(v, json_of(text)))["v"];  // same document, its text not known
  EXPECT_FALSE(sync.unchanged_since(v, source));
  v = json::parse(sync.encode(v, json_of(text), source))["v"];
  sync.forget();
  EXPECT_FALSE(sync.unchanged_since(v, source));
  v = json::parse(sync.encode("", json_of(text), source))["v"];
  (void)sync.encode(v, "null", source);  // not a document
  EXPECT_FALSE(sync.unchanged_since("", source));
  EXPECT_FALSE(sync.unchanged_since(v, source));
}

}  // namespace
}  // namespace velto
