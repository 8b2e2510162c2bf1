/*
 * Keeps the module's count of living objects and the plain functions under ObjectBase: the text
 * copy, the text check and the step from an Error to a status. None of them records a failure
 * text; that is left to the ObjectBase methods that call them.
 */
#include "component/object_base.hpp"

#include <algorithm>
#include <cstring>
#include <limits>

namespace brenlow3::component::detail {

namespace {
std::atomic<std::int64_t> liveObjects{0};
}  // namespace

void CountObjectCreated() noexcept { liveObjects.fetch_add(1, std::memory_order_relaxed); }
void CountObjectReleased() noexcept { liveObjects.fetch_sub(1, std::memory_order_acq_rel); }
// The acquire pairs with the release in CountObjectReleased, so a thread that reads 0 also sees
// what other threads did before their last decrement.
std::int64_t LiveObjects() noexcept { return liveObjects.load(std::memory_order_acquire); }

// No ending zero byte is written. "abc" with a capacity of 2 gives a length of 3 and the bytes
// "ab".
Status CopyText(std::string_view text, char* buffer, std::int32_t capacity, std::int32_t* length) {
    if (!length) return kNullPointer;
    if (capacity < 0) return kInvalidArgument;
    if (capacity > 0 && !buffer) return kNullPointer;
    if (text.size() > static_cast<std::size_t>(std::numeric_limits<std::int32_t>::max())) {
        return kOverflowError;
    }
    *length = static_cast<std::int32_t>(text.size());
    const std::size_t copied = std::min(text.size(), static_cast<std::size_t>(capacity));
    // Skipped for 0 bytes because `buffer` may then be null, which memcpy does not allow.
    if (copied > 0) std::memcpy(buffer, text.data(), copied);
    return kOk;
}

Status CheckText(const char* data, std::int32_t length) {
    if (length < 0) return kInvalidArgument;
    if (length > 0 && !data) return kNullPointer;
    return kOk;
}

Status StatusOf(const Error& error) noexcept {
    switch (error.Kind()) {
        case ErrorKind::File: return kFileError;
        case ErrorKind::Overflow: return kOverflowError;
        case ErrorKind::Conversion: return kConversionError;
        case ErrorKind::Subscript: return kSubscriptError;
        case ErrorKind::Cancelled: return kCancelledError;
        case ErrorKind::Capacity: return kCapacityError;
        case ErrorKind::Memory: return kOutOfMemory;
        case ErrorKind::Argument: return kInvalidArgument;
    }
    // Reached only by a kind that the switch does not list.
    return kUnexpected;
}

}  // namespace brenlow3::component::detail
