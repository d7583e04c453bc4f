#include "host/mac/page_reply.h"

namespace velto {

PageReply::~PageReply() {
  if (block_) block_(nil, nil);
}

// The reply crosses as the object the JSON text stands for: WebKit turns
// NSDictionary, NSArray, NSString, NSNumber and NSNull into the page's values.
void PageReply::resolve(const std::string& json) {
  if (!block_) return;
  NSString* text = [[NSString alloc] initWithBytes:json.data() length:json.size() encoding:NSUTF8StringEncoding];
  ReplyBlock block = block_;
  block_ = nil;
  if (text) block(text, nil);
  else block(nil, @"bridge: the host's reply is not UTF-8");
}

void PageReply::reject(const std::string& text) {
  if (!block_) return;
  ReplyBlock block = block_;
  block_ = nil;
  NSString* message = [[NSString alloc] initWithBytes:text.data() length:text.size() encoding:NSUTF8StringEncoding];
  block(nil, message ?: @"error");
}

}  // namespace velto
