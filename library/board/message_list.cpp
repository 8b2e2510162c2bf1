/*
 * Keeps messages with their keys in the order they were added and returns either by position,
 * throwing SubscriptError when the position is outside the list.
 */
#include "brenlow3/message_list.hpp"

#include "brenlow3/errors.hpp"

namespace brenlow3 {

std::int32_t MessageList::Count() const noexcept {
    return static_cast<std::int32_t>(entries_.size());
}

const std::string& MessageList::Item(std::int32_t index) const {
    if (index < 1 || index > Count()) {
        throw SubscriptError("message " + std::to_string(index) + " is not in a list of " +
                             std::to_string(Count()));
    }
    // Positions count from 1, so message 1 is entry 0.
    return entries_[static_cast<std::size_t>(index - 1)].Text;
}

const std::string& MessageList::Key(std::int32_t index) const {
    if (index < 1 || index > Count()) {
        throw SubscriptError("message " + std::to_string(index) + " is not in a list of " +
                             std::to_string(Count()));
    }
    return entries_[static_cast<std::size_t>(index - 1)].Key;
}

void MessageList::Add(std::string key, std::string text) {
    // Earlier keys are not searched, so a repeated key adds a further entry.
    entries_.push_back(Entry{std::move(key), std::move(text)});
}

}  // namespace brenlow3
