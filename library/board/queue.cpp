#include "brenlow3/queue.hpp"

#include <utility>

#include "brenlow3/errors.hpp"

namespace brenlow3 {

namespace {

constexpr BoardCoord kEndMark{-1, -1};

std::string KeyOf(std::int32_t y, std::int32_t x) {
    return std::to_string(y) + ":" + std::to_string(x);
}

}  // namespace

Queue::Queue(Queue&& other) noexcept
    : coords_(std::move(other.coords_)),
      keySet_(std::move(other.keySet_)),
      initialised_(std::exchange(other.initialised_, false)) {
    // A moved-from optional still holds its (emptied) value: drop it, so that
    // the source is a queue without an array, as a new one.
    other.coords_.reset();
    other.keySet_.reset();
}

Queue& Queue::operator=(Queue&& other) noexcept {
    if (this != &other) {
        coords_ = std::move(other.coords_);
        keySet_ = std::move(other.keySet_);
        initialised_ = std::exchange(other.initialised_, false);
        other.coords_.reset();
        other.keySet_.reset();
    }
    return *this;
}

void Queue::RequireArray(const char* operation) const {
    if (!coords_) {
        throw SubscriptError(std::string("queue operation ") + operation +
                             " on a queue without entries");
    }
}

void Queue::LoadQ(std::int32_t y, std::int32_t x) {
    if (!initialised_) {
        keySet_.emplace();
        coords_.emplace(2, BoardCoord{0, 0});
        initialised_ = true;
    }
    if (!keySet_) {
        // An array taken over by Import comes without a key set; start one.
        keySet_.emplace();
    }
    if (!coords_) {
        coords_.emplace(2, BoardCoord{0, 0});
    }
    std::string key = KeyOf(y, x);
    if (keySet_->contains(key)) {
        return;
    }
    coords_->back() = BoardCoord{y, x};
    keySet_->insert(std::move(key));
    coords_->push_back(kEndMark);
}

void Queue::MoveQ(std::int32_t y, std::int32_t x) {
    RequireArray("MoveQ");
    RemoveQ(y, x);
    coords_->back() = BoardCoord{y, x};
    coords_->push_back(kEndMark);
}

BoardCoord Queue::AccessQ() const {
    if (!coords_ || coords_->size() < 2) {
        return kEndMark;
    }
    // The last position is the end mark; with no entry it is position 1 (or lower).
    if (static_cast<std::int32_t>(coords_->size()) - 1 <= 1) {
        return kEndMark;
    }
    return (*coords_)[1];
}

void Queue::RemoveQ(std::int32_t y, std::int32_t x) {
    RequireArray("RemoveQ");
    const std::int32_t k = FindQ(y, x);
    if (k == -1) {
        return;
    }
    coords_->erase(coords_->begin() + k);
    coords_->back() = kEndMark;
}

std::int32_t Queue::FindQ(std::int32_t y, std::int32_t x) const {
    RequireArray("FindQ");
    const BoardCoord wanted{y, x};
    // Entries are at positions 1..n; position n + 1 is the end mark.
    for (std::int32_t k = static_cast<std::int32_t>(coords_->size()) - 2; k >= 1; --k) {
        if ((*coords_)[static_cast<std::size_t>(k)] == wanted) {
            return k;
        }
    }
    return -1;
}

std::int32_t Queue::Size() const {
    RequireArray("Size");
    return static_cast<std::int32_t>(coords_->size()) - 1;
}

std::optional<std::vector<BoardCoord>> Queue::Export() const {
    return coords_;
}

void Queue::Import(const Queue& newQ) {
    coords_ = newQ.Export();
    initialised_ = true;
}

}  // namespace brenlow3
