// Realistic boards, too big to count placement by placement: boards from
// other projects and generated game states. What must hold exactly: every
// probability lies in 0..1; with a mine total, the probabilities of all "?"
// cells add up to the mines they hold; and nothing certain contradicts the
// hidden truth where it is known.
#include <gtest/gtest.h>

#include <fstream>
#include <map>
#include <sstream>

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "game_state.hpp"

namespace brenlow3_probability_tests {
namespace {

using brenlow3::MineProbabilities;

const std::string kPeerBoards = std::string(BRENLOW3_TEST_DATA) + "/peer-boards/";

// Every "?" cell's exact probability added up, and checked to lie in 0..1.
mpq_class SumOfProbabilities(const MineProbabilities& result) {
    mpq_class sum;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (!result.IsUnknown(y, x)) continue;
            const mpq_class p = result.Exact(y, x);
            EXPECT_TRUE(p >= 0 && p <= 1) << "cell " << y + 1 << "," << x + 1;
            sum += p;
        }
    }
    return sum;
}

std::int64_t MarkedMines(const brenlow3::Board& board) {
    std::int64_t marked = 0;
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) marked += board.Value(y, x) == "M";
    }
    return marked;
}

// TRUTH.csv: per board, kind -> cells.
std::map<std::string, std::map<std::string, std::vector<brenlow3::CellPosition>>> ReadTruth() {
    std::map<std::string, std::map<std::string, std::vector<brenlow3::CellPosition>>> truth;
    std::ifstream in(kPeerBoards + "TRUTH.csv");
    std::string line;
    std::getline(in, line);
    while (std::getline(in, line)) {
        std::stringstream fields(line);
        std::string file, kind, cells;
        std::getline(fields, file, ',');
        std::getline(fields, kind, ',');
        std::getline(fields, cells);
        std::stringstream words(cells);
        std::string cell;
        while (words >> cell) {
            const std::size_t colon = cell.find(':');
            truth[file][kind].push_back({std::stoi(cell.substr(0, colon)), std::stoi(cell.substr(colon + 1))});
        }
    }
    return truth;
}

struct PeerCase {
    const char* file;
    std::optional<std::int64_t> total;
    bool consistent;
    const char* placements;  // nullptr: not known by hand
};

void PrintTo(const PeerCase& c, std::ostream* os) { *os << c.file; }

class PeerBoards : public testing::TestWithParam<PeerCase> {};

TEST_P(PeerBoards, AreSoundAndAddUp) {
    const PeerCase& c = GetParam();
    const std::string path = kPeerBoards + c.file;
    const brenlow3::Board board = brenlow3::ReadBoardFile(path);
    brenlow3::ProbabilityOptions options;
    options.MineTotal = c.total;
    const MineProbabilities result = brenlow3::ComputeMineProbabilities(board, options);
    ASSERT_EQ(result.Consistent(), c.consistent) << result.Reason();
    if (c.placements != nullptr) {
        EXPECT_EQ(result.Placements().get_str(), c.placements);
    }
    if (!c.consistent) return;

    const mpq_class sum = SumOfProbabilities(result);
    if (c.total) {
        EXPECT_EQ(sum, mpq_class(*c.total - MarkedMines(board)));
    }

    const auto truth = ReadTruth();
    const auto found = truth.find(c.file);
    if (found == truth.end()) return;
    for (const auto& [kind, cells] : found->second) {
        for (const brenlow3::CellPosition& cell : cells) {
            if (!result.IsUnknown(cell.Row, cell.Column)) continue;
            const double p = result.Probability(cell.Row, cell.Column);
            if (kind == "mines") {
                EXPECT_NE(p, 0.0) << "truth mine at " << cell.Row << ":" << cell.Column;
            } else {
                EXPECT_NE(p, 1.0) << "truth safe cell at " << cell.Row << ":" << cell.Column;
            }
        }
    }
}

INSTANTIATE_TEST_SUITE_P(
    Boards, PeerBoards,
    testing::Values(PeerCase{"002-llmbench-16x30.csv", 99, true, nullptr},
                    PeerCase{"002-llmbench-16x30.csv", std::nullopt, true, nullptr},
                    PeerCase{"018-mstl-35x60.csv", 540, true, nullptr},
                    PeerCase{"019-mstl-10x21.csv", 75, true, nullptr},
                    PeerCase{"031-mstl-8x8.csv", std::nullopt, false, "0"},
                    PeerCase{"037-mstl-16x30.csv", 99, true, nullptr},
                    PeerCase{"044-mstl-16x30.csv", 99, true, nullptr},
                    // Riddles: every "?" of 059 is beside a number, so the
                    // placements are its 4 solutions; 061 adds 20 free cells
                    // to the 131072 solutions of its numbered cells.
                    PeerCase{"059-cpriddle-8x8.csv", std::nullopt, true, "4"},
                    PeerCase{"061-cpriddle-11x11.csv", std::nullopt, true, "137438953472"}));

// Generated game states: the certain cells are true to the hidden layout,
// and with the game's mine total the probabilities add up to it.
TEST(GameStates, AreTrueToTheLayoutAndAddUp) {
    for (std::uint64_t seed = 1; seed <= 4; ++seed) {
        brenlow3_bench::GameStateOptions generate;
        generate.rows = 40;
        generate.columns = 60;
        generate.mineDensity = 0.2;
        generate.openShare = seed % 2 == 0 ? 0.5 : 0.7;
        generate.seed = seed;
        const brenlow3_bench::GameState game = brenlow3_bench::MakeGameState(generate);
        ScratchFolder folder;
        const std::string path = folder.Write("game.csv", game.ToCsv());
        for (const bool withTotal : {false, true}) {
            brenlow3::ProbabilityOptions options;
            if (withTotal) options.MineTotal = game.mineCount;
            const MineProbabilities result = brenlow3::ComputeMineProbabilities(path, options);
            SCOPED_TRACE("seed " + std::to_string(seed) + (withTotal ? " with total" : ""));
            ASSERT_TRUE(result.Consistent());
            const mpq_class sum = SumOfProbabilities(result);
            if (withTotal) {
                EXPECT_EQ(sum, mpq_class(game.mineCount));
            }
            for (const auto& cell : result.SafeCells()) {
                EXPECT_FALSE(game.mines[static_cast<std::size_t>(cell.Row * game.columns + cell.Column)]);
            }
            for (const auto& cell : result.MineCells()) {
                EXPECT_TRUE(game.mines[static_cast<std::size_t>(cell.Row * game.columns + cell.Column)]);
            }
            EXPECT_GT(result.Statistics().parts, result.Statistics().backtracked);
        }
    }
}

}  // namespace
}  // namespace brenlow3_probability_tests
