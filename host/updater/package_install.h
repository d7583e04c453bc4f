// Installing a verified update package over the running installation.
#pragma once

#include <filesystem>

#include "base/result.h"

namespace velto::updater {

// Unpacks the ".tar.gz" `archive` (entries relative to the prefix: "bin/velto",
// "share/velto/...") over `prefix`. Every entry is checked before anything is
// written: absolute paths, "..", entries with no name of their own, links that
// leave their folder, and writes through any link that leads outside the
// prefix are refused. Files are staged beside their targets and renamed into
// place only when all of them were written; each replaced file is kept until
// the last rename succeeded and put back on any failure, so a failure leaves
// the installation as it was.
Status install_package(const std::filesystem::path& archive, const std::filesystem::path& prefix);

}  // namespace velto::updater
