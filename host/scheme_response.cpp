/*
 * Copies an answer's type and body length into owned strings and adds two fixed headers, whatever
 * the answer's status.
 */
#include "host/scheme_response.h"

#include "host/page_policy.h"

namespace velto {

HeaderList scheme_response_headers(const AssetResponse& response) {
  return {
      {"Content-Type", std::string(response.mime_type)},
      {"Content-Length", std::to_string(response.body.size())},
      {"Content-Security-Policy", std::string(kContentSecurityPolicy)},
      {"X-Content-Type-Options", "nosniff"},
  };
}

}  // namespace velto
