// GMP's memory charged to the count in progress. GMP takes the memory of
// its numbers (and of its larger temporaries) through functions a program
// may set once for the whole process; the engine sets functions that hand
// the work to the ones set before (GMP's own, or a host program's) and, on a
// thread where a count is in progress, charge its guard for every block.
// Nothing is global for callers: a count charges only itself, on its own
// thread, for as long as its scope lasts; elsewhere the functions only pass
// the work on.
#pragma once

#include "work_guard.hpp"

namespace brenlow3::probability {

// While it lives, GMP's memory on this thread is charged to `guard` (a
// scope within a scope charges the inner guard, and gives the outer one
// back at its end). A block that would take the count past its budget is
// still handed out, GMP having no way to fail; the guard then fails the
// count with its MemoryError at its next look (Tick, CheckNow, Acquire).
class GmpMemoryScope {
public:
    explicit GmpMemoryScope(WorkGuard& guard);
    ~GmpMemoryScope();
    GmpMemoryScope(const GmpMemoryScope&) = delete;
    GmpMemoryScope& operator=(const GmpMemoryScope&) = delete;

private:
    WorkGuard* outer_;
};

}  // namespace brenlow3::probability
