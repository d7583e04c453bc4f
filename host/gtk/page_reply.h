// One answer to one call from the page: the call's promise resolves with a
// JSON value or rejects with an error text. May be answered later (a dialog
// waits for the user); answering twice is a no-op.
#pragma once

#include <memory>
#include <string>

#include <webkit2/webkit2.h>

namespace velto {

class PageReply {
 public:
  PageReply(WebKitScriptMessageReply* reply, JSCContext* context);
  ~PageReply();  // an unanswered call resolves with undefined
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  // `json` is one JSON text ("null", "{...}", "\"text\""). It crosses as a
  // string, for the page to parse (host/page_wire.h).
  void resolve(const std::string& json);
  void reject(const std::string& text);

 private:
  WebKitScriptMessageReply* reply_;
  JSCContext* context_;
};

}  // namespace velto
