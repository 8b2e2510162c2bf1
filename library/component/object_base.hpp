// What every object of the component layer shares: its reference count, the
// text of its latest failure, QueryInterface, and the guard that turns the
// library's exceptions into status codes so that none leaves the library.
#pragma once

#include <atomic>
#include <cstdint>
#include <new>
#include <string>
#include <string_view>

#include "brenlow3/component.hpp"
#include "brenlow3/errors.hpp"
#include "component/guid.hpp"

namespace brenlow3::component::detail {

// Objects alive in this module. It is module state by nature: the unload
// entry answers from it, whichever thread creates or releases objects.
void CountObjectCreated() noexcept;
void CountObjectReleased() noexcept;
std::int64_t LiveObjects() noexcept;

// Copies `text` out by the buffer convention of the interfaces.
Status CopyText(std::string_view text, char* buffer, std::int32_t capacity, std::int32_t* length);
// Checks a (data, length) text argument; kOk when usable.
Status CheckText(const char* data, std::int32_t length);

Status StatusOf(const Error& error) noexcept;

template <class Interface>
class ObjectBase : public Interface {
public:
    ObjectBase(const ObjectBase&) = delete;
    ObjectBase& operator=(const ObjectBase&) = delete;

    Status QueryInterface(const char* interfaceId, void** object) final {
        if (!object) return kNullPointer;
        *object = nullptr;
        if (!interfaceId) return kInvalidArgument;
        const auto wanted = ParseGuid(interfaceId);
        if (!wanted) return kInvalidArgument;
        if (*wanted != ownInterface_ && *wanted != ObjectInterface()) return kNoInterface;
        *object = static_cast<Interface*>(this);
        AddRef();
        return kOk;
    }

    std::uint32_t AddRef() final { return refs_.fetch_add(1, std::memory_order_relaxed) + 1; }

    std::uint32_t Release() final {
        const std::uint32_t left = refs_.fetch_sub(1, std::memory_order_acq_rel) - 1;
        if (left == 0) delete this;
        return left;
    }

    Status ErrorText(char* buffer, std::int32_t capacity, std::int32_t* length) final {
        return CopyText(errorText_, buffer, capacity, length);
    }

protected:
    explicit ObjectBase(const char* ownInterfaceId) : ownInterface_(*ParseGuid(ownInterfaceId)) {
        CountObjectCreated();
    }
    virtual ~ObjectBase() { CountObjectReleased(); }

    // Runs `body`, which gives a Status, and turns whatever it throws into a
    // failure status whose text this object keeps.
    template <class Body>
    Status Guard(Body&& body) noexcept {
        try {
            const Status status = body();
            return status;
        } catch (const Error& error) {
            return Fail(StatusOf(error), error.what());
        } catch (const std::bad_alloc&) {
            return Fail(kOutOfMemory, "out of memory");
        } catch (const std::exception& error) {
            return Fail(kUnexpected, error.what());
        } catch (...) {
            return Fail(kUnexpected, "unexpected failure");
        }
    }

    // Records a failure found by the layer itself (a null pointer, say).
    Status Fail(Status status, const char* text) noexcept {
        try {
            errorText_ = text;
        } catch (...) {
            errorText_.clear();
        }
        return status;
    }

    Status OutText(std::string_view text, char* buffer, std::int32_t capacity,
                   std::int32_t* length) noexcept {
        const Status status = CopyText(text, buffer, capacity, length);
        return Failed(status) ? Fail(status, "unusable buffer for a text") : status;
    }

    Status CheckIn(const char* data, std::int32_t length) noexcept {
        const Status status = CheckText(data, length);
        return Failed(status) ? Fail(status, "unusable text argument") : status;
    }

    template <class T>
    Status Out(T* out, const T& value) noexcept {
        if (!out) return Fail(kNullPointer, "null pointer for a result");
        *out = value;
        return kOk;
    }

private:
    static const Guid& ObjectInterface() {
        static const Guid id = *ParseGuid(kObjectInterfaceId);
        return id;
    }

    std::atomic<std::uint32_t> refs_{1};
    Guid ownInterface_;
    std::string errorText_;
};

}  // namespace brenlow3::component::detail
