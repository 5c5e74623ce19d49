#pragma once

#include <cstdint>
#include <span>
#include <string_view>

namespace brv {

// The content type under which a file of the asset store is served: from the content's signature
// where it has one we recognise (PNG, WOFF2), otherwise, and always for ".svg" paths, from the
// extension after the last "." of the path. Unknown extensions are served as "text/html".
std::string_view content_type_of(std::string_view path, std::span<const std::uint8_t> body);

}  // namespace brv
