/*
 * Searches, at build time, for one seed per bucket so that the shared perfect_hash_slot maps every
 * key to its own slot in a table exactly as long as the key list.
 */
#include "core/perfect_hash.hpp"

#include <algorithm>
#include <set>

namespace tidewell::shell {

namespace {
constexpr std::uint32_t max_seed = 1U << 22;
}

std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string> keys) {
    // Duplicate keys could never get distinct slots, so they are refused up front.
    if (std::set<std::string_view>(keys.begin(), keys.end()).size() != keys.size()) {
        return std::nullopt;
    }
    const std::size_t bucket_count = perfect_hash_bucket_count(keys.size());
    std::vector<std::vector<std::size_t>> buckets(bucket_count);
    for (std::size_t i = 0; i < keys.size(); ++i) {
        buckets[perfect_hash_mix(0, keys[i]) % bucket_count].push_back(i);
    }
    std::vector<std::size_t> order(bucket_count);
    for (std::size_t b = 0; b < bucket_count; ++b) {
        order[b] = b;
    }
    // Fullest buckets are placed first, while most slots are still free; stable_sort keeps equal
    // sizes in bucket order, so the same keys always give the same layout.
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) {
        return buckets[a].size() > buckets[b].size();
    });

    PerfectHashLayout layout{std::vector<std::uint32_t>(bucket_count, 0),
                             std::vector<std::size_t>(keys.size(), 0)};
    std::vector<bool> taken(keys.size(), false);
    for (const std::size_t b : order) {
        if (buckets[b].empty()) {
            continue;
        }
        bool placed = false;
        // Seeds 1 to max_seed − 1 are tried; buckets left empty keep seed 0, and a bucket that no
        // seed fits fails the whole build.
        for (std::uint32_t seed = 1; seed < max_seed && !placed; ++seed) {
            std::vector<std::size_t> slots;
            for (const std::size_t key : buckets[b]) {
                const std::size_t slot = perfect_hash_mix(seed, keys[key]) % keys.size();
                // A clash with a slot taken by an earlier bucket, or by another key of this
                // bucket, rejects the seed; the size check below then moves on to the next seed.
                if (taken[slot] || std::find(slots.begin(), slots.end(), slot) != slots.end()) {
                    break;
                }
                slots.push_back(slot);
            }
            if (slots.size() != buckets[b].size()) {
                continue;
            }
            layout.seeds[b] = seed;
            for (std::size_t k = 0; k < slots.size(); ++k) {
                taken[slots[k]] = true;
                layout.slot_of[buckets[b][k]] = slots[k];
            }
            placed = true;
        }
        if (!placed) {
            return std::nullopt;
        }
    }
    return layout;
}

} // namespace tidewell::shell
