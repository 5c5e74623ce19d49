#pragma once

#include <cstdint>
#include <span>
#include <vector>

#include "core/asset_store.h"
#include "manifest.h"

namespace brv {

// Reads every file and encodes it as the store keeps it (a brotli stream, or the bytes as they
// are), several files at a time. Throws std::runtime_error when a file cannot be read or
// compressed.
std::vector<std::vector<std::uint8_t>> encode_files(std::span<const ManifestEntry> files,
                                                    AssetEncoding encoding);

}  // namespace brv
