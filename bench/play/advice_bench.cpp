// The time of an advice on the positions its win chance must cover exactly:
// positions of real games with at most 20 covered cells, and positions with
// at most 5,000 placements. Games of each level are played from their seeds
// by opening random safe cells, and again by the player's moves (the
// game's flood opening around every 0, a game the player loses ending there);
// the mines the position proves are marked "M", as a player flags them, and
// the first position of each game with at most 20 "?" cells left is taken,
// and the first with 1,001 to 5,000 placements. Each position is advised on
// with the level's mine total (five moves listed), and the figures say how
// many were valued exactly and how long the advice took. Then boards of 20
// covered cells with nothing open, of several shapes, with every mine count.
//
//   brenlow3_advice_bench [GAMES]     (default 200 games a level)
#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "brenlow3/advice.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/play.hpp"
#include "brenlow3/probability.hpp"

namespace {

using Clock = std::chrono::steady_clock;

// The position with the mines it proves marked "M".
brenlow3::Board BoardOf(const brenlow3::GameView& view) {
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(view.Rows));
    for (std::int32_t r = 0; r < view.Rows; ++r)
        for (std::int32_t c = 0; c < view.Columns; ++c)
            rows[static_cast<std::size_t>(r)].push_back(view.At(r, c) == brenlow3::kUnknownCell
                                                            ? "?"
                                                            : std::to_string(view.At(r, c)));
    brenlow3::Board board = brenlow3::Board::FromRows(rows);
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = view.Mines;
    for (const brenlow3::CellPosition& mine : brenlow3::ComputeMineProbabilities(board, engine).MineCells())
        board.Value(mine.Row, mine.Column, "M");
    return board;
}

std::int64_t Covered(const brenlow3::Board& board) {
    std::int64_t covered = 0;
    for (std::int32_t r = 0; r < board.RowCount(); ++r)
        for (std::int32_t c = 0; c < board.ColumnCount(); ++c) covered += board.Value(r, c) == "?";
    return covered;
}

struct Sample {
    double seconds = 0;
    bool exact = false;
    std::int64_t covered = 0;
    double placements = 0;
};

void Report(const char* what, std::vector<Sample> samples) {
    if (samples.empty()) {
        std::printf("%-34s no positions\n", what);
        return;
    }
    std::sort(samples.begin(), samples.end(), [](const Sample& a, const Sample& b) { return a.seconds < b.seconds; });
    const auto exact = std::count_if(samples.begin(), samples.end(), [](const Sample& s) { return s.exact; });
    const auto at = [&](double share) {
        return samples[std::min(samples.size() - 1, static_cast<std::size_t>(share * static_cast<double>(samples.size())))]
            .seconds;
    };
    double placements = 0;
    std::int64_t covered = 0;
    std::int64_t exactCovered = 0;
    for (const Sample& s : samples) {
        placements = std::max(placements, s.placements);
        covered = std::max(covered, s.covered);
        if (s.exact) exactCovered = std::max(exactCovered, s.covered);
    }
    std::printf("%-34s %5zu positions  exact %5.1f%%  median %8.2f ms  99%% %8.2f ms  max %8.2f ms  (most placements %.0f; most \"?\" %lld, of one valued exactly %lld)\n",
                what, samples.size(), 100.0 * static_cast<double>(exact) / static_cast<double>(samples.size()),
                1e3 * at(0.5), 1e3 * at(0.99), 1e3 * samples.back().seconds, placements,
                static_cast<long long>(covered), static_cast<long long>(exactCovered));
}

Sample Time(const brenlow3::GameView& view) {
    const brenlow3::Board board = BoardOf(view);  // (the marking is not timed)
    brenlow3::ProbabilityOptions engine;
    engine.MineTotal = view.Mines;
    Sample sample;
    sample.placements = brenlow3::ComputeMineProbabilities(board, engine).Placements().get_d();
    brenlow3::AdviceOptions options;
    options.MineTotal = view.Mines;
    const auto start = Clock::now();
    const brenlow3::Advice advice = brenlow3::Advise(board, options);
    sample.seconds = std::chrono::duration<double>(Clock::now() - start).count();
    sample.exact = advice.Best && advice.Best->Exact;
    sample.covered = Covered(board);
    return sample;
}

}  // namespace

int main(int argc, char** argv) {
    const int games = argc > 1 ? std::atoi(argv[1]) : 200;
    for (const bool byPlayer : {false, true})
    for (const char* level : {"beginner", "intermediate", "expert"}) {
        const brenlow3::GameSettings settings = *brenlow3::LevelNamed(level);
        std::vector<Sample> small;
        std::vector<Sample> counted;
        std::mt19937 random(12345);
        for (int seed = 0; seed < games; ++seed) {
            brenlow3::Game game(settings, static_cast<std::uint64_t>(seed));
            brenlow3::Player player;
            bool smallTaken = false;
            bool countedTaken = false;
            while (game.Status() == brenlow3::GameStatus::Playing && !(smallTaken && countedTaken)) {
                const brenlow3::GameView view = game.View();
                std::vector<brenlow3::CellPosition> safe;
                for (std::int32_t r = 0; r < view.Rows; ++r)
                    for (std::int32_t c = 0; c < view.Columns; ++c)
                        if (view.At(r, c) == brenlow3::kUnknownCell && !game.IsMine({r, c})) safe.push_back({r, c});
                const brenlow3::Board board = BoardOf(view);
                const std::int64_t covered = Covered(board);
                if (!smallTaken && covered <= 20) {
                    small.push_back(Time(view));
                    smallTaken = true;
                } else if (!countedTaken && covered <= 400) {
                    brenlow3::ProbabilityOptions engine;
                    engine.MineTotal = view.Mines;
                    const double placements = brenlow3::ComputeMineProbabilities(board, engine).Placements().get_d();
                    if (placements > 1000 && placements <= 5000) {
                        counted.push_back(Time(view));
                        countedTaken = true;
                    }
                }
                game.Open(byPlayer ? player.Next(view).Cell : safe[random() % safe.size()]);
            }
        }
        std::printf("%s (%d games, %s)\n", level, games, byPlayer ? "moves of the player" : "random safe cells");
        Report("  at most 20 covered cells", small);
        Report("  1,001 to 5,000 placements", counted);
        std::fflush(stdout);
    }
    // Boards of 20 covered cells with nothing open, every mine count: the
    // hardest positions of that size (the most placements, C(20, k), and
    // no number to prune them). Each shape is a board of "?" cells; the
    // last has a row of "M" and blank cells below, its total counting the
    // "M"s. A limit of 30 s each.
    struct Shape {
        const char* name;
        std::vector<std::vector<std::string>> rows;
        std::int64_t known;  // "M" cells
    };
    const auto covered = [](int rows, int columns) {
        return std::vector<std::vector<std::string>>(static_cast<std::size_t>(rows),
                                                     std::vector<std::string>(static_cast<std::size_t>(columns), "?"));
    };
    std::vector<std::vector<std::string>> over = covered(4, 5);
    over.push_back({"M", "", "M", "", ""});
    const Shape shapes[] = {{"4x5", covered(4, 5), 0},
                            {"2x10", covered(2, 10), 0},
                            {"1x20", covered(1, 20), 0},
                            {"4x5 over M,,M,,", over, 2}};
    double slowest = 0;
    std::string where;
    std::printf("boards of 20 covered cells, nothing open (ms for 0, 1, ... 20 mines; * not exact)\n");
    for (const Shape& shape : shapes) {
        std::printf("  %-16s", shape.name);
        for (std::int64_t mines = 0; mines <= 20; ++mines) {
            brenlow3::AdviceOptions options;
            options.MineTotal = mines + shape.known;
            options.TimeLimit = 30.0;
            const auto start = Clock::now();
            bool exact = false;
            try {
                const brenlow3::Advice advice = brenlow3::Advise(brenlow3::Board::FromRows(shape.rows), options);
                exact = !advice.Best || advice.Best->Exact;  // (nothing to open: won)
            } catch (const brenlow3::CancelledError&) {
            }
            const double seconds = std::chrono::duration<double>(Clock::now() - start).count();
            if (seconds > slowest) {
                slowest = seconds;
                where = std::string(shape.name) + ", " + std::to_string(mines) + " mines";
            }
            std::printf(" %.0f%s", 1e3 * seconds, exact ? "" : "*");
            std::fflush(stdout);
        }
        std::printf("\n");
    }
    std::printf("  slowest %.2f ms (%s)\n", 1e3 * slowest, where.c_str());
    return 0;
}
