// Minisign signatures, checked with libsodium: the public key and the
// signature file arrive as the Base64 of their whole text.
#pragma once

#include <array>
#include <cstdint>
#include <filesystem>
#include <string>
#include <string_view>

#include "base/result.h"

namespace velto::updater {

using KeyId = std::array<uint8_t, 8>;

struct MinisignPublicKey {
  KeyId key_id{};
  std::array<uint8_t, 32> key{};
};

struct MinisignSignature {
  std::string algorithm;  // "ED" (prehashed) or "Ed" (legacy)
  KeyId key_id{};
  std::array<uint8_t, 64> signature{};
  std::string trusted_comment;  // without the "trusted comment: " prefix
  std::array<uint8_t, 64> global_signature{};
};

// `base64_file` is the Base64 of a public-key file: a comment line and the key line.
Result<MinisignPublicKey> parse_public_key(std::string_view base64_file);

// `base64_file` is the Base64 of a ".minisig" file (four lines).
Result<MinisignSignature> parse_signature(std::string_view base64_file);

// Checks that `signature` is of the accepted form, made by `key`, and that its
// trusted comment carries a valid global signature. Needs no file: the comment
// can be judged before the package is fetched.
Status verify_trusted_comment(const MinisignSignature& signature, const MinisignPublicKey& key);

// Checks `file` against `signature` made by `key`. Only the prehashed form
// (BLAKE2b-512 of the file, algorithm "ED") is accepted, and the trusted
// comment must carry a valid global signature.
Status verify_file(const std::filesystem::path& file, const MinisignSignature& signature,
                   const MinisignPublicKey& key);

}  // namespace velto::updater
