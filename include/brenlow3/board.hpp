// Board: one state of a board of the hidden-mine puzzle. A rectangle of cell
// texts, the list of contradiction messages found on this state, and the flags
// Sized and FailFlag. Boards are never copied implicitly: Import makes a deep
// copy of another board. A board moved from is as a new one: never sized, no
// message list, FailFlag false; its cell operations fail with SubscriptError.
//
// The largest board is the one a solve run holds: (rows + 2) x (columns + 2)
// at most 2^28 cells; Size and Resize fail beyond it with a CapacityError, and
// with a MemoryError when memory runs out.
#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <vector>

#include "brenlow3/export.hpp"
#include "brenlow3/message_list.hpp"

namespace brenlow3 {

class BRENLOW3_API Board {
public:
    Board() = default;
    Board(const Board&) = delete;
    Board& operator=(const Board&) = delete;
    Board(Board&& other) noexcept;
    Board& operator=(Board&& other) noexcept;

    [[nodiscard]] bool Sized() const noexcept { return sized_; }
    void Sized(bool value) noexcept { sized_ = value; }

    // The message list itself, shared by reference; null until Size or Import.
    [[nodiscard]] const std::shared_ptr<MessageList>& Messages() const noexcept { return messages_; }
    void Messages(std::shared_ptr<MessageList> list) noexcept { messages_ = std::move(list); }

    [[nodiscard]] bool FailFlag() const noexcept { return failFlag_; }
    void FailFlag(bool value) noexcept { failFlag_ = value; }

    // Text of cell (y, x); SubscriptError outside the bounds or on a board never sized.
    // The reference stays valid until the cell is written (Value with a new
    // text) or the cells are made anew: Size, Resize, Import, a move from or
    // into this board, or its end. Copy the text to keep it longer.
    [[nodiscard]] const std::string& Value(std::int32_t y, std::int32_t x) const;
    // Stores a copy of `newValue` in cell (y, x); same failures as the read.
    void Value(std::int32_t y, std::int32_t x, std::string newValue);

    // Largest valid column and row index; SubscriptError on a board never sized.
    [[nodiscard]] std::int32_t SizeOfX() const;
    [[nodiscard]] std::int32_t SizeOfY() const;

    // Makes the cells anew, rows 0..y and columns 0..x, all "", with a new
    // empty message list; FailFlag keeps its value. SubscriptError for a
    // negative bound, CapacityError beyond the largest board; the board is
    // unchanged after a failure.
    void Size(std::int32_t y, std::int32_t x);
    // Changes the column bound to x, keeping the texts inside both bounds;
    // y must equal SizeOfY(), else SubscriptError. The same failures as Size.
    void Resize(std::int32_t y, std::int32_t x);

    // Appends `text` to the message list under the key "1", "2", ...
    void WriteMessage(const std::string& text);

    // Makes this board a deep copy of `newBoard`: cells, FailFlag and the
    // messages (into a new list of its own). `newBoard` is left unchanged.
    void Import(const Board& newBoard);

    // Number of messages, 0 when the board has no list.
    [[nodiscard]] std::int32_t MessageCount() const noexcept { return messages_ ? messages_->Count() : 0; }

private:
    void CheckCell(std::int32_t y, std::int32_t x) const;

    bool sized_ = false;
    std::shared_ptr<MessageList> messages_;
    bool failFlag_ = false;
    std::int32_t sizeOfY_ = -1;
    std::int32_t sizeOfX_ = -1;
    std::vector<std::string> cells_;  // row-major, (sizeOfY_+1) * (sizeOfX_+1)
};

}  // namespace brenlow3
