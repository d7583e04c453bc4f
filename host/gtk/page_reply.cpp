#include "host/gtk/page_reply.h"

namespace velto {

PageReply::PageReply(WebKitScriptMessageReply* reply, JSCContext* context)
    : reply_(webkit_script_message_reply_ref(reply)), context_(JSC_CONTEXT(g_object_ref(context))) {}

PageReply::~PageReply() {
  if (reply_) webkit_script_message_reply_unref(reply_);
  g_object_unref(context_);
}

void PageReply::resolve(const std::string& json) {
  if (!reply_) return;
  JSCValue* value = jsc_value_new_string(context_, json.c_str());
  webkit_script_message_reply_return_value(reply_, value);
  g_object_unref(value);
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
