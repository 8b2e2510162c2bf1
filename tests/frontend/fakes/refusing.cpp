// A shared library with both entries that knows no Solver class: what an
// older or foreign build would look like to the front end.
#include "brenlow3/component.hpp"

namespace c = brenlow3::component;

extern "C" {

c::Status Brenlow3CreateObject(const char*, const char*, void** object) {
    if (object) *object = nullptr;
    return c::kClassNotAvailable;
}

c::Status Brenlow3CanUnloadNow() { return c::kOk; }

}  // extern "C"
