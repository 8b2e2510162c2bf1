#include "play_games.hpp"

#include <algorithm>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <functional>
#include <map>
#include <mutex>
#include <optional>
#include <stop_token>
#include <thread>
#include <vector>

#include "brenlow3/errors.hpp"
#include "common/deadline.hpp"

namespace brenlow3::play {

Board PositionBoard(const GameView& view) {
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(view.Rows));
    for (std::int32_t r = 0; r < view.Rows; ++r) {
        std::vector<std::string>& row = rows[static_cast<std::size_t>(r)];
        row.reserve(static_cast<std::size_t>(view.Columns));
        for (std::int32_t c = 0; c < view.Columns; ++c) {
            const std::int8_t cell = view.At(r, c);
            row.push_back(cell == kUnknownCell ? std::string("?") : std::to_string(cell));
        }
    }
    return Board::FromRows(rows);
}

namespace {

using Clock = std::chrono::steady_clock;

// What the games of one chunk (or the games of it played before a stop) gave.
struct ChunkResult {
    std::int64_t Played = 0;
    std::int64_t Wins = 0;
    std::int64_t Losses[3] = {0, 0, 0};  // by LossKind
    // With LostGame only: each lost game's seed and cells as the player saw
    // them (a byte a cell; the board of texts is made when it is handed on).
    std::vector<std::pair<std::uint64_t, std::vector<std::int8_t>>> Lost;
};

// The state the workers and the caller's thread share. The workers take
// chunks in order and file their results; the caller's thread hands the
// results on in the order of the chunks. A worker takes no chunk more than
// `ahead_` chunks past the first one not handed on yet, so that a slow game
// does not let the positions of lost games pile up.
class Run {
public:
    Run(const PlayOptions& options, std::int64_t chunkSize, Clock::time_point start)
        : options_(options),
          chunkSize_(chunkSize),
          chunks_((options.Games + chunkSize - 1) / chunkSize),
          ahead_(8 * static_cast<std::int64_t>(options.Jobs)),
          deadline_(options.TimeLimit, start),
          wake_(halt_.get_token(), [this] {
              std::lock_guard lock(mutex_);
              filed_.notify_all();
              taken_.notify_all();
          }) {
    }

    // Stops the workers after the game each is playing (which does not count).
    void Halt() { halt_.request_stop(); }

    // Counts a worker in before its thread starts; Work counts it out.
    void Enlist() {
        std::lock_guard lock(mutex_);
        ++working_;
    }
    void Discharge() {
        std::lock_guard lock(mutex_);
        --working_;
        filed_.notify_all();
    }

    // A worker's thread: takes chunks and plays their games until none is
    // left or the run halts.
    void Work() {
        const std::stop_token halt = halt_.get_token();
        try {
            Player player(options_.Player);
            std::int64_t chunk = 0;
            while (Take(halt, chunk)) File(chunk, PlayChunk(chunk, player, halt));
        } catch (...) {
            Fail(std::current_exception());
        }
        Discharge();
    }

    // On the caller's thread: hands the results on in the order of the
    // chunks as they come, until the workers end, and sums them up.
    void Collect(PlayResult& result) {
        std::unique_lock lock(mutex_);
        Clock::time_point lastProgress = Clock::now();
        std::int64_t reported = -1;
        for (;;) {
            // Awake at the time limit too: it halts a game whose mines are
            // still being placed (between moves the workers see it themselves).
            Clock::time_point wake = Clock::now() + std::chrono::milliseconds(100);
            if (deadline_.Armed()) wake = std::min(wake, *deadline_.At());
            filed_.wait_until(lock, wake, [&] { return working_ == 0 || done_.contains(handedOn_); });
            if (working_ > 0 && deadline_.Passed() && !halt_.stop_requested()) {
                timedOut_ = true;
                lock.unlock();
                halt_.request_stop();  // its callback takes the lock
                lock.lock();
            }
            while (done_.contains(handedOn_)) {
                auto node = done_.extract(handedOn_);
                ++handedOn_;
                taken_.notify_all();
                lock.unlock();
                HandOn(node.mapped(), result);
                lock.lock();
            }
            if (working_ == 0) break;
            const Clock::time_point now = Clock::now();
            if (options_.Progress && result.Games != reported &&
                now - lastProgress >= std::chrono::milliseconds(100)) {
                lastProgress = now;
                reported = result.Games;
                lock.unlock();
                options_.Progress(result.Games, result.Wins);
                lock.lock();
            }
        }
        // After a halt, chunks behind one that was cut short: still in order.
        std::map<std::int64_t, ChunkResult> rest = std::move(done_);
        const std::exception_ptr failure = failure_;
        result.TimedOut = timedOut_;
        lock.unlock();
        if (failure) std::rethrow_exception(failure);
        for (const auto& [chunk, done] : rest) HandOn(done, result);
        if (options_.Progress) options_.Progress(result.Games, result.Wins);
    }

private:
    bool Take(const std::stop_token& halt, std::int64_t& chunk) {
        std::unique_lock lock(mutex_);
        taken_.wait(lock, [&] {
            return halt.stop_requested() || next_ >= chunks_ || next_ < handedOn_ + ahead_;
        });
        if (halt.stop_requested() || next_ >= chunks_) return false;
        chunk = next_++;
        return true;
    }

    // Whether the game being played stops before its next move: the run
    // halted, or its time is up (which halts it).
    bool Stopping(const std::stop_token& halt) {
        if (halt.stop_requested()) return true;
        if (!deadline_.Passed()) return false;
        {
            std::lock_guard lock(mutex_);
            timedOut_ = true;
        }
        halt_.request_stop();
        return true;
    }

    ChunkResult PlayChunk(std::int64_t chunk, Player& player, const std::stop_token& halt) {
        ChunkResult result;
        const std::int64_t first = chunk * chunkSize_;
        const std::int64_t last = std::min(first + chunkSize_, options_.Games);
        const auto next = [&](const GameView& view) { return player.Next(view, halt); };
        const auto stop = [&] { return Stopping(halt); };
        for (std::int64_t i = first; i < last && !stop(); ++i) {
            const std::uint64_t seed = options_.Seed + static_cast<std::uint64_t>(i);
            // A large board's mines take seconds to place: a halt cuts that short too.
            std::optional<Game> made;
            try {
                made.emplace(options_.Game, seed, halt);
            } catch (const CancelledError&) {
                if (!halt.stop_requested()) throw;
                break;
            }
            Game& game = *made;
            player.Reset();
            std::optional<GameOutcome> outcome;
            try {
                outcome = PlayOut(game, next, stop, halt);
            } catch (const CancelledError&) {
                if (!halt.stop_requested()) throw;
                break;  // halted inside a move: the game does not count
            }
            if (!outcome) break;
            ++result.Played;
            if (outcome->Won) {
                ++result.Wins;
                continue;
            }
            ++result.Losses[static_cast<int>(outcome->Loss)];
            if (options_.LostGame) {
                const GameView view = game.View();
                const std::size_t cells =
                    static_cast<std::size_t>(view.Rows) * static_cast<std::size_t>(view.Columns);
                result.Lost.emplace_back(seed,
                                         std::vector<std::int8_t>(view.Cells, view.Cells + cells));
            }
        }
        return result;
    }

    void File(std::int64_t chunk, ChunkResult result) {
        std::lock_guard lock(mutex_);
        done_.emplace(chunk, std::move(result));
        filed_.notify_all();
    }

    void Fail(std::exception_ptr failure) {
        {
            std::lock_guard lock(mutex_);
            if (!failure_) failure_ = std::move(failure);
        }
        halt_.request_stop();
    }

    void HandOn(const ChunkResult& done, PlayResult& result) {
        if (options_.LostGame) {
            for (const auto& [seed, cells] : done.Lost) {
                const GameView view{options_.Game.Rows, options_.Game.Columns, options_.Game.Mines,
                                    cells.data()};
                options_.LostGame(seed, PositionBoard(view));
            }
        }
        result.Games += done.Played;
        result.Wins += done.Wins;
        result.LossesAtFirstGuess += done.Losses[static_cast<int>(LossKind::FirstGuess)];
        result.LossesAtFiftyFifty += done.Losses[static_cast<int>(LossKind::FiftyFifty)];
        result.LossesElsewhere += done.Losses[static_cast<int>(LossKind::Elsewhere)];
    }

    const PlayOptions& options_;
    const std::int64_t chunkSize_;
    const std::int64_t chunks_;
    const std::int64_t ahead_;
    detail::Deadline deadline_;

    std::mutex mutex_;
    std::condition_variable filed_;  // a chunk's results filed, or a worker ended
    std::condition_variable taken_;  // a chunk handed on (the window moved), or a halt
    std::int64_t next_ = 0;          // the next chunk to take
    std::int64_t handedOn_ = 0;      // the first chunk not handed on yet
    std::int32_t working_ = 0;
    std::map<std::int64_t, ChunkResult> done_;
    std::exception_ptr failure_;
    bool timedOut_ = false;

    std::stop_source halt_;
    std::stop_callback<std::function<void()>> wake_;  // wakes every waiting thread on a halt
};

void CheckOptions(const PlayOptions& options) {
    if (options.Games < 0) {
        throw std::invalid_argument("cannot play " + std::to_string(options.Games) + " games");
    }
    if (options.Jobs < 1 || options.Jobs > PlayOptions::kMaxJobs) {
        throw std::invalid_argument("cannot play on " + std::to_string(options.Jobs) +
                                    " threads: from 1 to " + std::to_string(PlayOptions::kMaxJobs));
    }
    if (options.TimeLimit && !(*options.TimeLimit >= 0)) {
        throw std::invalid_argument("a time limit cannot be " + std::to_string(*options.TimeLimit) +
                                    " seconds");
    }
    // The settings, without placing the mines of a game (seconds on a large board).
    Game::Check(options.Game);
}

}  // namespace

}  // namespace brenlow3::play

namespace brenlow3 {

PlayResult PlayGames(const PlayOptions& options) {
    const play::Clock::time_point start = play::Clock::now();
    play::CheckOptions(options);
    PlayResult result;
    if (options.Games > 0 && !options.Cancellation.stop_requested()) {
        // Chunks small enough to share the games out evenly, large enough
        // that taking one costs little against its games.
        const std::int64_t jobs = options.Jobs;
        const std::int64_t chunkSize = std::clamp<std::int64_t>(options.Games / (jobs * 32), 1, 64);
        const auto threads = static_cast<std::int32_t>(std::min<std::int64_t>(jobs, options.Games));
        play::Run run(options, chunkSize, start);
        const std::stop_callback cancel(options.Cancellation, [&run] { run.Halt(); });
        std::vector<std::jthread> workers;
        workers.reserve(static_cast<std::size_t>(threads));
        try {
            for (std::int32_t t = 0; t < threads; ++t) {
                run.Enlist();
                try {
                    workers.emplace_back([&run] { run.Work(); });
                } catch (...) {
                    run.Discharge();
                    throw;
                }
            }
            run.Collect(result);
        } catch (...) {
            // The workers stop before the run they share goes.
            run.Halt();
            workers.clear();
            throw;
        }
        workers.clear();
    }
    result.Cancelled = result.Games < options.Games;
    result.Seconds = std::chrono::duration<double>(play::Clock::now() - start).count();
    result.WinRate = result.Games > 0
                         ? static_cast<double>(result.Wins) / static_cast<double>(result.Games)
                         : 0.0;
    result.Interval = JeffreysInterval(result.Wins, result.Games);
    result.GamesPerSecond =
        result.Seconds > 0 ? static_cast<double>(result.Games) / result.Seconds : 0.0;
    return result;
}

}  // namespace brenlow3
