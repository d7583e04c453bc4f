// How calls, replies and events cross between the host and the page: the
// same for every backend, so the GTK and the macOS bridges send and read the
// same bytes, and frontend/src/host.ts is their one counterpart.
//
// Everything crosses as one string. Handed a structured value, the engine
// rebuilds it node by node in each process (13.5 s for a 100,000-task
// document, with the UI's main loop blocked for half of it); a string is
// copied once and the page parses it with JSON.parse (about 1 s in all).
//
//   call:  the page posts JSON.stringify({cmd, args})
//   reply: the command's compact JSON text, as a string, every character
//          past ASCII written as a \u escape; or an error text, which
//          rejects the call
//   event: a script calling window.__veltoHostEvent(name, null)
#pragma once

#include <string>
#include <string_view>

#include <nlohmann/json.hpp>

namespace velto {

// The call the page posted, parsed; discarded (a null json, which
// read_page_call refuses) when it is not JSON text.
nlohmann::json parse_page_call_text(std::string_view text);

// A reply's JSON text with every character past ASCII escaped (\uXXXX,
// surrogate pairs past U+FFFF): the same value, in a string the engine keeps
// at one byte a character instead of two in each process it passes
// through. Only JSON strings hold such characters, so the text stays JSON;
// a byte that is not UTF-8 becomes U+FFFD.
std::string ascii_json_text(std::string json);

// The script that delivers event `name` to the page. The name goes in as a
// JSON string, so no event name can become script.
std::string page_event_script(std::string_view name);

}  // namespace velto
