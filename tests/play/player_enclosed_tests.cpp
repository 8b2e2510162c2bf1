// Enclosed 50/50s: recognised on positions built from a known layout, and on
// every position of whole tiny games checked against every placement: each
// one found has exactly two placements, and nothing outside it can tell
// them apart.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"
#include "enclosed_fifty_fifty.hpp"
#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"

namespace brenlow3::play {
namespace {

std::int32_t MinesAround(const std::vector<std::uint8_t>& mine, std::int32_t rows, std::int32_t columns,
                         std::int32_t cell) {
    std::int32_t around = 0;
    for (std::int32_t r = cell / columns - 1; r <= cell / columns + 1; ++r)
        for (std::int32_t c = cell % columns - 1; c <= cell % columns + 1; ++c)
            if (r >= 0 && r < rows && c >= 0 && c < columns && r * columns + c != cell)
                around += mine[static_cast<std::size_t>(r * columns + c)];
    return around;
}

// Every placement of the mines on the unknown cells of a view that fits its
// numbers and total, as one flag per cell.
std::vector<std::vector<std::uint8_t>> EveryPlacement(const GameView& view) {
    const std::int32_t cells = view.Rows * view.Columns;
    std::vector<std::int32_t> unknown;
    for (std::int32_t cell = 0; cell < cells; ++cell)
        if (view.Cells[cell] == kUnknownCell) unknown.push_back(cell);
    std::vector<std::vector<std::uint8_t>> placements;
    std::vector<std::uint8_t> mine(static_cast<std::size_t>(cells), 0);
    const auto count = static_cast<std::uint32_t>(unknown.size());
    for (std::uint32_t bits = 0; bits < (1u << count); ++bits) {
        if (std::popcount(bits) != view.Mines) continue;
        for (std::uint32_t i = 0; i < count; ++i) mine[static_cast<std::size_t>(unknown[i])] = (bits >> i) & 1u;
        bool fits = true;
        for (std::int32_t cell = 0; cell < cells && fits; ++cell)
            if (view.Cells[cell] != kUnknownCell && MinesAround(mine, view.Rows, view.Columns, cell) != view.Cells[cell])
                fits = false;
        if (fits) placements.push_back(mine);
    }
    return placements;
}

// The two placements of `inside` are the only ones, each as likely, every
// cell of it a mine in one of them, and each placement of the whole board
// with one of them has its twin with the other, with the same numbers on
// every cell outside.
void ExpectEnclosed(const GameView& view, const std::vector<std::int32_t>& inside) {
    const auto placements = EveryPlacement(view);
    ASSERT_FALSE(placements.empty());
    auto pattern = [&](const std::vector<std::uint8_t>& mine) {
        std::vector<std::uint8_t> flags;
        for (const std::int32_t cell : inside) flags.push_back(mine[static_cast<std::size_t>(cell)]);
        return flags;
    };
    const std::vector<std::uint8_t> first = pattern(placements.front());
    std::int64_t withFirst = 0;
    for (const auto& mine : placements) {
        const std::vector<std::uint8_t> flags = pattern(mine);
        if (flags == first) {
            ++withFirst;
        } else {
            for (std::size_t i = 0; i < flags.size(); ++i) ASSERT_NE(flags[i], first[i]) << "a third placement";
        }
        std::vector<std::uint8_t> twin = mine;
        for (const std::int32_t cell : inside) twin[static_cast<std::size_t>(cell)] ^= 1u;
        ASSERT_NE(std::find(placements.begin(), placements.end(), twin), placements.end()) << "no twin";
        const std::int32_t cells = view.Rows * view.Columns;
        for (std::int32_t cell = 0; cell < cells; ++cell) {
            if (std::find(inside.begin(), inside.end(), cell) != inside.end() || mine[static_cast<std::size_t>(cell)])
                continue;
            EXPECT_EQ(MinesAround(mine, view.Rows, view.Columns, cell), MinesAround(twin, view.Rows, view.Columns, cell))
                << "cell " << cell << " tells the two apart";
        }
    }
    EXPECT_EQ(2 * withFirst, static_cast<std::int64_t>(placements.size()));
}

// A position from a layout: '*' a mine and 'o' a safe cell, both left
// unknown, '.' an open safe cell showing its number.
struct Layout {
    std::int32_t Rows = 0;
    std::int32_t Columns = 0;
    std::vector<std::int8_t> Cells;
    std::int64_t Mines = 0;

    explicit Layout(const std::vector<std::string>& rows) {
        Rows = static_cast<std::int32_t>(rows.size());
        Columns = static_cast<std::int32_t>(rows.front().size());
        std::vector<std::uint8_t> mine;
        for (const std::string& row : rows)
            for (const char text : row) mine.push_back(text == '*' ? 1 : 0);
        for (const std::uint8_t flag : mine) Mines += flag;
        for (std::int32_t cell = 0; cell < Rows * Columns; ++cell) {
            const char text = rows[static_cast<std::size_t>(cell / Columns)][static_cast<std::size_t>(cell % Columns)];
            Cells.push_back(text == '.' ? static_cast<std::int8_t>(MinesAround(mine, Rows, Columns, cell)) : kUnknownCell);
        }
    }
    GameView View() const { return {Rows, Columns, Mines, Cells.data()}; }
};

// What the player knows of a view after its deductions, solved as it solves
// it: the mines the probabilities prove are marked, and not solved again.
// The probabilities may be those of earlier positions of the same game, kept
// (as the player keeps them) to be solved again.
struct Solved {
    PositionKnowledge knowledge;
    FrontierProbabilities& probabilities;
    bool consistent = false;

    Solved(const GameView& view, FrontierProbabilities& kept) : probabilities(kept) {
        knowledge.Update(view, -1);
        knowledge.ApplySingleCellRules();
        consistent = probabilities.Compute(knowledge);
        for (const FrontierGroup& group : probabilities.Groups()) {
            if (group.Certain == Certainty::None) continue;
            for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i) {
                const std::int32_t cell = probabilities.Cells()[static_cast<std::size_t>(i)];
                if (group.Certain == Certainty::Mine) knowledge.MarkMine(cell);
            }
        }
        knowledge.ApplySingleCellRules();
    }
};

TEST(EnclosedFiftyFifties, RecognisedOnlyWhereNothingElseCanTell) {
    struct Case {
        const char* Name;
        std::vector<std::string> Rows;
        std::vector<std::int32_t> Cells;  // the enclosed cells, none if not
    };
    const std::vector<Case> cases = {
        {"two cells behind two numbers", {"*.", "o."}, {0, 2}},
        {"two cells along an edge", {"o*", "..", ".."}, {0, 1}},
        {"a box on an edge, its mines on a diagonal, the cells beside its far corners mines",
         {".*o.", ".o*.", "*..*", "...."},
         {1, 2, 5, 6}},
        {"the same box with a far corner's neighbour open, which tells", {".*o.", ".o*.", "...*", "...."}, {}},
        {"a box on an edge with its mines along a side", {".*o.", ".*o.", "*..*", "...."}, {}},
        {"a pair beside an unknown cell that sees one of them only", {"o.*o"}, {}},
        {"two cells with two mines", {"*.", "*."}, {}},
        {"three cells, one mine, the numbers placing it", {"o*o", "...", "..."}, {}},
    };
    for (const Case& test : cases) {
        SCOPED_TRACE(test.Name);
        const Layout layout(test.Rows);
        FrontierProbabilities probabilities;
        Solved solved(layout.View(), probabilities);
        ASSERT_TRUE(solved.consistent);
        EnclosedFiftyFifty enclosed;
        const auto found = enclosed.Find(solved.knowledge, solved.probabilities);
        ASSERT_EQ(found.has_value(), !test.Cells.empty());
        if (!found) continue;
        std::vector<std::int32_t> cells = enclosed.Cells();
        std::sort(cells.begin(), cells.end());
        EXPECT_EQ(cells, test.Cells);
        EXPECT_NE(std::find(cells.begin(), cells.end(), *found), cells.end());
        EXPECT_NEAR(solved.probabilities.Probability(*found), 0.5, 1e-12);
        ExpectEnclosed(layout.View(), cells);
        for (const std::int32_t cell : cells) EXPECT_TRUE(enclosed.Contains(cell, solved.knowledge, solved.probabilities));
    }
}

// Every position of whole games on tiny boards: what is found enclosed is so
// by every placement, and the player guesses there at once as a 50/50.
TEST(EnclosedFiftyFifties, TinyGamesCheckedAgainstEveryPlacement) {
    struct Setting {
        GameSettings Game;
        int Games;
    };
    const std::vector<Setting> settings = {
        {{4, 4, 4, {0, 0}, FirstClickRule::Safe}, 300},
        {{4, 5, 5, {0, 0}, FirstClickRule::Safe}, 300},
        {{5, 4, 5, {2, 1}, FirstClickRule::Zero}, 300},
    };
    PlayerOptions options;
    options.EndGameSearch = false;  // to reach the positions the search would end
    options.EnclosedFiftyFifty = true;
    std::int64_t found = 0;
    std::int64_t larger = 0;  // of more than two cells
    for (const Setting& setting : settings) {
        Player player(options);
        for (int seed = 0; seed < setting.Games; ++seed) {
            Game game(setting.Game, static_cast<std::uint64_t>(seed));
            player.Reset();
            FrontierProbabilities probabilities;
            while (game.Status() == GameStatus::Playing) {
                const GameView view = game.View();
                Solved solved(view, probabilities);
                ASSERT_TRUE(solved.consistent);
                const Move move = player.Next(view);
                EnclosedFiftyFifty enclosed;
                bool safe = false;
                for (const FrontierGroup& group : solved.probabilities.Groups()) safe = safe || group.Certain == Certainty::Safe;
                if (!safe && !solved.knowledge.HasSafeCell() &&
                    solved.probabilities.OffFrontierCertainty() != Certainty::Safe) {
                    if (const auto cell = enclosed.Find(solved.knowledge, solved.probabilities)) {
                        SCOPED_TRACE("seed " + std::to_string(seed));
                        ++found;
                        if (enclosed.Cells().size() > 2) ++larger;
                        ExpectEnclosed(view, enclosed.Cells());
                        EXPECT_EQ(move.Kind, MoveKind::FiftyFifty);
                        EXPECT_NEAR(move.MineProbability, 0.5, 1e-12);
                    }
                }
                game.Open(move.Cell);
            }
        }
    }
    // The games did reach enclosed 50/50s, and not only pairs.
    EXPECT_GT(found, 0);
    EXPECT_GT(larger, 0);
}

}  // namespace
}  // namespace brenlow3::play
