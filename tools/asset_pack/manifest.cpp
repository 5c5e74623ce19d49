/*
 * Reads tab-separated lines into key and path pairs, stopping with an exception at the first
 * malformed line.
 */
#include "manifest.h"

#include <fstream>
#include <stdexcept>

namespace brv {

std::vector<ManifestEntry> read_manifest(const std::filesystem::path& manifest) {
  std::ifstream in{manifest, std::ios::binary};
  if (!in) throw std::runtime_error("cannot read the manifest " + manifest.string());
  std::vector<ManifestEntry> entries;
  std::string line;
  while (std::getline(in, line)) {
    // Splits at the first tab, so later tabs belong to the path; an empty line has none and is an
    // error.
    const std::size_t tab = line.find('\t');
    if (tab == std::string::npos) throw std::runtime_error("manifest line without a tab: " + line);
    std::string key = line.substr(0, tab);
    // An empty key fails too, while "/" alone passes.
    if (!key.starts_with('/') || key.starts_with("//"))
      throw std::runtime_error("key \"" + key + "\" does not start with exactly one \"/\"");
    entries.push_back({std::move(key), std::filesystem::path{line.substr(tab + 1)}});
  }
  return entries;
}

}  // namespace brv
