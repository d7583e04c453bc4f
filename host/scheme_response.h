// The HTTP headers of every answer on the page's URI scheme, the same on each
// platform: the type, the length, and the page's security policy (WebKit
// applies a policy it receives as a header on every platform).
#pragma once

#include <string>
#include <utility>
#include <vector>

#include "host/assets.h"

namespace velto {

using HeaderList = std::vector<std::pair<std::string, std::string>>;

// In this order: Content-Type, Content-Length, Content-Security-Policy,
// X-Content-Type-Options (nosniff: a script is run only as what we say it is).
HeaderList scheme_response_headers(const AssetResponse& response);

}  // namespace velto
