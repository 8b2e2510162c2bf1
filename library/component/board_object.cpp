/*
 * Puts a board behind the component interface: calls are forwarded to board_ and their outcome
 * comes back as a Status. Pointers and text lengths are checked first; work on cells, sizes and
 * messages then runs inside Guard, which turns an exception into a status and keeps its text for
 * ErrorText. Message lists cross the interface as shared lists, wrapped on the way out and
 * unwrapped on the way in.
 */
#include "component/objects.hpp"

namespace brenlow3::component::detail {

BoardObject::BoardObject() : ObjectBase(kBoardInterfaceId) {}

Status BoardObject::GetSized(Bool16* value) { return Out(value, ToBool16(board_.Sized())); }

Status BoardObject::SetSized(Bool16 value) {
    board_.Sized(FromBool16(value));
    return kOk;
}

Status BoardObject::GetMessages(_MessageList** list) {
    if (!list) return Fail(kNullPointer, "null pointer for a result");
    *list = nullptr;
    return Guard([&] { return HandOutList(board_.Messages(), list); });
}

// A null list is accepted and leaves the board with a null list pointer. A list object of another
// implementation is refused before the board is touched.
Status BoardObject::SetMessages(_MessageList* list) {
    std::shared_ptr<MessageList> taken;
    if (!TakeList(list, taken)) {
        return Fail(kInvalidArgument, "the message list is not one of this library");
    }
    board_.Messages(std::move(taken));
    return kOk;
}

Status BoardObject::GetFailFlag(Bool16* value) { return Out(value, ToBool16(board_.FailFlag())); }

Status BoardObject::SetFailFlag(Bool16 value) {
    board_.FailFlag(FromBool16(value));
    return kOk;
}

Status BoardObject::GetValue(std::int32_t y, std::int32_t x, char* buffer, std::int32_t capacity,
                             std::int32_t* length) {
    return Guard([&] { return OutText(board_.Value(y, x), buffer, capacity, length); });
}

Status BoardObject::SetValue(std::int32_t y, std::int32_t x, const char* text,
                             std::int32_t length) {
    // Must precede the cast below: a negative length turned into std::size_t would become a huge
    // count.
    if (Status s = CheckIn(text, length); Failed(s)) return s;
    return Guard([&] {
        board_.Value(y, x, std::string(text, static_cast<std::size_t>(length)));
        return kOk;
    });
}

Status BoardObject::SizeOfX(std::int32_t* value) {
    // The body writes through the pointer itself instead of using Out, so null has to be refused
    // here. If the board throws, *value keeps its old content.
    if (!value) return Fail(kNullPointer, "null pointer for a result");
    return Guard([&] {
        *value = board_.SizeOfX();
        return kOk;
    });
}

Status BoardObject::SizeOfY(std::int32_t* value) {
    if (!value) return Fail(kNullPointer, "null pointer for a result");
    return Guard([&] {
        *value = board_.SizeOfY();
        return kOk;
    });
}

Status BoardObject::Size(std::int32_t y, std::int32_t x) {
    return Guard([&] {
        board_.Size(y, x);
        return kOk;
    });
}

Status BoardObject::Resize(std::int32_t y, std::int32_t x) {
    return Guard([&] {
        board_.Resize(y, x);
        return kOk;
    });
}

Status BoardObject::WriteMessage(const char* text, std::int32_t length) {
    if (Status s = CheckIn(text, length); Failed(s)) return s;
    return Guard([&] {
        board_.WriteMessage(std::string(text, static_cast<std::size_t>(length)));
        return kOk;
    });
}

Status BoardObject::Import(_Board* newBoard) {
    if (!newBoard) return Fail(kNullPointer, "no board to import");
    // The interface gives no access to the board inside, so the cast finds out whether the object
    // is a BoardObject whose board_ can be read. No reference to newBoard is kept after the call.
    auto* own = dynamic_cast<BoardObject*>(newBoard);
    if (!own) return Fail(kInvalidArgument, "the board to import is not one of this library");
    return Guard([&] {
        board_.Import(own->board_);
        return kOk;
    });
}

}  // namespace brenlow3::component::detail
