/*
 * Serves one Solver: its properties are passed straight through, and SolveBoard runs it on three
 * file paths. The state kept beside the Solver is the stop source of the current run, guarded by
 * cancelMutex_. SolveBoard installs a fresh source and gives the Solver its token, Cancel requests
 * a stop on it, and the end of the run puts back a source that cannot be stopped.
 */
#include "component/objects.hpp"

namespace brenlow3::component::detail {

SolverObject::SolverObject() : ObjectBase(kSolverInterfaceId) {}

Status SolverObject::GetMessages(_MessageList** list) {
    if (!list) return Fail(kNullPointer, "null pointer for a result");
    *list = nullptr;
    // The result is already null at this point, so a call that fails before handing out a list
    // leaves no stale pointer with the caller.
    return Guard([&] { return HandOutList(solver_.Messages(), list); });
}

Status SolverObject::SetMessages(_MessageList* list) {
    std::shared_ptr<MessageList> taken;
    // A refused list changes nothing: the solver is given its new list after this check, so it
    // keeps the one it had.
    if (!TakeList(list, taken)) {
        return Fail(kInvalidArgument, "the message list is not one of this library");
    }
    solver_.Messages(std::move(taken));
    return kOk;
}

// The properties: each read copies the Solver's value out, each write stores it.
Status SolverObject::GetKillFlag(Bool16* value) { return Out(value, ToBool16(solver_.KillFlag())); }

// Flags cross the interface as Bool16 and are converted here and in the getters; the numeric
// properties pass unchanged.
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

Status SolverObject::GetCCounter(std::int32_t* value) { return Out(value, solver_.CCounter()); }

Status SolverObject::SetCCounter(std::int32_t value) {
    solver_.CCounter(value);
    return kOk;
}

Status SolverObject::GetKPCounter(std::int32_t* value) { return Out(value, solver_.KPCounter()); }

Status SolverObject::SetKPCounter(std::int32_t value) {
    solver_.KPCounter(value);
    return kOk;
}

Status SolverObject::GetRunTime(std::int32_t* value) { return Out(value, solver_.RunTime()); }

Status SolverObject::SetRunTime(std::int32_t value) {
    solver_.RunTime(value);
    return kOk;
}

Status SolverObject::GetKPCycles(std::int32_t* value) { return Out(value, solver_.KPCycles()); }

Status SolverObject::SetKPCycles(std::int32_t value) {
    solver_.KPCycles(value);
    return kOk;
}

Status SolverObject::GetMaxNPCombos(double* value) { return Out(value, solver_.MaxNPCombos()); }

Status SolverObject::SetMaxNPCombos(double value) {
    solver_.MaxNPCombos(value);
    return kOk;
}

Status SolverObject::GetMaxPCombos(double* value) { return Out(value, solver_.MaxPCombos()); }

Status SolverObject::SetMaxPCombos(double value) {
    solver_.MaxPCombos(value);
    return kOk;
}

Status SolverObject::GetMyMaxCombos(double* value) { return Out(value, solver_.MyMaxCombos()); }

Status SolverObject::SetMyMaxCombos(double value) {
    solver_.MyMaxCombos(value);
    return kOk;
}

Status SolverObject::GetComboPercent(double* value) { return Out(value, solver_.ComboPercent()); }

Status SolverObject::SetComboPercent(double value) {
    solver_.ComboPercent(value);
    return kOk;
}

Status SolverObject::GetTotNumCount(std::int32_t* value) {
    return Out(value, solver_.TotNumCount());
}

Status SolverObject::SetTotNumCount(std::int32_t value) {
    solver_.TotNumCount(value);
    return kOk;
}

Status SolverObject::GetTotMineCount(std::int32_t* value) {
    return Out(value, solver_.TotMineCount());
}

Status SolverObject::SetTotMineCount(std::int32_t value) {
    solver_.TotMineCount(value);
    return kOk;
}

Status SolverObject::GetTotQCount(std::int32_t* value) { return Out(value, solver_.TotQCount()); }

Status SolverObject::SetTotQCount(std::int32_t value) {
    solver_.TotQCount(value);
    return kOk;
}

Status SolverObject::GetKPCombosValidated(std::int32_t* value) {
    return Out(value, solver_.KPCombosValidated());
}

Status SolverObject::SetKPCombosValidated(std::int32_t value) {
    solver_.KPCombosValidated(value);
    return kOk;
}

Status SolverObject::GetKpCombosFailed(std::int32_t* value) {
    return Out(value, solver_.KpCombosFailed());
}

Status SolverObject::SetKpCombosFailed(std::int32_t value) {
    solver_.KpCombosFailed(value);
    return kOk;
}

// Blocks until the solver is done. One object serves one run at a time: a second call would
// replace cancel_, and Cancel could no longer reach the first run.
Status SolverObject::SolveBoard(const char* inBoardFile, const char* outBoardFile,
                                const char* outProbFile, Bool16 validateFlag) {
    if (!inBoardFile || !outBoardFile || !outProbFile) {
        return Fail(kNullPointer, "SolveBoard needs three paths");
    }
    {
        std::lock_guard lock(cancelMutex_);
        // A stop request cannot be taken back, so each run needs a new source; a used one would
        // tell the next run to stop at once. Making it and handing over its token under one lock
        // means that Cancel never finds a new source whose token the solver lacks.
        cancel_ = std::stop_source();
        solver_.Cancellation(cancel_.get_token());
    }
    // The lock is released before the run, since Cancel has to take it meanwhile. The status is
    // kept rather than returned at once, so that a failed run also reaches the reset below.
    const Status status = Guard([&] {
        solver_.SolveBoard(inBoardFile, outBoardFile, outProbFile, FromBool16(validateFlag));
        return kOk;
    });
    std::lock_guard lock(cancelMutex_);
    cancel_ = std::stop_source(std::nostopstate);
    return status;
}

// Asks for a stop without waiting for it; kOk does not say that a run was in progress or that it
// has ended.
Status SolverObject::Cancel() {
    std::lock_guard lock(cancelMutex_);
    // False between runs, when the source has no stop state. A Cancel that comes before SolveBoard
    // is therefore dropped, not saved for the next run.
    if (cancel_.stop_possible()) {
        cancel_.request_stop();
    }
    return kOk;
}

}  // namespace brenlow3::component::detail
