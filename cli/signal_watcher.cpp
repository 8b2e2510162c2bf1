#include "signal_watcher.hpp"

#include <pthread.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <ctime>
#include <system_error>

namespace brenlow3_cli {
namespace {

// How long the work may take to end after the first signal.
constexpr std::time_t kGraceSeconds = 5;

sigset_t Watched() {
    sigset_t set;
    sigemptyset(&set);
    sigaddset(&set, SIGINT);
    sigaddset(&set, SIGTERM);
    return set;
}

}  // namespace

SignalWatcher::SignalWatcher() {
    const sigset_t set = Watched();
    pthread_sigmask(SIG_BLOCK, &set, nullptr);
    try {
        thread_ = std::thread([this] { Watch(); });
    } catch (const std::system_error&) {
        // No thread to wait for them: the signals keep their usual effect.
        pthread_sigmask(SIG_UNBLOCK, &set, nullptr);
    }
}

SignalWatcher::~SignalWatcher() {
    if (!thread_.joinable()) return;
    finishing_.store(true);
    // Wakes the watching thread, which then sees that the program is ending.
    pthread_kill(thread_.native_handle(), SIGTERM);
    thread_.join();
}

void SignalWatcher::Watch() {
    const sigset_t set = Watched();
    int signal = 0;
    while (sigwait(&set, &signal) != 0) {
    }
    if (finishing_.load()) return;
    if (atOnce_.load()) ::_exit(128 + signal);
    caught_.store(signal);
    stop_.request_stop();

    timespec grace{kGraceSeconds, 0};
    for (;;) {
        const int second = sigtimedwait(&set, nullptr, &grace);
        if (second < 0 && errno == EINTR) continue;
        if (finishing_.load()) return;
        // A second signal, or the work did not end in time (blocked, say, in
        // opening a named pipe that has no reader): the line all the same.
        Report();
        ::_exit(128 + caught_.load());
    }
}

void SignalWatcher::Report() noexcept {
    if (reported_.exchange(true)) return;
    const char* line = caught_.load() == SIGINT ? "brenlow3: interrupted by SIGINT\n"
                                                : "brenlow3: interrupted by SIGTERM\n";
    for (std::size_t left = std::strlen(line); left > 0;) {
        const ssize_t written = ::write(STDERR_FILENO, line, left);
        if (written < 0 && errno == EINTR) continue;
        if (written <= 0) return;
        line += written;
        left -= static_cast<std::size_t>(written);
    }
}

}  // namespace brenlow3_cli
