/*
 * Decides from a manifest's JSON text whether it offers an update for a platform. read_manifest
 * checks the size and the JSON, copies the general fields and compares versions; only a newer
 * version leads on to the platform's entry with its address and signature. Versions are ordered by
 * semantic versioning: parse_semver splits the text into parts and compare ranks them. Three
 * outcomes stay apart: an offer, an empty optional when there is nothing to install, and an error
 * when the manifest cannot be used.
 */
#include "host/updater/manifest.h"

#include <vector>

#include <nlohmann/json.hpp>

namespace velto::updater {
namespace {

// Numbers stay text, so none can overflow. parse_semver lets none through with a leading zero, and
// the comparison by length depends on that.
struct SemVer {
  std::string major, minor, patch;  // digits of any length
  std::vector<std::string> pre;  // empty: a release
};

bool is_numeric(std::string_view s) {
  return !s.empty() && s.find_first_not_of("0123456789") == std::string_view::npos;
}

bool is_identifier(std::string_view s) {
  return !s.empty() &&
         s.find_first_not_of("0123456789abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ-") ==
             std::string_view::npos;
}

// Empty parts are kept: "1..2" gives "1", "" and "2", and an empty text gives one empty part, so
// the callers' checks refuse stray dots. The parts point into `s` and must not outlive its text.
std::vector<std::string_view> split(std::string_view s, char sep) {
  std::vector<std::string_view> parts;
  size_t start = 0;
  for (;;) {
    const size_t at = s.find(sep, start);
    parts.push_back(s.substr(start, at == std::string_view::npos ? std::string_view::npos : at - start));
    if (at == std::string_view::npos) return parts;
    start = at + 1;
  }
}

// Numbers have no leading zero, as semantic versions require.
std::optional<std::string> number(std::string_view s) {
  if (!is_numeric(s) || (s.size() > 1 && s[0] == '0')) return std::nullopt;
  return std::string(s);
}

std::optional<SemVer> parse_semver(std::string_view text) {
  // Cut off first because metadata may hold a dash: in "1.0.0+a-b" it would otherwise look like
  // the start of a pre-release.
  if (const size_t plus = text.find('+'); plus != std::string_view::npos) {
    for (auto part : split(text.substr(plus + 1), '.'))
      if (!is_identifier(part)) return std::nullopt;
    text = text.substr(0, plus);  // build metadata does not count
  }
  std::string_view core = text;
  SemVer v;
  // Only the first dash separates. "1.0.0-rc-1.2" has the core "1.0.0" and the identifiers "rc-1"
  // and "2".
  if (const size_t dash = text.find('-'); dash != std::string_view::npos) {
    core = text.substr(0, dash);
    for (auto part : split(text.substr(dash + 1), '.')) {
      // A leading zero is refused only in identifiers made of digits alone: "01" fails, while "0"
      // and "0a1" pass.
      if (!is_identifier(part) || (is_numeric(part) && part.size() > 1 && part[0] == '0')) return std::nullopt;
      v.pre.emplace_back(part);
    }
  }
  const auto numbers = split(core, '.');
  if (numbers.size() != 3) return std::nullopt;
  const auto major = number(numbers[0]), minor = number(numbers[1]), patch = number(numbers[2]);
  if (!major || !minor || !patch) return std::nullopt;
  v.major = *major, v.minor = *minor, v.patch = *patch;
  return v;
}

int compare_identifiers(const std::string& a, const std::string& b) {
  const bool a_num = is_numeric(a), b_num = is_numeric(b);
  if (a_num && b_num) {
    // The longer number is the larger one: "10" beats "9", although as text it would sort first.
    if (a.size() != b.size()) return a.size() < b.size() ? -1 : 1;  // no leading zeros, any length
    return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
  }
  if (a_num != b_num) return a_num ? -1 : 1;  // numeric identifiers rank lower
  // Byte order, so capitals come first and "Beta" ranks below "alpha".
  return a.compare(b) < 0 ? -1 : a == b ? 0 : 1;
}

int compare(const SemVer& a, const SemVer& b) {
  if (int c = compare_identifiers(a.major, b.major)) return c;
  if (int c = compare_identifiers(a.minor, b.minor)) return c;
  if (int c = compare_identifiers(a.patch, b.patch)) return c;
  // A release ranks above its own pre-releases: 1.0.0 is newer than 1.0.0-rc.1.
  if (a.pre.empty() || b.pre.empty()) return a.pre.empty() == b.pre.empty() ? 0 : a.pre.empty() ? 1 : -1;
  for (size_t i = 0; i < a.pre.size() && i < b.pre.size(); ++i)
    if (int c = compare_identifiers(a.pre[i], b.pre[i])) return c;
  // When all shared identifiers are equal, the longer list wins: 1.0.0-rc is older than
  // 1.0.0-rc.1.
  return a.pre.size() == b.pre.size() ? 0 : a.pre.size() < b.pre.size() ? -1 : 1;
}

// A missing key and a null are treated alike: an error if required, empty text if not. A value of
// another type is an error even for an optional key.
Result<std::string> text_field(const nlohmann::json& object, const char* key, bool required) {
  const auto it = object.find(key);
  if (it == object.end() || it->is_null()) {
    if (required) return fail(std::string("updater: the manifest has no ") + key);
    return std::string();
  }
  if (!it->is_string()) return fail(std::string("updater: the manifest's ") + key + " is not text");
  return it->get<std::string>();
}

}  // namespace

// Settled when the program is compiled, so it names the platform of the build.
std::string_view running_platform() {
#if defined(__linux__) && defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__linux__) && defined(__aarch64__)
  return "linux-aarch64";
#elif defined(__APPLE__) && defined(__aarch64__)
  return "darwin-aarch64";
#elif defined(__APPLE__) && defined(__x86_64__)
  return "darwin-x86_64";
#else
  return "unknown";
#endif
}

// Negative, zero or positive as `a` is older than, equal to or newer than `b`. Versions that
// differ only in build metadata, such as 1.0.0+x and 1.0.0+y, are equal.
Result<int> compare_versions(std::string_view a, std::string_view b) {
  const auto va = parse_semver(a), vb = parse_semver(b);
  if (!va) return fail("updater: \"" + std::string(a) + "\" is not a semantic version");
  if (!vb) return fail("updater: \"" + std::string(b) + "\" is not a semantic version");
  return compare(*va, *vb);
}

Result<std::optional<UpdateOffer>> read_manifest(std::string_view text, std::string_view platform,
                                                 std::string_view current_version) {
  // Checked before parsing, so an oversized text costs no parsing work.
  if (text.size() > kMaxManifestBytes) return fail("updater: the manifest is larger than 1 MiB");
  // With exceptions off, a syntax error gives a discarded value instead of a throw.
  const auto json = nlohmann::json::parse(text, nullptr, /*allow_exceptions=*/false);
  if (json.is_discarded() || !json.is_object()) return fail("updater: the manifest is not valid JSON");

  UpdateOffer offer;
  // The tuples hold pointers into `offer`, so the loop fills it in place; the first bad field ends
  // the reading.
  for (auto [key, field, required] : {std::tuple{"version", &offer.version, true},
                                      std::tuple{"notes", &offer.notes, false},
                                      std::tuple{"pub_date", &offer.pub_date, false}}) {
    auto value = text_field(json, key, required);
    if (!value) return fail(value.error());
    *field = std::move(*value);
  }
  auto order = compare_versions(offer.version, current_version);
  if (!order) return fail(order.error());
  // The same or an older version is no error. The platforms are not looked at in that case, so
  // mistakes there go unreported.
  if (*order <= 0) return std::optional<UpdateOffer>();

  const auto platforms = json.find("platforms");
  if (platforms == json.end() || !platforms->is_object()) return fail("updater: the manifest has no platforms");
  const auto entry = platforms->find(std::string(platform));
  // A newer version without an entry for this platform also counts as nothing to install.
  if (entry == platforms->end()) return std::optional<UpdateOffer>();
  if (!entry->is_object()) return fail("updater: the manifest's platform entry is not an object");
  // Both must be present as text. The signature is only passed on here, not verified.
  for (auto [key, field] : {std::pair{"url", &offer.url}, std::pair{"signature", &offer.signature}}) {
    auto value = text_field(*entry, key, true);
    if (!value) return fail(value.error());
    *field = std::move(*value);
  }
  // Refused before any download can start; an empty address fails here too.
  if (!offer.url.starts_with("https://")) return fail("updater: the package address is not https");
  return std::optional<UpdateOffer>(std::move(offer));
}

}  // namespace velto::updater
