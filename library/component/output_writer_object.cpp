/*
 * Checks a path and content passed as pointer and length, then writes the content through a
 * temporary OutputFile, so no file object is kept from one write to the next.
 */
#include <cstring>
#include <string>
#include <string_view>

#include "brenlow3/output_file.hpp"
#include "component/objects.hpp"

namespace brenlow3::component::detail {

OutputWriterObject::OutputWriterObject() : ObjectBase(kOutputWriterInterfaceId) {}

Status OutputWriterObject::Write(const char* path, std::int32_t pathLength, const char* content,
                                 std::int64_t contentLength) {
    if (const Status status = CheckIn(path, pathLength); Failed(status)) return status;
    if (pathLength == 0) return Fail(kInvalidArgument, "no path to write");
    // The length, not a terminator, ends the path, and a NUL inside it would cut the name short
    // wherever it is read as a C string.
    if (std::memchr(path, '\0', static_cast<std::size_t>(pathLength))) {
        return Fail(kInvalidArgument, "a path holding a NUL byte");
    }
    if (contentLength < 0) return Fail(kInvalidArgument, "negative content length");
    if (contentLength > 0 && !content) return Fail(kNullPointer, "null content");
    return Guard([&] {
        // A null content pointer is accepted with length 0; the empty view then stands in for it.
        const std::string_view bytes =
            contentLength > 0 ? std::string_view(content, static_cast<std::size_t>(contentLength))
                              : std::string_view();
        OutputFile(std::string(path, static_cast<std::size_t>(pathLength))).Write(bytes);
        return kOk;
    });
}

}  // namespace brenlow3::component::detail
