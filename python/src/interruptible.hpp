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

// Whether this is the interpreter's main thread, the one Python runs its
// signal handlers on.
inline bool OnMainThread() {
    const py::object main = py::module_::import("threading").attr("main_thread")();
    return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

template <typename Work>
void RunInterruptible(Work&& work, std::stop_source& stop) {
    // Python handles signals on its main thread only: elsewhere there is
    // nothing to look for, and the work runs here, the GIL released.
    if (!OnMainThread()) {
        py::gil_scoped_release release;
        work();
        return;
    }
    std::mutex mutex;
    std::condition_variable done;
    bool finished = false;
    std::exception_ptr failure;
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
        while (!done.wait_for(lock, kPoll, [&] { return finished; })) {
            if (interrupted) continue;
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
    }  // the worker is joined, then the GIL taken back
    if (interrupted) throw py::error_already_set();
    if (failure) std::rethrow_exception(failure);
}

}  // namespace brenlow3_python
