#include "host/command_args.h"

namespace velto {

Error invalid_arg(std::string_view key, std::string_view command, std::string_view reason) {
  std::string text = "invalid args '";
  text.append(key).append("' for command '").append(command).append("': ").append(reason);
  return fail(std::move(text));
}

namespace {

// Only JSON integers count: a fraction, a negative number, or a number too
// large for 64 bits (which the reader stores as floating point) is refused.
Result<ArgValue> decode_one(std::string_view command, const ArgSpec& arg, const nlohmann::json& value) {
  switch (arg.type) {
    case ArgType::text:
      if (value.is_string()) return ArgValue{value.get<std::string>()};
      return invalid_arg(arg.key, command, "expected a string");
    case ArgType::index:
      // Parsed text stores non-negative integers as unsigned; a json built in
      // C++ from an int is signed.
      if (value.is_number_unsigned()) return ArgValue{value.get<uint64_t>()};
      if (value.is_number_integer() && value.get<int64_t>() >= 0) return ArgValue{static_cast<uint64_t>(value.get<int64_t>())};
      return invalid_arg(arg.key, command, "expected a non-negative integer");
    case ArgType::optional_text:
      if (value.is_null()) return ArgValue{std::optional<std::string>()};
      if (value.is_string()) return ArgValue{std::optional<std::string>(value.get<std::string>())};
      return invalid_arg(arg.key, command, "expected a string");
  }
  return invalid_arg(arg.key, command, "unknown argument type");
}

}  // namespace

Result<std::vector<ArgValue>> decode_args(std::string_view command, std::span<const ArgSpec> specs,
                                          const nlohmann::json& args) {
  if (!args.is_null() && !args.is_object()) {
    std::string text = "invalid args for command '";
    text.append(command).append("': expected a JSON object");
    return fail(std::move(text));
  }
  std::vector<ArgValue> values;
  values.reserve(specs.size());
  for (const ArgSpec& arg : specs) {
    const auto it = args.is_object() ? args.find(arg.key) : args.end();
    if (!args.is_object() || it == args.end()) {
      if (arg.type == ArgType::optional_text) {
        values.emplace_back(std::optional<std::string>());
        continue;
      }
      return invalid_arg(arg.key, command, "missing required key");
    }
    Result<ArgValue> value = decode_one(command, arg, *it);
    if (!value) return Error{value.error()};
    values.push_back(std::move(*value));
  }
  return values;
}

}  // namespace velto
