#pragma once

#include <cstddef>
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "asset_index_builder.h"
#include "core/asset_store.h"

namespace brv {

// What the generated sources describe: the index, and for each position the key and the place
// of its stream in the blob.
struct StoreLayout {
  AssetIndex index;
  std::vector<AssetEntry> entries;  // keys point into the caller's strings
  AssetEncoding encoding;
};

// The C++ source that defines `const brv::AssetStore& brv::<accessor>()` over the blob that
// blob_assembly() places between <symbol> and <symbol>_end.
std::string store_source(const StoreLayout& layout, std::string_view accessor,
                         std::string_view symbol);

// The assembly source that embeds the blob file in .rodata.
std::string blob_assembly(const std::filesystem::path& blob, std::string_view symbol);

}  // namespace brv
