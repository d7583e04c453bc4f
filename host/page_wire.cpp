#include "host/page_wire.h"

namespace velto {

nlohmann::json parse_page_call_text(std::string_view text) {
  nlohmann::json call = nlohmann::json::parse(text, nullptr, false);
  if (call.is_discarded()) return nullptr;
  return call;
}

std::string page_event_script(std::string_view name) {
  const std::string quoted = nlohmann::json(std::string(name)).dump(-1, ' ', false,
                                                                     nlohmann::json::error_handler_t::replace);
  return "window.__veltoHostEvent && window.__veltoHostEvent(" + quoted + ", null)";
}

}  // namespace velto
