#pragma once
// The front end compiled into the executable: a perfect-hash table from the
// file's absolute path ("/index.html") to its brotli-compressed bytes. The
// generator in tools/ writes the one compiled instance.
#include "core/perfect_hash.hpp"
#include "core/result.hpp"

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace tidewell::shell {

struct AssetEntry {
    std::string_view path;
    std::string_view brotli;
    // For HTML pages: the policy hash sources ('sha256-…') of its inline scripts.
    std::span<const std::string_view> script_hashes;
};

class EmbeddedAssets {
public:
    // `slots` is laid out by build_perfect_hash; `seeds` holds one seed per bucket.
    constexpr EmbeddedAssets(std::span<const AssetEntry> slots,
                             std::span<const std::uint32_t> seeds)
        : m_slots(slots), m_seeds(seeds) {}

    [[nodiscard]] const AssetEntry* find(std::string_view path) const {
        if (m_slots.empty()) {
            return nullptr;
        }
        const AssetEntry& entry = m_slots[perfect_hash_slot(m_seeds, m_slots.size(), path)];
        return entry.path == path ? &entry : nullptr;
    }
    [[nodiscard]] std::span<const AssetEntry> entries() const { return m_slots; }

    // The table generated from web/dist at build time.
    static const EmbeddedAssets& compiled();

private:
    std::span<const AssetEntry> m_slots;
    std::span<const std::uint32_t> m_seeds;
};

[[nodiscard]] Result<std::string> brotli_decompress(std::string_view compressed);

} // namespace tidewell::shell
