#pragma once
// A minimal perfect hash ("hash and displace"): keys are spread over buckets by
// one hash; each bucket gets the seed that places all its keys in free slots.
// The build-time asset generator and the running shell share this header, so
// both compute the same slots.
#include <cstdint>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

namespace tidewell::shell {

constexpr std::uint64_t perfect_hash_mix(std::uint32_t seed, std::string_view key) {
    std::uint64_t h = 14695981039346656037ULL ^ (std::uint64_t{seed} * 0x9E3779B97F4A7C15ULL);
    for (const char c : key) {
        h ^= static_cast<std::uint8_t>(c);
        h *= 1099511628211ULL;
    }
    h ^= h >> 33;
    h *= 0xFF51AFD7ED558CCDULL;
    h ^= h >> 33;
    return h;
}

struct PerfectHashLayout {
    std::vector<std::uint32_t> seeds; // one per bucket
    std::vector<std::size_t> slot_of; // slot_of[i] is the slot of keys[i]
};

constexpr std::size_t perfect_hash_bucket_count(std::size_t key_count) {
    return key_count / 4 + 1;
}

// Slot of `key` in a table of `slot_count` entries, given the bucket seeds.
constexpr std::size_t perfect_hash_slot(std::span<const std::uint32_t> seeds,
                                        std::size_t slot_count, std::string_view key) {
    const std::size_t bucket = perfect_hash_mix(0, key) % seeds.size();
    return perfect_hash_mix(seeds[bucket], key) % slot_count;
}

// Builds the layout for distinct keys; nullopt when keys repeat or no seed fits.
std::optional<PerfectHashLayout> build_perfect_hash(std::span<const std::string> keys);

} // namespace tidewell::shell
