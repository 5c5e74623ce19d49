#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>
#include <vector>

#include "core/asset_hash.h"

namespace brv {

// The perfect-hash index over a set of keys (scheme in core/asset_hash.h).
struct AssetIndex {
  std::uint64_t hash_key;
  std::vector<DisplacementPair> pairs;
  std::vector<std::size_t> key_at;  // key_at[position] = index of the key placed there
};

// The hash keys that the packer tries, in order: a fixed sequence, so builds are reproducible.
std::vector<std::uint64_t> candidate_hash_keys();

// Builds the index with the first of hash_keys under which every bucket finds a displacement
// pair. Throws std::invalid_argument for a repeated key and std::runtime_error when no hash key
// works.
AssetIndex build_asset_index(std::span<const std::string> keys,
                             std::span<const std::uint64_t> hash_keys);

}  // namespace brv
