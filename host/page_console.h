// The page's failure lines on the host's standard error: the page logs them
// with console.error and the "[lumen-strip]" tag, where no one would see
// them, so a user script hands every console.error to the host and the host
// prints the tagged ones as the console shows them.
#pragma once

#include <optional>
#include <span>
#include <string>
#include <string_view>

namespace velto {

// The message handler the script posts to.
inline constexpr std::string_view kConsoleHandlerName = "veltoConsole";

// Run in the page before its own scripts: console.error still writes to the
// console, and also posts its arguments, each as its text, to the handler.
inline constexpr std::string_view kConsoleForwardScript = R"JS((() => {
  const handler = window.webkit && window.webkit.messageHandlers && window.webkit.messageHandlers.veltoConsole;
  if (!handler) return;
  const error = console.error.bind(console);
  console.error = (...parts) => {
    error(...parts);
    try {
      handler.postMessage(parts.map((part) => String(part)));
    } catch (_) {
      // A failure to forward is no reason to fail the page.
    }
  };
})();)JS";

inline constexpr std::string_view kPageLogTag = "[lumen-strip]";

// The line to print for one console.error call, given the text of each of
// its arguments: the arguments joined by spaces, as the console shows them,
// when the call carries the page's tag; nothing for any other call.
std::optional<std::string> forwarded_console_line(std::span<const std::string> parts);

}  // namespace velto
