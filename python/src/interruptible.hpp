// The body of RunInterruptible (common.hpp).
#pragma once

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>

namespace brenlow3_python {

template <typename Work>
bool RunInterruptible(Work&& work, std::stop_source& stop, const std::optional<double>& timeLimit) {
    using Clock = std::chrono::steady_clock;
    // A limit beyond some thirty years is never reached: not armed at all.
    constexpr double kLongestArmed = 1e9;
    const bool armed = timeLimit && *timeLimit <= kLongestArmed;
    const Clock::time_point deadline =
        armed ? Clock::now() + std::chrono::duration_cast<Clock::duration>(
                                   std::chrono::duration<double>(std::max(0.0, *timeLimit)))
              : Clock::time_point::max();
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;
    bool timedOut = false;
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        std::jthread worker([&] {
            try {
                work();
            } catch (...) {
                failure = std::current_exception();
            }
            std::lock_guard lock(mutex);
            finished = true;
            done.notify_all();
        });
        constexpr auto kPoll = std::chrono::milliseconds(20);
        std::unique_lock lock(mutex);
        while (!finished) {
            const auto wake = std::min(deadline, Clock::now() + kPoll);
            done.wait_until(lock, wake, [&] { return finished; });
            if (finished) break;
            if (!timedOut && !interrupted && Clock::now() >= deadline) {
                timedOut = true;
                stop.request_stop();
            }
            if (!interrupted) {
                lock.unlock();
                {
                    py::gil_scoped_acquire acquire;
                    if (PyErr_CheckSignals() != 0) {
                        interrupted = true;
                        stop.request_stop();
                    }
                }
                lock.lock();
            }
        }
        lock.unlock();
    }  // the worker is joined, then the GIL taken back
    if (interrupted) throw py::error_already_set();
    if (failure) std::rethrow_exception(failure);
    return timedOut;
}

}  // namespace brenlow3_python
