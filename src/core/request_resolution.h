#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_store.h"

namespace brv {

struct AssetResponse {
  std::vector<std::uint8_t> body;
  std::string content_type;
};

// The store path that a request address names ("/tonal-analysis.js?v=1a2b" → "tonal-analysis.js"):
// query and fragment dropped, one trailing "/" removed, percent-decoded as UTF-8 with invalid
// sequences replaced by U+FFFD, the leading "/" dropped; the root becomes "index.html".
std::string asset_path_of(std::string_view address);

// Answers a request of the window's web view for the page's own address: the first of the path,
// the path + ".html", the path + "/index.html" and "index.html" that the store holds, served
// unchanged. Nothing when the store holds none of them.
std::optional<AssetResponse> resolve_asset_request(const AssetStore& store,
                                                   std::string_view address);

}  // namespace brv
