// The keyed list of contradiction messages of a board. Each entry is appended
// under a key text of its own; the list is read through its number of entries
// and its entry at a 1-based position, or as a range of entries:
//   for (const MessageList::Entry& entry : list) use(entry.Key, entry.Text);
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/export.hpp"

namespace brenlow3 {

class BRENLOW3_API MessageList {
public:
    struct Entry {
        std::string Key;
        std::string Text;

        friend bool operator==(const Entry&, const Entry&) = default;
    };
    using const_iterator = std::vector<Entry>::const_iterator;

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

    // The entries in list order; valid until the next Add or the list's end.
    [[nodiscard]] const_iterator begin() const noexcept { return entries_.begin(); }
    [[nodiscard]] const_iterator end() const noexcept { return entries_.end(); }

    friend bool operator==(const MessageList&, const MessageList&) = default;

private:
    std::vector<Entry> entries_;
};

}  // namespace brenlow3
