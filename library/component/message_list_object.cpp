/*
 * Gives callers access to a message list that they share with the object it came from, so an entry
 * added here shows up there as well. HandOutList wraps a list for the way out, and TakeList gets
 * the shared list back from such a wrapper.
 */
#include "component/objects.hpp"

namespace brenlow3::component::detail {

MessageListObject::MessageListObject(std::shared_ptr<MessageList> list)
    : ObjectBase(kMessageListInterfaceId), list_(std::move(list)) {}

Status MessageListObject::Count(std::int32_t* count) { return Out(count, list_->Count()); }

Status MessageListObject::Item(std::int32_t index, char* buffer, std::int32_t capacity,
                               std::int32_t* length) {
    return Guard([&] { return OutText(list_->Item(index), buffer, capacity, length); });
}

Status MessageListObject::Key(std::int32_t index, char* buffer, std::int32_t capacity,
                              std::int32_t* length) {
    return Guard([&] { return OutText(list_->Key(index), buffer, capacity, length); });
}

Status MessageListObject::Add(const char* key, std::int32_t keyLength, const char* text,
                              std::int32_t textLength) {
    // Both texts are checked before the list is touched, so a bad one adds nothing.
    if (Status s = CheckIn(key, keyLength); Failed(s)) return s;
    if (Status s = CheckIn(text, textLength); Failed(s)) return s;
    return Guard([&] {
        list_->Add(std::string(key, static_cast<std::size_t>(keyLength)),
                   std::string(text, static_cast<std::size_t>(textLength)));
        return kOk;
    });
}

// Wraps only a non-null list, because the methods above use list_ without a test. The new object's
// first reference belongs to the caller.
Status HandOutList(const std::shared_ptr<MessageList>& list, _MessageList** out) {
    *out = list ? new MessageListObject(list) : nullptr;
    return kOk;
}

bool TakeList(_MessageList* list, std::shared_ptr<MessageList>& taken) {
    if (!list) {
        taken.reset();
        return true;
    }
    auto* own = dynamic_cast<MessageListObject*>(list);
    if (!own) return false;
    taken = own->List();
    return true;
}

}  // namespace brenlow3::component::detail
