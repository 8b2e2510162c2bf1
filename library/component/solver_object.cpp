/*
 * Serves the solver interface from the one Solver the object holds. Properties and statistics go
 * straight to that Solver and stay in it between runs. SolveBoard hands it a new cancellation
 * token, runs it under Guard and then disarms the source; Cancel reaches the run through
 * `cancel_`, which both touch only under `cancelMutex_`.
 */
#include "component/objects.hpp"

namespace brenlow3::component::detail {

SolverObject::SolverObject() : ObjectBase(kSolverInterfaceId) {}

Status SolverObject::GetMessages(_MessageList** list) {
    if (!list) return Fail(kNullPointer, "null pointer for a result");
    *list = nullptr;
    return Guard([&] { return HandOutList(solver_.Messages(), list); });
}

Status SolverObject::SetMessages(_MessageList* list) {
    std::shared_ptr<MessageList> taken;
    // Null is accepted as well as a list of this library. On a refusal the Solver keeps the list
    // it had.
    if (!TakeList(list, taken)) {
        return Fail(kInvalidArgument, "the message list is not one of this library");
    }
    solver_.Messages(std::move(taken));
    return kOk;
}

// The properties: each read copies the Solver's value out, each write stores it.
Status SolverObject::GetKillFlag(Bool16* value) { return Out(value, ToBool16(solver_.KillFlag())); }

Status SolverObject::SetKillFlag(Bool16 value) {
    solver_.KillFlag(FromBool16(value));
    return kOk;
}

Status SolverObject::GetPFlag(Bool16* value) { return Out(value, ToBool16(solver_.PFlag())); }

Status SolverObject::SetPFlag(Bool16 value) {
    solver_.PFlag(FromBool16(value));
    return kOk;
}

Status SolverObject::GetKillOnFirstError(Bool16* value) {
    return Out(value, ToBool16(solver_.KillOnFirstError()));
}

Status SolverObject::SetKillOnFirstError(Bool16 value) {
    solver_.KillOnFirstError(FromBool16(value));
    return kOk;
}

// The statistics, each field a read and a write of the Solver's value.
#define BRENLOW3_SOLVER_STATISTIC(type, name)                                    \
    Status SolverObject::Get##name(type* value) { return Out(value, solver_.name()); } \
    Status SolverObject::Set##name(type value) {                                \
        solver_.name(value);                                                    \
        return kOk;                                                             \
    }
// The class declares its statistics from this same field list, so a field added there gets its
// declaration and its definition together.
BRENLOW3_STATISTICS_FIELDS(BRENLOW3_SOLVER_STATISTIC)
#undef BRENLOW3_SOLVER_STATISTIC

Status SolverObject::SolveBoard(const char* inBoardFile, const char* outBoardFile,
                                const char* outProbFile, Bool16 validateFlag) {
    if (!inBoardFile || !outBoardFile || !outProbFile) {
        return Fail(kNullPointer, "SolveBoard needs three paths");
    }
    {
        // The lock covers only the change of source, not the run, so that Cancel can get in while
        // the board is being solved. The Solver's token must come from this new source, or a stop
        // requested on `cancel_` would not reach it.
        std::lock_guard lock(cancelMutex_);
        cancel_ = std::stop_source();
        solver_.Cancellation(cancel_.get_token());
    }
    brenlow3::SolveOptions options;
    options.Validate = FromBool16(validateFlag);
    const Status status = Guard([&] {
        solver_.SolveBoard(inBoardFile, outBoardFile, outProbFile, options);
        return kOk;
    });
    std::lock_guard lock(cancelMutex_);
    // Disarmed after a success and a failure alike, since Guard lets no exception past this point.
    cancel_ = std::stop_source(std::nostopstate);
    return status;
}

// A call before SolveBoard has armed the source does nothing and is not remembered for the run
// that follows.
Status SolverObject::Cancel() {
    std::lock_guard lock(cancelMutex_);
    if (cancel_.stop_possible()) {
        cancel_.request_stop();
    }
    return kOk;
}

}  // namespace brenlow3::component::detail
