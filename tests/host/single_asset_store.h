#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "core/asset_store.h"

// A store of one file built by hand: with a single bucket and a single entry, every key lands
// on position 0, so any stream can be stored under any key.
class SingleAssetStore {
 public:
  SingleAssetStore(std::string key, std::vector<std::uint8_t> stream, brv::AssetEncoding encoding)
      : key_{std::move(key)},
        blob_{std::move(stream)},
        entries_{{{key_, 0, blob_.size()}}},
        store_{0, pairs_, entries_, blob_, encoding} {}
  SingleAssetStore(const SingleAssetStore&) = delete;
  SingleAssetStore& operator=(const SingleAssetStore&) = delete;

  const brv::AssetStore& store() const { return store_; }

 private:
  std::string key_;
  std::vector<std::uint8_t> blob_;
  std::array<brv::DisplacementPair, 1> pairs_{};
  std::array<brv::AssetEntry, 1> entries_;
  brv::AssetStore store_;
};
