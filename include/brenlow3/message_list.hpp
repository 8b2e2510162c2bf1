// The keyed list of contradiction messages of a board. Each entry is appended
// under a key text of its own; the list is read through its number of entries
// and its entry at a 1-based position.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/export.hpp"

namespace brenlow3 {

class BRENLOW3_API MessageList {
public:
    // Number of entries.
    [[nodiscard]] std::int32_t Count() const noexcept;
    // Text of the entry at 1-based position `index`; SubscriptError outside
    // 1..Count(). The reference stays valid until the next Add or the list's end.
    [[nodiscard]] const std::string& Item(std::int32_t index) const;
    // Key of the entry at 1-based position `index`; SubscriptError outside
    // 1..Count(). Valid as long as Item's.
    [[nodiscard]] const std::string& Key(std::int32_t index) const;
    // Appends `text` as the last entry, stored under `key`.
    void Add(std::string key, std::string text);

private:
    struct Entry {
        std::string key;
        std::string text;
    };
    std::vector<Entry> entries_;
};

}  // namespace brenlow3
