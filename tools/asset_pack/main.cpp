// brv_asset_pack: packs the files of a manifest into an asset store. Writes <name>.bin (the
// streams, in index order), <name>.S (which embeds the .bin in .rodata) and <name>.cpp (the
// index and the entry table, and the accessor function that returns the store).
//
//   brv_asset_pack --manifest <file> --out-dir <dir> --name <C identifier>
//                  --accessor <function name> [--uncompressed]

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <iostream>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_encoding.h"
#include "asset_index_builder.h"
#include "manifest.h"
#include "store_sources.h"

namespace {

struct Options {
  std::filesystem::path manifest;
  std::filesystem::path out_dir;
  std::string name;
  std::string accessor;
  brv::AssetEncoding encoding = brv::AssetEncoding::brotli;
};

Options parse_options(int argc, char** argv) {
  std::map<std::string, std::string> values;
  Options options;
  for (int i = 1; i < argc; ++i) {
    const std::string argument = argv[i];
    if (argument == "--uncompressed") {
      options.encoding = brv::AssetEncoding::raw;
    } else if (i + 1 < argc && (argument == "--manifest" || argument == "--out-dir" ||
                                argument == "--name" || argument == "--accessor")) {
      values[argument] = argv[++i];
    } else {
      throw std::runtime_error("unknown argument " + argument);
    }
  }
  for (const char* required : {"--manifest", "--out-dir", "--name", "--accessor"}) {
    if (!values.contains(required)) throw std::runtime_error(std::string{"missing "} + required);
  }
  options.manifest = values["--manifest"];
  options.out_dir = values["--out-dir"];
  options.name = values["--name"];
  options.accessor = values["--accessor"];
  return options;
}

// Written beside the target and renamed over it, so that a failed run leaves no output that
// the build would take as up to date.
void write_file(const std::filesystem::path& path, std::string_view content) {
  const std::filesystem::path partial = path.string() + ".partial";
  {
    std::ofstream out{partial, std::ios::binary | std::ios::trunc};
    out.write(content.data(), static_cast<std::streamsize>(content.size()));
    if (!out.flush()) throw std::runtime_error("cannot write " + partial.string());
  }
  std::filesystem::rename(partial, path);
}

void pack(const Options& options) {
  const std::vector<brv::ManifestEntry> files = brv::read_manifest(options.manifest);
  std::vector<std::string> keys;
  for (const brv::ManifestEntry& file : files) keys.push_back(file.key);
  brv::AssetIndex index = brv::build_asset_index(keys, brv::candidate_hash_keys());
  const std::vector<std::vector<std::uint8_t>> streams = brv::encode_files(files, options.encoding);

  brv::StoreLayout layout{std::move(index), {}, options.encoding};
  std::string blob;
  for (const std::size_t key : layout.index.key_at) {
    layout.entries.push_back({keys[key], blob.size(), streams[key].size()});
    blob.append(streams[key].begin(), streams[key].end());
  }

  const std::filesystem::path blob_path = std::filesystem::absolute(options.out_dir / (options.name + ".bin"));
  const std::string symbol = "brv_asset_blob_" + options.name;
  write_file(blob_path, blob);
  write_file(options.out_dir / (options.name + ".S"), brv::blob_assembly(blob_path, symbol));
  write_file(options.out_dir / (options.name + ".cpp"), brv::store_source(layout, options.accessor, symbol));
}

}  // namespace

int main(int argc, char** argv) {
  try {
    pack(parse_options(argc, argv));
    return 0;
  } catch (const std::exception& error) {
    std::cerr << "brv_asset_pack: " << error.what() << "\n";
    return 1;
  }
}
