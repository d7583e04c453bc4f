#include "host/gtk/page_reply.h"

namespace velto {
namespace {

// The engine keeps a reply's string in the context it was made in until that
// context has been idle for seconds: for the message's own context, ten
// seconds after every reply (a 16 MB document held two 16 MB strings here
// that long). A large reply is made in a context of its own instead, dropped
// with its string as soon as the reply is sent.
constexpr size_t kOwnContextReply = 256 * 1024;

}  // namespace

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
  if (reply_) webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void PageReply::resolve(const std::string& json) {
  if (!reply_) return;
  JSCContext* context = json.size() >= kOwnContextReply ? jsc_context_new() : JSC_CONTEXT(g_object_ref(context_));
  JSCValue* value = jsc_value_new_string(context, json.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
  g_object_unref(context);
  webkit_script_message_reply_unref(reply_);
  reply_ = nullptr;
}

void PageReply::reject(const std::string& text) {
  if (!reply_) return;
  webkit_script_message_reply_return_error_message(reply_, text.c_str());
  webkit_script_message_reply_unref(reply_);
  reply_ = nullptr;
}

}  // namespace velto
