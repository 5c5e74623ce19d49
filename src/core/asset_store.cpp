/*
 * Finds files through a perfect-hash table and returns their bytes, decompressed where needed. The
 * constructor checks the number of pairs and the bounds of each entry, and get relies on this when
 * it cuts an entry out of the blob. A stream that cannot be decoded yields nothing, while a lack
 * of memory throws.
 */
#include "core/asset_store.h"

#include <brotli/decode.h>

#include <memory>
#include <new>
#include <stdexcept>

namespace brv {
namespace {

// Decompresses one whole brotli stream; nothing when it is damaged, cut short or followed by
// stray bytes.
std::optional<std::vector<std::uint8_t>> decompress(std::span<const std::uint8_t> stream) {
  // The deleter frees the decoder on every way out, also when growing the vector throws.
  const std::unique_ptr<BrotliDecoderState, decltype(&BrotliDecoderDestroyInstance)> decoder{
      BrotliDecoderCreateInstance(nullptr, nullptr, nullptr), &BrotliDecoderDestroyInstance};
  if (!decoder) throw std::bad_alloc();

  std::vector<std::uint8_t> bytes;
  std::size_t available_in = stream.size();
  const std::uint8_t* next_in = stream.data();
  for (;;) {
    // With no output space offered, the decoder keeps the data in its own buffer, so the unpacked
    // size need not be known beforehand.
    std::size_t available_out = 0;
    const BrotliDecoderResult result = BrotliDecoderDecompressStream(
        decoder.get(), &available_in, &next_in, &available_out, nullptr, nullptr);
    while (BrotliDecoderHasMoreOutput(decoder.get())) {
      std::size_t chunk_size = 0;
      const std::uint8_t* chunk = BrotliDecoderTakeOutput(decoder.get(), &chunk_size);
      // Copied at once, because the chunk belongs to the decoder and is valid only until its next
      // call.
      bytes.insert(bytes.end(), chunk, chunk + chunk_size);
    }
    if (result == BROTLI_DECODER_RESULT_NEEDS_MORE_OUTPUT) continue;
    // The whole stream was given, so needing more input means it was cut short.
    if (result == BROTLI_DECODER_RESULT_SUCCESS && available_in == 0) return bytes;
    return std::nullopt;
  }
}

}  // namespace

AssetStore::AssetStore(std::uint64_t hash_key, std::span<const DisplacementPair> pairs,
                       std::span<const AssetEntry> entries, std::span<const std::uint8_t> blob,
                       AssetEncoding encoding)
    : hash_key_{hash_key}, pairs_{pairs}, entries_{entries}, blob_{blob}, encoding_{encoding} {
  if (pairs.size() != asset_hash::bucket_count(entries.size()))
    throw std::invalid_argument("asset index has the wrong number of displacement pairs");
  for (const AssetEntry& entry : entries) {
    // Subtracting avoids the sum offset + size, which could wrap around; the first test keeps the
    // difference from going below zero. In a blob of 100 bytes, offset 90 allows a size of at most
    // 10.
    if (entry.offset > blob.size() || entry.size > blob.size() - entry.offset)
      throw std::invalid_argument("asset entry lies outside the blob");
  }
}

std::optional<std::vector<std::uint8_t>> AssetStore::get(std::string_view key) const {
  // An empty table would mean a modulo by zero in the position.
  if (entries_.empty()) return std::nullopt;
  const AssetEntry& entry =
      entries_[asset_hash::position_of(key, hash_key_, pairs_, entries_.size())];
  // The hash gives unknown keys a position too, so only this comparison tells them apart.
  if (entry.key != key) return std::nullopt;

  const std::span<const std::uint8_t> stored = blob_.subspan(entry.offset, entry.size);
  if (encoding_ == AssetEncoding::raw) return std::vector<std::uint8_t>(stored.begin(), stored.end());
  return decompress(stored);
}

std::vector<std::string_view> AssetStore::keys() const {
  std::vector<std::string_view> keys;
  keys.reserve(entries_.size());
  for (const AssetEntry& entry : entries_) keys.push_back(entry.key);
  return keys;
}

}  // namespace brv
