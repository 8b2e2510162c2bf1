/*
 * Serves one Queue, held by value, through the _Queue interface. Pointers for results are checked
 * before the queue is touched, the work then runs inside Guard, and coordinates are copied field
 * by field into the interface's own Coord. Export and Import move whole queues: the first into a
 * caller's buffer, the second straight from another object of this class.
 */
#include <algorithm>
#include <limits>

#include "component/objects.hpp"

namespace brenlow3::component::detail {

QueueObject::QueueObject() : ObjectBase(kQueueInterfaceId) {}

Status QueueObject::LoadQ(std::int32_t y, std::int32_t x) {
    return Guard([&] {
        queue_.LoadQ(y, x);
        return kOk;
    });
}

Status QueueObject::MoveQ(std::int32_t y, std::int32_t x) {
    return Guard([&] {
        queue_.MoveQ(y, x);
        return kOk;
    });
}

Status QueueObject::AccessQ(Coord* head) {
    if (!head) return Fail(kNullPointer, "null pointer for a result");
    return Guard([&] {
        // The result goes through a local first, so *head keeps its old value if AccessQ throws.
        const BoardCoord coord = queue_.AccessQ();
        *head = Coord{coord.Y, coord.X};
        return kOk;
    });
}

Status QueueObject::RemoveQ(std::int32_t y, std::int32_t x) {
    return Guard([&] {
        queue_.RemoveQ(y, x);
        return kOk;
    });
}

Status QueueObject::FindQ(std::int32_t y, std::int32_t x, std::int32_t* position) {
    if (!position) return Fail(kNullPointer, "null pointer for a result");
    return Guard([&] {
        *position = queue_.FindQ(y, x);
        return kOk;
    });
}

Status QueueObject::Size(std::int32_t* value) {
    if (!value) return Fail(kNullPointer, "null pointer for a result");
    return Guard([&] {
        *value = queue_.Size();
        return kOk;
    });
}

Status QueueObject::Export(Coord* buffer, std::int32_t capacity, std::int32_t* length) {
    if (!length) return Fail(kNullPointer, "null pointer for a result");
    if (capacity < 0) return Fail(kInvalidArgument, "negative capacity");
    if (capacity > 0 && !buffer) return Fail(kNullPointer, "null buffer");
    return Guard([&] {
        const auto coords = queue_.Export();
        // No list at all is told apart from an empty one: length is -1 here and 0 there, both with
        // kOk.
        if (!coords) {
            *length = -1;
            return kOk;
        }
        // Checked before the cast below could change the count, and before length or buffer is
        // written.
        if (coords->size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
            return Fail(kOverflowError, "the queue is too long to export");
        }
        *length = static_cast<std::int32_t>(coords->size());
        // Length gives the full count even when the buffer is smaller: with 5 coordinates and
        // capacity 3, three are copied and length is 5. Capacity 0 with a null buffer just asks
        // for the size.
        const std::size_t copied = std::min(coords->size(), static_cast<std::size_t>(capacity));
        for (std::size_t i = 0; i < copied; ++i) buffer[i] = Coord{(*coords)[i].Y, (*coords)[i].X};
        return kOk;
    });
}

Status QueueObject::Import(_Queue* newQ) {
    if (!newQ) return Fail(kNullPointer, "no queue to import");
    // Another implementation of _Queue gives null here, as it has no queue_ to import from.
    auto* own = dynamic_cast<QueueObject*>(newQ);
    if (!own) return Fail(kInvalidArgument, "the queue to import is not one of this library");
    return Guard([&] {
        queue_.Import(own->queue_);
        return kOk;
    });
}

}  // namespace brenlow3::component::detail
