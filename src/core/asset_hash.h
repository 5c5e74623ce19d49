#pragma once

#include <cstddef>
#include <cstdint>
#include <span>
#include <string_view>

// The perfect-hash index of the asset store, shared by the packer that builds it and the store
// that reads it.
//
// Hash and displace: under the store's 64-bit hash key every key hashes to three 32-bit numbers
// g, f1 and f2. g picks one of ceil(n / 5) buckets; every bucket owns a displacement pair
// (d1, d2), chosen by the packer so that
//
//     position = (d2 + f1 * d1 + f2) mod n        (the sum in wrapping 32-bit arithmetic)
//
// gives each of the n keys its own position. The entries are stored at those positions, so a
// lookup is one hash, one position and one key comparison.
namespace brv {

struct DisplacementPair {
  std::uint32_t d1;
  std::uint32_t d2;
};

namespace asset_hash {

inline constexpr std::size_t keys_per_bucket = 5;

struct KeyHashes {
  std::uint32_t g;
  std::uint32_t f1;
  std::uint32_t f2;
};

constexpr std::size_t bucket_count(std::size_t entry_count) {
  return (entry_count + keys_per_bucket - 1) / keys_per_bucket;
}

// The splitmix64 finaliser: a bijection that spreads every input bit over the whole word.
constexpr std::uint64_t mix(std::uint64_t x) {
  x ^= x >> 30;
  x *= 0xbf58476d1ce4e5b9ULL;
  x ^= x >> 27;
  x *= 0x94d049bb133111ebULL;
  return x ^ (x >> 31);
}

// Reads the key as little-endian 64-bit words (byte by byte, so packer and host agree whatever
// their byte order); the length enters first, which keeps zero-padded tails distinct.
constexpr std::uint64_t hash64(std::string_view key, std::uint64_t hash_key) {
  std::uint64_t state = mix(hash_key ^ (key.size() * 0x9e3779b97f4a7c15ULL));
  std::uint64_t word = 0;
  for (std::size_t i = 0; i < key.size(); ++i) {
    word |= std::uint64_t{static_cast<unsigned char>(key[i])} << (8 * (i % 8));
    if (i % 8 == 7) {
      state = mix(state ^ word);
      word = 0;
    }
  }
  if (key.size() % 8 != 0) state = mix(state ^ word);
  return state;
}

constexpr KeyHashes hash_key_of(std::string_view key, std::uint64_t hash_key) {
  const std::uint64_t first = hash64(key, hash_key);
  const std::uint64_t second = mix(first ^ 0x6a09e667f3bcc909ULL);
  return {static_cast<std::uint32_t>(first >> 32), static_cast<std::uint32_t>(first),
          static_cast<std::uint32_t>(second)};
}

constexpr std::size_t bucket_of(const KeyHashes& hashes, std::size_t buckets) {
  return hashes.g % buckets;
}

constexpr std::size_t displaced_position(const KeyHashes& hashes, DisplacementPair pair,
                                         std::size_t entry_count) {
  const std::uint32_t mixed = pair.d2 + hashes.f1 * pair.d1 + hashes.f2;
  return mixed % entry_count;
}

// The position of a key in a table of pairs.size() buckets and entry_count > 0 entries.
constexpr std::size_t position_of(std::string_view key, std::uint64_t hash_key,
                                  std::span<const DisplacementPair> pairs,
                                  std::size_t entry_count) {
  const KeyHashes hashes = hash_key_of(key, hash_key);
  return displaced_position(hashes, pairs[bucket_of(hashes, pairs.size())], entry_count);
}

}  // namespace asset_hash
}  // namespace brv
