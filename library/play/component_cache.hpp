// Counts of components already enumerated, kept for the next positions: a
// move changes only the components around the cells it opened, and a look
// ahead changes only the one around the cell it opens, so most components
// come back unchanged. An entry is found by a hash of the component's full
// description (its cells, groups and numbers) and used only when that
// description is equal, so a hit gives exactly the counts an enumeration
// would.
#pragma once

#include <cstdint>
#include <vector>

namespace brenlow3::play {

struct CachedComponent {
    std::uint64_t Hash = 0;
    std::vector<std::int32_t> Key;
    std::int32_t MaxMines = 0;
    std::vector<std::uint64_t> Totals;      // by mine number
    std::vector<std::uint64_t> GroupMines;  // per group, by mine number
    bool LeavesKept = false;
    std::vector<std::uint8_t> LeafGroups;   // per assignment, the mines of each group
    std::vector<std::uint64_t> LeafCounts;
    std::vector<std::int32_t> LeafMines;
};

class ComponentCache {
public:
    static constexpr std::size_t kEntries = 48;

    static std::uint64_t HashOf(const std::vector<std::int32_t>& key) noexcept {
        std::uint64_t hash = 0x9e3779b97f4a7c15ULL ^ key.size();
        for (const std::int32_t value : key) {
            hash ^= static_cast<std::uint32_t>(value);
            hash *= 0x100000001b3ULL;
            hash ^= hash >> 29;
        }
        return hash;
    }

    const CachedComponent* Find(std::uint64_t hash, const std::vector<std::int32_t>& key) const noexcept {
        for (const CachedComponent& entry : entries_)
            if (entry.Hash == hash && entry.Key == key) return &entry;
        return nullptr;
    }

    // The entry to fill next (the oldest one once all are in use).
    CachedComponent& Next() {
        if (entries_.size() < kEntries) return entries_.emplace_back();
        CachedComponent& entry = entries_[next_];
        next_ = (next_ + 1) % kEntries;
        return entry;
    }

    void Clear() noexcept {
        for (CachedComponent& entry : entries_) entry.Hash = 0, entry.Key.clear();
    }

private:
    std::vector<CachedComponent> entries_;
    std::size_t next_ = 0;
};

}  // namespace brenlow3::play
