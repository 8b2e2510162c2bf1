// SIGINT and SIGTERM for the whole program. The watcher blocks both in the
// thread that makes it and in every thread started after it (so it must be
// made first, before any other thread), and waits for them on a thread of its
// own. A signal asks the stop source to stop: the runs observe its token,
// end with a CancelledError and their writers remove the temporary files in
// flight; the program then exits with 128 + the signal (130, 143). A second
// signal, or work that has not ended a few seconds after the first, ends the
// program at once.
#pragma once

#include <atomic>
#include <stop_token>
#include <thread>

namespace brenlow3_cli {

class SignalWatcher {
public:
    SignalWatcher();
    // Stops the watching thread (the signals stay blocked).
    ~SignalWatcher();
    SignalWatcher(const SignalWatcher&) = delete;
    SignalWatcher& operator=(const SignalWatcher&) = delete;

    // Asked to stop once a signal came.
    std::stop_token Token() const noexcept { return stop_.get_token(); }
    // The signal that came (SIGINT or SIGTERM), 0 while none has.
    int Caught() const noexcept { return caught_.load(); }
    // The exit status for the signal that came.
    int ExitCode() const noexcept { return 128 + Caught(); }
    // For work that writes nothing (and so has nothing to undo): a signal
    // ends the program at once.
    void ExitAtOnce() noexcept { atOnce_.store(true); }
    // Writes "brenlow3: interrupted by SIGINT" (or SIGTERM) on standard
    // error, once whoever asks: the program at its end, or the watcher when
    // it ends the program at once.
    void Report() noexcept;

private:
    void Watch();

    std::stop_source stop_;
    std::atomic<int> caught_{0};
    std::atomic<bool> finishing_{false};
    std::atomic<bool> atOnce_{false};
    std::atomic<bool> reported_{false};
    std::thread thread_;
};

}  // namespace brenlow3_cli
