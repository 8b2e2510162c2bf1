// The body of RunInterruptible (common.hpp).
#pragma once

#include <unistd.h>

#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <memory>
#include <mutex>
#include <thread>

namespace brenlow3_python {

// Whether this is the interpreter's main thread, the one Python runs its
// signal handlers on.
inline bool OnMainThread() {
    const py::object main = py::module_::import("threading").attr("main_thread")();
    return main.attr("ident").cast<unsigned long>() == PyThread_get_thread_ident();
}

// The thread that runs the main thread's work while the main thread looks
// for signals. One lives per interpreter, made at the first run on the main
// thread and kept by the module (as its attribute _main_thread_worker), so
// that a run costs a hand-over and not the making of a thread. Both sides
// spin a little before they sleep: a short run is handed over and back in a
// few microseconds. It never touches Python.
class MainThreadWorker {
public:
    MainThreadWorker() : process_(::getpid()), thread_(std::make_unique<std::thread>([this] { Loop(); })) {}
    MainThreadWorker(const MainThreadWorker&) = delete;
    MainThreadWorker& operator=(const MainThreadWorker&) = delete;

    ~MainThreadWorker() {
        {
            std::lock_guard lock(mutex_);
            stopping_ = true;
        }
        wake_.notify_one();
        thread_->join();
    }

    // Whether this was made in the parent of this forked process.
    bool Forked() const { return ::getpid() != process_; }

    // Whether this process's thread is there and free to take a run.
    bool Ready() const { return ::getpid() == process_ && state_.load(std::memory_order_acquire) == kIdle; }

    // Hands `run(argument)` to the thread; it must not throw.
    void Post(void (*run)(void*), void* argument) {
        {
            std::lock_guard lock(mutex_);
            run_ = run;
            argument_ = argument;
            state_.store(kQueued, std::memory_order_release);
        }
        wake_.notify_one();
    }

    // Waits at most `timeout` for the posted run; true once it has ended,
    // and the thread is then free for the next.
    bool WaitFor(std::chrono::milliseconds timeout) {
        if (SpinUntil([this] { return state_.load(std::memory_order_acquire) == kDone; })) return Finish();
        std::unique_lock lock(mutex_);
        if (!finished_.wait_for(lock, timeout, [this] { return state_.load(std::memory_order_acquire) == kDone; })) {
            return false;
        }
        lock.unlock();
        return Finish();
    }

private:
    static constexpr int kIdle = 0;
    static constexpr int kQueued = 1;
    static constexpr int kDone = 2;

    template <typename Condition>
    static bool SpinUntil(Condition condition) {
        constexpr auto kSpin = std::chrono::microseconds(200);
        const auto until = std::chrono::steady_clock::now() + kSpin;
        do {
            for (int i = 0; i < 64; ++i) {
                if (condition()) return true;
            }
            std::this_thread::yield();
        } while (std::chrono::steady_clock::now() < until);
        return condition();
    }

    bool Finish() {
        state_.store(kIdle, std::memory_order_release);
        return true;
    }

    void Loop() {
        for (;;) {
            if (!SpinUntil([this] { return state_.load(std::memory_order_acquire) == kQueued; })) {
                std::unique_lock lock(mutex_);
                wake_.wait(lock, [this] { return stopping_ || state_.load(std::memory_order_acquire) == kQueued; });
                if (state_.load(std::memory_order_acquire) != kQueued) return;  // stopping
            }
            run_(argument_);
            {
                std::lock_guard lock(mutex_);
                state_.store(kDone, std::memory_order_release);
            }
            finished_.notify_one();
        }
    }

    const pid_t process_;
    std::mutex mutex_;
    std::condition_variable wake_;
    std::condition_variable finished_;
    bool stopping_ = false;
    std::atomic<int> state_{kIdle};
    void (*run_)(void*) = nullptr;
    void* argument_ = nullptr;
    std::unique_ptr<std::thread> thread_;  // last: starts once the rest is set up
};

// The interpreter's worker, made at the first call; held by the module, so
// that it is stopped and joined when the module goes at exit. When that one
// is busy (a signal handler solving while a run of the main thread waits),
// the call gets one of its own in `spare`.
inline MainThreadWorker& TheMainThreadWorker(std::unique_ptr<MainThreadWorker>& spare) {
    py::module_ module = py::module_::import("brenlow3._native");
    constexpr const char* kName = "_main_thread_worker";
    const py::object held = py::getattr(module, kName, py::none());
    if (py::isinstance<py::capsule>(held)) {
        auto* worker = py::reinterpret_borrow<py::capsule>(held).get_pointer<MainThreadWorker>();
        if (worker->Ready()) return *worker;
        if (worker->Forked()) {
            // Left from the parent of a fork: a new one takes its place.
            module.attr(kName) = py::none();
        } else {
            spare = std::make_unique<MainThreadWorker>();
            return *spare;
        }
    }
    auto owned = std::make_unique<MainThreadWorker>();
    MainThreadWorker& worker = *owned;
    py::capsule capsule(owned.release(), [](void* p) {
        // A forked child holds a copy of the parent's worker but not its
        // thread, and its mutex and condition variables may show waiters that
        // never come back: that copy is left as it is, never destroyed.
        auto* worker = static_cast<MainThreadWorker*>(p);
        if (!worker->Forked()) delete worker;
    });
    module.attr(kName) = capsule;
    return worker;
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
    struct Task {
        Work& work;
        std::exception_ptr failure;
        static void Run(void* self) {
            auto& task = *static_cast<Task*>(self);
            try {
                task.work();
            } catch (...) {
                task.failure = std::current_exception();
            }
        }
    } task{work, nullptr};
    std::unique_ptr<MainThreadWorker> spare;
    MainThreadWorker& worker = TheMainThreadWorker(spare);
    bool interrupted = false;
    {
        py::gil_scoped_release release;
        worker.Post(&Task::Run, &task);
        constexpr auto kPoll = std::chrono::milliseconds(20);
        while (!worker.WaitFor(kPoll)) {
            if (interrupted) continue;
            py::gil_scoped_acquire acquire;
            if (PyErr_CheckSignals() != 0) {
                interrupted = true;
                stop.request_stop();
            }
        }
    }  // the run has ended; the GIL is taken back
    if (interrupted) throw py::error_already_set();
    if (task.failure) std::rethrow_exception(task.failure);
}

}  // namespace brenlow3_python
