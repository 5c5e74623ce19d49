/*
 * Builds a perfect-hash index by trial. build_asset_index() rejects repeated keys, then makes a
 * fresh IndexAttempt for each hash key until one places everything. An attempt sorts the keys into
 * buckets by hash and gives each non-empty bucket a displacement pair that sends its keys to free
 * positions; key_at records which positions are taken, so later buckets depend on the earlier
 * ones.
 */
#include "asset_index_builder.h"

#include <algorithm>
#include <numeric>
#include <optional>
#include <stdexcept>
#include <unordered_set>

namespace brv {
namespace {

constexpr std::size_t unassigned = static_cast<std::size_t>(-1);

class IndexAttempt {
 public:
  IndexAttempt(std::span<const std::string> keys, std::uint64_t hash_key)
      : entry_count_{keys.size()},
        index_{hash_key, std::vector<DisplacementPair>(asset_hash::bucket_count(keys.size())),
               std::vector<std::size_t>(keys.size(), unassigned)},
        members_(index_.pairs.size()),
        claimed_in_trial_(keys.size(), 0) {
    for (const std::string& key : keys) hashes_.push_back(asset_hash::hash_key_of(key, hash_key));
    for (std::size_t key = 0; key < keys.size(); ++key)
      members_[asset_hash::bucket_of(hashes_[key], members_.size())].push_back(key);
  }

  // Places the largest buckets first, while the table is still empty; fails when a bucket finds
  // no pair that sends its keys to free positions.
  std::optional<AssetIndex> place_all() {
    std::vector<std::size_t> order(members_.size());
    std::iota(order.begin(), order.end(), 0);
    // Stable, so buckets of equal size keep their order and the same keys give the same index with
    // any standard library.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
      return members_[a].size() > members_[b].size();
    });
    for (const std::size_t bucket : order) {
      // Sizes fall from here on, so the rest are empty too and keep their initial pair.
      if (members_[bucket].empty()) break;
      const std::optional<DisplacementPair> pair = find_pair(members_[bucket]);
      if (!pair) return std::nullopt;
      index_.pairs[bucket] = *pair;
      for (const std::size_t key : members_[bucket])
        index_.key_at[asset_hash::displaced_position(hashes_[key], *pair, entry_count_)] = key;
    }
    return std::move(index_);
  }

 private:
  // d2 shifts the bucket's keys together, so n values cover every shift; d1 changes how they
  // spread, and small tables need more values of it than n, since there one bucket may have to
  // fill all or most of the table.
  std::optional<DisplacementPair> find_pair(const std::vector<std::size_t>& keys) {
    // With 10 keys this allows 1024 * 10 = 10,240 pairs per bucket; with 5000 keys, 5000 * 5000.
    const std::size_t multipliers = std::max<std::size_t>(entry_count_, 1024);
    for (std::uint32_t d1 = 0; d1 < multipliers; ++d1) {
      for (std::uint32_t d2 = 0; d2 < entry_count_; ++d2) {
        if (fits({d1, d2}, keys)) return DisplacementPair{d1, d2};
      }
    }
    return std::nullopt;
  }

  // Only tests a pair; place_all() records it. Each trial has its own number, starting at 1
  // against the initial 0, so marks of older trials need no clearing. If two keys land on position
  // 3 in trial 7, the first sets its mark to 7 and the second finds 7 there and fails.
  bool fits(DisplacementPair pair, const std::vector<std::size_t>& keys) {
    ++trial_;
    for (const std::size_t key : keys) {
      const std::size_t position = asset_hash::displaced_position(hashes_[key], pair, entry_count_);
      if (index_.key_at[position] != unassigned || claimed_in_trial_[position] == trial_) return false;
      claimed_in_trial_[position] = trial_;
    }
    return true;
  }

  std::size_t entry_count_;
  // Declared before members_, whose size is taken from index_.pairs during construction.
  AssetIndex index_;
  std::vector<asset_hash::KeyHashes> hashes_;
  std::vector<std::vector<std::size_t>> members_;
  std::vector<std::uint64_t> claimed_in_trial_;
  std::uint64_t trial_ = 0;
};

// Equal keys hash alike under each hash key, so they could never get separate positions.
void require_distinct(std::span<const std::string> keys) {
  std::unordered_set<std::string> seen;
  for (const std::string& key : keys) {
    if (!seen.insert(key).second) throw std::invalid_argument("the key \"" + key + "\" appears twice");
  }
}

}  // namespace

std::vector<std::uint64_t> candidate_hash_keys() {
  std::vector<std::uint64_t> hash_keys;
  for (std::uint64_t i = 0; i < 256; ++i) hash_keys.push_back(asset_hash::mix(0x6272656c76616e65ULL + i));
  return hash_keys;
}

AssetIndex build_asset_index(std::span<const std::string> keys,
                             std::span<const std::uint64_t> hash_keys) {
  require_distinct(keys);
  for (const std::uint64_t hash_key : hash_keys) {
    if (auto index = IndexAttempt{keys, hash_key}.place_all()) return std::move(*index);
  }
  throw std::runtime_error("none of the " + std::to_string(hash_keys.size()) +
                           " hash keys tried gives each of the " + std::to_string(keys.size()) +
                           " keys its own position");
}

}  // namespace brv
