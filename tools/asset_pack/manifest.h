#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace brv {

// One file to pack: its key in the store and where it lies on disk.
struct ManifestEntry {
  std::string key;
  std::filesystem::path file;
};

// Reads the manifest that brv_add_asset_store writes: one "<key>\t<file>" line per file.
// Throws std::runtime_error for a line that is not of that form or a key that does not start
// with exactly one "/".
std::vector<ManifestEntry> read_manifest(const std::filesystem::path& manifest);

}  // namespace brv
