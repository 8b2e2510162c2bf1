// The two C entries of the shared library: object creation by class
// identifier and the unload test. The objects count themselves alive in
// object_base.cpp.
#include <new>

#include "brenlow3/component.hpp"
#include "component/objects.hpp"

using brenlow3::component::Status;
namespace component = brenlow3::component;
namespace detail = brenlow3::component::detail;

namespace {

const detail::Guid& SolverClass() {
    static const detail::Guid id = *detail::ParseGuid(component::kSolverClassId);
    return id;
}
const detail::Guid& BoardClass() {
    static const detail::Guid id = *detail::ParseGuid(component::kBoardClassId);
    return id;
}
const detail::Guid& QueueClass() {
    static const detail::Guid id = *detail::ParseGuid(component::kQueueClassId);
    return id;
}

const detail::Guid& AnalysisClass() {
    static const detail::Guid id = *detail::ParseGuid(component::kAnalysisClassId);
    return id;
}

const detail::Guid& OutputWriterClass() {
    static const detail::Guid id = *detail::ParseGuid(component::kOutputWriterClassId);
    return id;
}

// A new object of the class, holding one reference; null for an unknown class.
component::_Object* NewObject(const detail::Guid& classId) {
    if (classId == SolverClass()) return new detail::SolverObject;
    if (classId == BoardClass()) return new detail::BoardObject;
    if (classId == QueueClass()) return new detail::QueueObject;
    if (classId == AnalysisClass()) return new detail::AnalysisObject;
    if (classId == OutputWriterClass()) return new detail::OutputWriterObject;
    return nullptr;
}

}  // namespace

extern "C" {

Status Brenlow3CreateObject(const char* classId, const char* interfaceId, void** object) {
    if (!object) return component::kNullPointer;
    *object = nullptr;
    if (!classId || !interfaceId) return component::kInvalidArgument;
    const auto classGuid = detail::ParseGuid(classId);
    if (!classGuid || !detail::ParseGuid(interfaceId)) return component::kInvalidArgument;
    try {
        component::_Object* created = NewObject(*classGuid);
        if (!created) return component::kClassNotAvailable;
        const Status status = created->QueryInterface(interfaceId, object);
        created->Release();  // the caller's reference, if any, keeps it alive
        return status;
    } catch (const std::bad_alloc&) {
        return component::kOutOfMemory;
    } catch (...) {
        return component::kUnexpected;
    }
}

Status Brenlow3CanUnloadNow() {
    return detail::LiveObjects() == 0 ? component::kOk : component::kFalse;
}

}  // extern "C"
