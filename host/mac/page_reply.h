// One answer to one call from the page: WebKit's reply block, called once
// with the reply's JSON text as a string (the page parses it, host/page_wire.h)
// or an error text. May be answered later (a dialog waits
// for the user); answering twice is a no-op; an unanswered call resolves
// with undefined when the reply goes away.
#pragma once

#include <string>

#include "host/mac/sdk.h"

namespace velto {

// (reply, error): one of them, or neither for undefined.
using ReplyBlock = void (^)(id reply, NSString* error);

class PageReply {
 public:
  explicit PageReply(ReplyBlock block) : block_(block) {}
  ~PageReply();
  PageReply(const PageReply&) = delete;
  PageReply& operator=(const PageReply&) = delete;

  // `json` is one JSON text ("null", "{...}", "\"text\"").
  void resolve(const std::string& json);
  void reject(const std::string& text);

 private:
  ReplyBlock block_;
};

}  // namespace velto
