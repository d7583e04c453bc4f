// Decoding a command's named JSON arguments before the command runs, so a
// command only ever sees values of the types it declares.
#pragma once

#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <variant>
#include <vector>

#include <nlohmann/json.hpp>

#include "base/result.h"

namespace velto {

enum class ArgType {
  text,           // a JSON string
  index,          // a JSON integer from 0 to 2^64-1
  optional_text,  // a JSON string, or missing or null for none
};

struct ArgSpec {
  std::string_view key;  // lower camel case, as the page sends it
  ArgType type;
};

using ArgValue = std::variant<std::string, uint64_t, std::optional<std::string>>;

// The argument error of the bridge, for commands and shell services alike.
Error invalid_arg(std::string_view key, std::string_view command, std::string_view reason);

// Decodes `args` (a JSON object, or null for none) against `specs`, in order.
// Every listed key is required but an `optional_text` one; keys not listed
// are ignored. The first key
// that is missing, null or of the wrong type fails the whole call with an
// error naming the key and the command.
Result<std::vector<ArgValue>> decode_args(std::string_view command, std::span<const ArgSpec> specs,
                                          const nlohmann::json& args);

}  // namespace velto
