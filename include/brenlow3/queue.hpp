// Queue: an ordered work list of cell coordinates. Its array holds a
// placeholder at position 0, the entries at 1..n (head at 1) and the end mark
// (-1, -1) at n + 1. A key set makes LoadQ refuse a coordinate that was ever
// entered before. A queue moved from is as a new one: no array, no key set,
// not Initialised.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <unordered_set>
#include <vector>

#include "brenlow3/export.hpp"

namespace brenlow3 {

struct BoardCoord {
    std::int32_t Y = 0;
    std::int32_t X = 0;

    friend bool operator==(const BoardCoord&, const BoardCoord&) = default;
};

class BRENLOW3_API Queue {
public:
    Queue() = default;
    Queue(const Queue&) = delete;
    Queue& operator=(const Queue&) = delete;
    Queue(Queue&& other) noexcept;
    Queue& operator=(Queue&& other) noexcept;

    // Appends (y, x) unless LoadQ ever entered it before.
    void LoadQ(std::int32_t y, std::int32_t x);
    // Removes (y, x) if queued, then appends it.
    void MoveQ(std::int32_t y, std::int32_t x);
    // The head, or the end mark (-1, -1) when the queue is empty.
    [[nodiscard]] BoardCoord AccessQ() const;
    // Removes the entry (y, x) if queued.
    void RemoveQ(std::int32_t y, std::int32_t x);
    // Position of the entry (y, x), or -1. SubscriptError on a queue without
    // an array (as MoveQ, RemoveQ and Size).
    [[nodiscard]] std::int32_t FindQ(std::int32_t y, std::int32_t x) const;
    // Position of the end mark: the number of entries + 1.
    [[nodiscard]] std::int32_t Size() const;
    // A copy of the whole array, placeholder and end mark included; empty
    // optional for a queue that has no array.
    [[nodiscard]] std::optional<std::vector<BoardCoord>> Export() const;
    // Replaces the array by a copy of `newQ`'s; the key set is left alone.
    void Import(const Queue& newQ);

    [[nodiscard]] bool Initialised() const noexcept { return initialised_; }

private:
    void RequireArray(const char* operation) const;

    std::optional<std::vector<BoardCoord>> coords_;
    std::optional<std::unordered_set<std::string>> keySet_;
    bool initialised_ = false;
};

}  // namespace brenlow3
