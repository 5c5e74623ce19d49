#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <span>
#include <string_view>
#include <vector>

#include "core/asset_hash.h"

namespace brv {

// One file of the store: its key ("/index.html", "/vendor/fflate.js") and where its stream lies
// in the store's blob.
struct AssetEntry {
  std::string_view key;
  std::size_t offset;
  std::size_t size;
};

// How the streams are stored: brotli streams for the program, plain bytes for the benchmark
// variant that serves the same files without decompression.
enum class AssetEncoding { brotli, raw };

// The front end compiled into the executable: a read-only table of files with a perfect-hash
// index (see asset_hash.h). The store refers to its tables and blob without owning them; the
// generated stores point at static data. Immutable, so any number of threads may read it.
class AssetStore {
 public:
  // entries[i] is the entry at position i of the index; pairs holds one pair per bucket.
  // Throws std::invalid_argument when the tables do not fit together.
  AssetStore(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
             std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob,
             AssetEncoding encoding);

  // A fresh copy of the file's bytes, owned by the caller; nothing for an unknown key or a
  // stream that does not decompress.
  std::optional<std::vector<std::uint8_t>> get(std::string_view key) const;

  // The keys in table order.
  std::vector<std::string_view> keys() const;
  std::size_t size() const { return entries_.size(); }

 private:
  std::uint64_t hash_key_;
  std::span<const DisplacementPair> pairs_;
  std::span<const AssetEntry> entries_;
  std::span<const std::uint8_t> blob_;
  AssetEncoding encoding_;
};

// The store of the program's front end, defined by the store that the build generates from the
// front-end folder.
const AssetStore& embedded_asset_store();

}  // namespace brv
