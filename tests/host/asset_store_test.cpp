/*
 * Checks the packed asset store and the builder of the index that gives each key its position.
 * Ready-made stores are compared with the folders they should hold, read from disk while the test
 * runs. Small stores built in the tests cover damaged brotli streams, repeated keys and colliding
 * hashes. KeyEchoStore makes each entry hold its own key, so a lookup that lands on the wrong
 * entry shows up as wrong bytes.
 */
#include "core/asset_store.h"

#include <brotli/encode.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <stdexcept>
#include <string>
#include <vector>

#include "asset_index_builder.h"
#include "single_asset_store.h"

namespace brv {
const AssetStore& fixture_asset_store();
const AssetStore& fixture_raw_asset_store();
}  // namespace brv

namespace {

namespace fs = std::filesystem;
using Bytes = std::vector<std::uint8_t>;

Bytes read_file(const fs::path& file) {
  std::ifstream in{file, std::ios::binary};
  return {std::istreambuf_iterator<char>{in}, std::istreambuf_iterator<char>{}};
}

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The files a store packed from "<folder>=<prefix>|..." must hold, by key.
std::map<std::string, fs::path> files_by_key(std::string_view roots) {
  std::map<std::string, fs::path> files;
  while (!roots.empty()) {
    const std::string_view root = roots.substr(0, roots.find('|'));
    // The last root has no '|' behind it, so size + 1 would pass the end; min stops at the end and
    // the loop finishes on an empty view.
    roots.remove_prefix(std::min(roots.size(), root.size() + 1));
    // Splitting at the last '=' lets a folder path contain one; a prefix cannot.
    const std::size_t separator = root.rfind('=');
    const fs::path folder{root.substr(0, separator)};
    const std::string prefix{root.substr(separator + 1)};
    // Prefix and relative path are joined with no slash added: for "web=/lib/" the file
    // web/js/a.js gets the key /lib/js/a.js. Where two roots give the same key, the later one
    // wins.
    for (const fs::directory_entry& entry : fs::recursive_directory_iterator{folder}) {
      if (entry.is_regular_file())
        files[prefix + fs::relative(entry.path(), folder).generic_string()] = entry.path();
    }
  }
  return files;
}

// store is a function, so the store is fetched when the test runs and not while the cases are
// being set up.
struct PackedStoreCase {
  const char* name;
  const brv::AssetStore& (*store)();
  const char* roots;
};

void PrintTo(const PackedStoreCase& store_case, std::ostream* out) { *out << store_case.name; }

class PackedAssetStore : public testing::TestWithParam<PackedStoreCase> {};

TEST_P(PackedAssetStore, HoldsExactlyTheFilesOfItsFoldersAndDecodesThemAfresh) {
  const brv::AssetStore& store = GetParam().store();
  const std::map<std::string, fs::path> files = files_by_key(GetParam().roots);

  std::vector<std::string> keys;
  for (const std::string_view key : store.keys()) keys.emplace_back(key);
  // The map iterates in key order, so sorting the store's keys makes the two lists comparable.
  // Missing, extra and repeated keys all show as a difference.
  std::sort(keys.begin(), keys.end());
  std::vector<std::string> expected_keys;
  for (const auto& [key, file] : files) expected_keys.push_back(key);
  EXPECT_EQ(keys, expected_keys);

  for (const auto& [key, file] : files) {
    const std::optional<Bytes> first = store.get(key);
    ASSERT_TRUE(first) << key;
    EXPECT_EQ(*first, read_file(file)) << key;
    // A second get must give the same bytes, so decoding may not use up or alter what the store
    // holds.
    EXPECT_EQ(store.get(key), first) << key;
  }
}

INSTANTIATE_TEST_SUITE_P(
    Stores, PackedAssetStore,
    testing::Values(PackedStoreCase{"Fixture", brv::fixture_asset_store, BRV_FIXTURE_STORE_ROOTS},
                    PackedStoreCase{"FixtureUncompressed", brv::fixture_raw_asset_store,
                                    BRV_FIXTURE_STORE_ROOTS},
                    PackedStoreCase{"Program", brv::embedded_asset_store, BRV_MAIN_STORE_ROOTS}),
    [](const testing::TestParamInfo<PackedStoreCase>& info) { return std::string{info.param.name}; });

// Lookup is by exact key: a missing, doubled or trailing slash, other letter case, a shortened
// name or a bare folder must not be mapped to a similar key.
TEST(AssetStore, AnswersNothingForKeysItDoesNotHold) {
  for (const char* key : {"", "/", "index.html", "//index.html", "/index.html/", "/INDEX.HTML",
                          "/index.htm", "/lib/", "/lib", "/__automation/"}) {
    EXPECT_FALSE(brv::fixture_asset_store().get(key)) << '"' << key << '"';
  }
}

Bytes brotli(const Bytes& bytes) {
  Bytes stream(BrotliEncoderMaxCompressedSize(bytes.size()));
  // size goes in as the buffer's capacity and comes back as the number of bytes written, which is
  // why the stream is cut to it afterwards.
  std::size_t size = stream.size();
  if (!BrotliEncoderCompress(5, BROTLI_DEFAULT_WINDOW, BROTLI_MODE_GENERIC, bytes.size(), bytes.data(),
                             &size, stream.data()))
    throw std::runtime_error("brotli could not compress the test payload");
  stream.resize(size);
  return stream;
}

TEST(AssetStore, AnswersNothingForADamagedStream) {
  // Large enough that decoding hands out its output in several pieces.
  std::string text;
  // The numbers run 0, 7919, 15838 and so on modulo 100003, so neighbouring lines differ. One MiB
  // takes about 96,000 lines, which keeps the product near 760 million, within an int.
  for (int line = 0; text.size() < (1 << 20); ++line) text += "line " + std::to_string(line * 7919 % 100003) + "\n";
  const Bytes payload = bytes_of(text);
  const Bytes stream = brotli(payload);

  // The intact stream has to decode first; otherwise the damaged ones could be refused for an
  // unrelated reason.
  EXPECT_EQ(SingleAssetStore("/file.js", stream, brv::AssetEncoding::brotli).store().get("/file.js"),
            payload);

  Bytes truncated{stream.begin(), stream.begin() + static_cast<std::ptrdiff_t>(stream.size() / 2)};
  Bytes trailing = stream;
  // The stream is already complete before this byte, so get must also notice input left over after
  // a full decode.
  trailing.push_back(0);
  const std::map<std::string, Bytes> damaged{
      {"truncated", truncated},
      {"followed by a stray byte", trailing},
      {"not brotli", bytes_of("this is not a brotli stream")},
      {"empty", {}},
  };
  for (const auto& [name, bytes] : damaged) {
    EXPECT_FALSE(SingleAssetStore("/file.js", bytes, brv::AssetEncoding::brotli).store().get("/file.js"))
        << name;
  }
}

// A raw store over an index from the packer's builder, in which every entry holds its own key.
class KeyEchoStore {
 public:
  // index_ is built from the member keys_, which is declared and so initialised first; the
  // parameter has been moved from by then.
  KeyEchoStore(std::vector<std::string> keys, std::span<const std::uint64_t> hash_keys)
      : keys_{std::move(keys)}, index_{brv::build_asset_index(keys_, hash_keys)} {
    // key_at names the key at each index position, and the entries follow that order. The blob's
    // size before an insert is the new entry's offset: "/a" followed by "/bc" gives offsets 0 and
    // 2, sizes 2 and 3.
    for (const std::size_t key : index_.key_at) {
      entries_.push_back({keys_[key], blob_.size(), keys_[key].size()});
      blob_.insert(blob_.end(), keys_[key].begin(), keys_[key].end());
    }
  }

  const brv::AssetIndex& index() const { return index_; }
  brv::AssetStore store() const {
    return {index_.hash_key, index_.pairs, entries_, blob_, brv::AssetEncoding::raw};
  }

 private:
  std::vector<std::string> keys_;
  brv::AssetIndex index_;
  std::vector<brv::AssetEntry> entries_;
  Bytes blob_;
};

// Numbers run from 0 to count - 1, so the name with the number count is the first one not held.
std::vector<std::string> synthetic_keys(std::size_t count) {
  std::vector<std::string> keys;
  for (std::size_t i = 0; i < count; ++i) keys.push_back("/assets/file-" + std::to_string(i) + ".js");
  return keys;
}

TEST(AssetIndexBuilder, GivesEveryKeyItsOwnPosition) {
  for (const std::size_t count : {0, 1, 2, 5, 6, 2000}) {
    const KeyEchoStore echo{synthetic_keys(count), brv::candidate_hash_keys()};
    const brv::AssetStore store = echo.store();
    for (const std::string& key : synthetic_keys(count)) EXPECT_EQ(store.get(key), bytes_of(key)) << key;
    EXPECT_FALSE(store.get("/assets/file-" + std::to_string(count) + ".js")) << count << " keys";
  }
}

// A repeated key is an error in the input, reported as invalid_argument with its name. The
// runtime_error expected in the next test means instead that no hash key worked.
TEST(AssetIndexBuilder, RejectsARepeatedKey) {
  const std::vector<std::string> keys{"/a.js", "/b.js", "/a.js"};
  try {
    brv::build_asset_index(keys, brv::candidate_hash_keys());
    FAIL() << "a repeated key was accepted";
  } catch (const std::invalid_argument& error) {
    EXPECT_STREQ(error.what(), "the key \"/a.js\" appears twice");
  }
}

TEST(AssetIndexBuilder, TriesTheNextHashKeyWhenOneLeavesKeysColliding) {
  // Two keys share one bucket; under a given hash key about one pair in four collides whatever
  // the displacement. Find such a pair for the first candidate.
  const std::vector<std::uint64_t> candidates = brv::candidate_hash_keys();
  const std::span<const std::uint64_t> first_only{candidates.data(), 1};
  std::vector<std::string> keys;
  // Pairs "/a.js" with "/b0.js", "/b1.js" and so on until the builder throws. At one collision in
  // four, a few tries are usually enough.
  for (int i = 0; keys.empty() && i < 1000; ++i) {
    const std::vector<std::string> trial{"/a.js", "/b" + std::to_string(i) + ".js"};
    try {
      brv::build_asset_index(trial, first_only);
    } catch (const std::runtime_error& error) {
      EXPECT_STREQ(error.what(), "none of the 1 hash keys tried gives each of the 2 keys its own position");
      keys = trial;
    }
  }
  ASSERT_FALSE(keys.empty()) << "no colliding pair of keys found";

  // Given all candidates, the builder must pass over the first hash key, just seen to fail for
  // this pair, and settle on another under which both keys are found.
  const KeyEchoStore echo{keys, candidates};
  EXPECT_NE(echo.index().hash_key, candidates[0]);
  for (const std::string& key : keys) EXPECT_EQ(echo.store().get(key), bytes_of(key)) << key;
}

}  // namespace
