/*
 * Decodes minisign public keys and signatures, then checks a trusted comment and a package file
 * against them. Both parsers undo Base64 twice: once for the whole text, then for single lines,
 * whose bytes are cut at fixed offsets into the structs. Parsing judges shape alone, so a parsed
 * signature proves nothing until a verify function succeeds. Verifying a file starts with the
 * trusted comment and reads the package only once that holds.
 */
#include "host/updater/minisign.h"

#include <algorithm>
#include <cstring>
#include <fstream>
#include <vector>

#include <sodium.h>

namespace velto::updater {
namespace {

constexpr std::string_view kTrustedPrefix = "trusted comment: ";
constexpr std::string_view kUntrustedPrefix = "untrusted comment: ";

void init_sodium() {
  // A function-local static is initialised once, even when several threads arrive together.
  static const int ready = sodium_init();
  (void)ready;  // 1 after the first call is fine too; -1 leaves every check failing below
}

// Decodes standard Base64; line breaks and spaces are skipped.
Result<std::vector<uint8_t>> decode_base64(std::string_view text, const char* what) {
  init_sodium();
  while (!text.empty() && std::strchr(" \r\n", text.back())) text.remove_suffix(1);
  // Four characters give three bytes, and the extra three cover an incomplete last group: 10
  // characters reserve 2 * 3 + 3 = 9 bytes.
  std::vector<uint8_t> out(text.size() / 4 * 3 + 3);
  size_t length = 0;
  const char* end = nullptr;
  // Given an end pointer, libsodium reports where it stopped instead of failing on trailing
  // characters, so the end must be compared as well.
  if (sodium_base642bin(out.data(), out.size(), text.data(), text.size(), " \r\n", &length, &end,
                        sodium_base64_VARIANT_ORIGINAL) != 0 ||
      end != text.data() + text.size())
    return fail(std::string("updater: ") + what + " is not valid Base64");
  out.resize(length);
  return out;
}

// The lines of a small text file; "\r\n" ends a line too.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line: "a\nb\n" gives two. Blank lines in between are kept, so
  // the parsers can rely on fixed line positions.
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string_view::npos) end = text.size();
    std::string_view line = text.substr(start, end - start);
    if (!line.empty() && line.back() == '\r') line.remove_suffix(1);
    lines.emplace_back(line);
    start = end + 1;
  }
  return lines;
}

}  // namespace

Result<MinisignPublicKey> parse_public_key(std::string_view base64_file) {
  auto file = decode_base64(base64_file, "the public key");
  if (!file) return fail(file.error());
  const auto lines = split_lines(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  // The count is tested first, which makes reading lines[0] here and lines[1] below valid.
  if (lines.size() < 2 || !lines[0].starts_with(kUntrustedPrefix))
    return fail("updater: the public key is not a minisign public key");
  auto raw = decode_base64(lines[1], "the public key line");
  if (!raw) return fail(raw.error());
  // 42 bytes: two letters, the 8-byte key id and the 32-byte key, hence the offsets 2 and 10
  // below.
  if (raw->size() != 2 + 8 + 32 || (*raw)[0] != 'E' || (*raw)[1] != 'd')
    return fail("updater: the public key is not an Ed25519 minisign key");
  MinisignPublicKey key;
  std::copy_n(raw->begin() + 2, 8, key.key_id.begin());
  std::copy_n(raw->begin() + 10, 32, key.key.begin());
  return key;
}

Result<MinisignSignature> parse_signature(std::string_view base64_file) {
  auto file = decode_base64(base64_file, "the signature");
  if (!file) return fail(file.error());
  const auto lines = split_lines(std::string_view(reinterpret_cast<const char*>(file->data()), file->size()));
  if (lines.size() < 4 || !lines[0].starts_with(kUntrustedPrefix) || !lines[2].starts_with(kTrustedPrefix))
    return fail("updater: the signature is not a minisign signature");
  auto raw = decode_base64(lines[1], "the signature line");
  if (!raw) return fail(raw.error());
  auto global = decode_base64(lines[3], "the global signature");
  if (!global) return fail(global.error());
  if (raw->size() != 2 + 8 + 64 || global->size() != 64)
    return fail("updater: the signature is not a minisign signature");
  MinisignSignature sig;
  // The algorithm is stored without being judged, so a legacy signature parses and is refused
  // later by verify_trusted_comment.
  sig.algorithm.assign(raw->begin(), raw->begin() + 2);
  std::copy_n(raw->begin() + 2, 8, sig.key_id.begin());
  std::copy_n(raw->begin() + 10, 64, sig.signature.begin());
  // The global signature covers the comment without its prefix, so the prefix must go before
  // verification.
  sig.trusted_comment = lines[2].substr(kTrustedPrefix.size());
  std::copy_n(global->begin(), 64, sig.global_signature.begin());
  return sig;
}

Status verify_trusted_comment(const MinisignSignature& signature, const MinisignPublicKey& key) {
  // Calls the library directly because the result matters here: negative is a failure, while 1
  // means it was already started.
  if (sodium_init() < 0) return fail("updater: the signature library cannot start");
  // The legacy form signs the whole file in memory; only the prehashed one is taken.
  if (signature.algorithm != "ED") return fail("updater: the signature algorithm is not accepted");
  // The id is only a label that gives a clearer error; the signature check below is what proves
  // the key.
  if (signature.key_id != key.key_id) return fail("updater: the package is signed with another key");
  // The global signature binds the trusted comment to this signature.
  std::vector<uint8_t> signed_comment(signature.signature.begin(), signature.signature.end());
  // The order is part of what was signed: 64 signature bytes, then the comment, so an 11-character
  // comment makes a 75-byte message.
  signed_comment.insert(signed_comment.end(), signature.trusted_comment.begin(), signature.trusted_comment.end());
  if (crypto_sign_verify_detached(signature.global_signature.data(), signed_comment.data(), signed_comment.size(),
                                  key.key.data()) != 0)
    return fail("updater: the trusted comment signature is not valid");
  return {};
}

Status verify_file(const std::filesystem::path& file, const MinisignSignature& signature,
                   const MinisignPublicKey& key) {
  if (Status comment = verify_trusted_comment(signature, key); !comment) return comment;

  std::ifstream in(file, std::ios::binary);
  if (!in) return fail("updater: cannot read the package");
  crypto_generichash_state state;
  // No key is used, and the 64-byte length set here must match the one passed to the final call.
  crypto_generichash_init(&state, nullptr, 0, crypto_generichash_BYTES_MAX);
  std::vector<char> buffer(1 << 16);
  while (in) {
    in.read(buffer.data(), static_cast<std::streamsize>(buffer.size()));
    // The last read usually falls short and sets the fail state, yet its bytes still count: 100000
    // bytes arrive as 65536 and then 34464.
    const auto got = in.gcount();
    if (got > 0) crypto_generichash_update(&state, reinterpret_cast<const uint8_t*>(buffer.data()), size_t(got));
  }
  // Reaching the end also sets the fail bit, so only the bad bit tells a read error from a normal
  // finish.
  if (in.bad()) return fail("updater: cannot read the package");
  std::array<uint8_t, crypto_generichash_BYTES_MAX> digest{};
  crypto_generichash_final(&state, digest.data(), digest.size());

  if (crypto_sign_verify_detached(signature.signature.data(), digest.data(), digest.size(), key.key.data()) != 0)
    return fail("updater: the package signature is not valid");
  return {};
}

}  // namespace velto::updater
