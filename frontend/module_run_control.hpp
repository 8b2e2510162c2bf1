// Stops a module's computation from another thread: the run object of the
// computation under way is published here while it runs, and a cancel
// reaches it through the module's cancel entry. A cancel before the run is
// published holds: the run is then refused, and never starts.
#pragma once

#include <mutex>

namespace interface {

template <class Run>
class ModuleRunControl {
public:
    using CancelEntry = void (*)(Run*);

    void Cancel() {
        std::lock_guard lock(mutex_);
        cancelled_ = true;
        if (run_ && cancel_) cancel_(run_);
    }
    bool CancelRequested() const {
        std::lock_guard lock(mutex_);
        return cancelled_;
    }
    // Whether a computation is under way and can be reached by Cancel.
    bool Published() const {
        std::lock_guard lock(mutex_);
        return run_ != nullptr;
    }
    // False once a cancel was asked for: the run must not start.
    bool Publish(Run* run, CancelEntry cancel) {
        std::lock_guard lock(mutex_);
        if (cancelled_) return false;
        run_ = run;
        cancel_ = cancel;
        return true;
    }
    void Withdraw() {
        std::lock_guard lock(mutex_);
        run_ = nullptr;
    }

private:
    mutable std::mutex mutex_;
    Run* run_ = nullptr;
    CancelEntry cancel_ = nullptr;
    bool cancelled_ = false;
};

}  // namespace interface
