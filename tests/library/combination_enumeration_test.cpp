// Enumeration of the placements of k mines among a key point's unknown
// neighbours, one per call in lexicographic order of the chosen places, "X"
// in entry 1 once exhausted; and the placement of one on a copy of a board.
#include <gtest/gtest.h>

#include <algorithm>
#include <set>

#include "solver/public_domain.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::BoardOf;
using testing::MessagesOf;
using testing::RowsOf;

// Entries 1..8 of a combination array.
using Entries = std::array<std::string, 8>;

// NeighbourArray is used with indexes 1 to 8, one per direction, while Entries counts from 0. Both
// conversions shift by one, so an entry listed first in a test is direction 1.
NeighbourArray ArrayOf(const Entries& e) {
    NeighbourArray a;
    for (std::size_t k = 1; k <= 8; ++k) {
        a[k] = e[k - 1];
    }
    return a;
}

Entries EntriesOf(const NeighbourArray& a) {
    Entries e;
    for (std::size_t k = 1; k <= 8; ++k) {
        e[k - 1] = a[k];
    }
    return e;
}

// The brackets keep empty entries visible in a failure text: "", "?", "M" shows as [][?][M].
std::string Show(const Entries& e) {
    std::string text;
    for (const auto& s : e) {
        text += "[" + s + "]";
    }
    return text;
}

// Every state the array passes through, starting from the census labels,
// until entry 1 holds "X" (at most `limit` calls).
std::vector<Entries> States(const Entries& labels, std::int16_t k, int limit = 100) {
    const ReferenceSolver solver;
    // The same array goes into each call. NextCombo finds the next combination from what the
    // previous call left there, so the array must not be reset between calls.
    NeighbourArray a = ArrayOf(labels);
    std::vector<Entries> states;
    for (int call = 0; call < limit; ++call) {
        ReferenceInternals::NextCombo(solver, a, k);
        // The state is stored before the test for "X", so the exhausted state is part of the
        // result: n combinations give n + 1 states.
        states.push_back(EntriesOf(a));
        // Should the "X" never come, the loop ends at the limit and the wrong number of states
        // fails the caller's size check instead of hanging the test.
        if (a[1] == "X") {
            break;
        }
    }
    return states;
}

// Four unknowns and two mines make C(4, 2) = 6 combinations, so seven states with the exhausted
// one.
TEST(NextCombo, WorkedExampleStepByStep) {
    // Mine in direction 3, numbered cell in 6, unknowns in 2, 4, 5 and 7.
    const Entries labels = {"", "?", "M", "?", "?", "NUM", "?", ""};
    // "1" and "2" mark the chosen directions in ascending order, and "?" marks a candidate left
    // out. The last number moves on first. Once "2" stands on the last candidate, direction 7, "1"
    // moves from 2 to 4 and "2" restarts on the candidate right after it, direction 5.
    const std::vector<Entries> expected = {
        {"", "1", "M", "2", "?", "NUM", "?", ""},   // 2, 4
        {"", "1", "M", "?", "2", "NUM", "?", ""},   // 2, 5
        {"", "1", "M", "?", "?", "NUM", "2", ""},   // 2, 7
        {"", "?", "M", "1", "2", "NUM", "?", ""},   // 4, 5
        {"", "?", "M", "1", "?", "NUM", "2", ""},   // 4, 7
        {"", "?", "M", "?", "1", "NUM", "2", ""},   // 5, 7
        {"X", "?", "M", "?", "1", "NUM", "2", ""},  // exhausted
    };
    const std::vector<Entries> states = States(labels, 2);
    // A fatal check, since the loop below indexes both lists by the length of the expected one.
    ASSERT_EQ(expected.size(), states.size());
    for (std::size_t i = 0; i < expected.size(); ++i) {
        EXPECT_EQ(expected[i], states[i]) << "call " << i + 1 << ": " << Show(states[i]);
    }
}

// labels is the array before the first call, k the number of mines to place, and states what each
// call should leave, ending with the exhausted state.
struct SequenceCase {
    const char* name;
    Entries labels;
    std::int16_t k;
    std::vector<Entries> states;
};

void PrintTo(const SequenceCase& c, std::ostream* os) { *os << c.name; }

class NextComboSequence : public ::testing::TestWithParam<SequenceCase> {};

TEST_P(NextComboSequence, GivesEveryStateInOrder) {
    const std::vector<Entries> states = States(GetParam().labels, GetParam().k);
    ASSERT_EQ(GetParam().states.size(), states.size());
    for (std::size_t i = 0; i < states.size(); ++i) {
        EXPECT_EQ(GetParam().states[i], states[i]) << "call " << i + 1 << ": " << Show(states[i]);
    }
}

// Each list is C(candidates, k) states long plus the exhausted one: C(3, 3) + 1 = 2 for
// AllCandidatesChosen and C(3, 1) + 1 = 4 for OneMineAscending. Mines, numbered cells and blanks
// keep their labels throughout, except for entry 1 at the end.
INSTANTIATE_TEST_SUITE_P(
    Cases, NextComboSequence,
    ::testing::Values(
        // As many mines as unknowns: one combination, then exhausted.
        SequenceCase{"AllCandidatesChosen",
                     {"?", "?", "NUM", "", "?", "M", "", ""},
                     3,
                     {{"1", "2", "NUM", "", "3", "M", "", ""}, {"X", "2", "NUM", "", "3", "M", "", ""}}},
        // One mine: each candidate alone, in ascending direction.
        SequenceCase{"OneMineAscending",
                     {"", "", "?", "M", "", "?", "NUM", "?"},
                     1,
                     {{"", "", "1", "M", "", "?", "NUM", "?"},
                      {"", "", "?", "M", "", "1", "NUM", "?"},
                      {"", "", "?", "M", "", "?", "NUM", "1"},
                      {"X", "", "?", "M", "", "?", "NUM", "1"}}},
        // The "X" replaces whatever entry 1 held, a candidate included.
        SequenceCase{"DirectionOneCandidate",
                     {"?", "?", "", "", "", "", "", ""},
                     1,
                     {{"1", "?", "", "", "", "", "", ""},
                      {"?", "1", "", "", "", "", "", ""},
                      {"X", "1", "", "", "", "", "", ""}}},
        SequenceCase{"SingleCandidate",
                     {"M", "M", "M", "?", "M", "NUM", "NUM", "NUM"},
                     1,
                     {{"M", "M", "M", "1", "M", "NUM", "NUM", "NUM"},
                      {"X", "M", "M", "1", "M", "NUM", "NUM", "NUM"}}}),
    [](const auto& info) { return info.param.name; });

// Chosen directions of a combination state, ordered by the number they hold.
std::vector<int> Chosen(const Entries& e, std::int16_t k) {
    // Slot j - 1 receives the direction that holds the number j. With k of 2, "1" in direction 2
    // and "2" in direction 5 give {2, 5}. A number that is missing leaves 0, which is no direction
    // and fails the candidate check of the caller.
    std::vector<int> chosen(static_cast<std::size_t>(k), 0);
    for (int d = 1; d <= 8; ++d) {
        const std::string& t = e[static_cast<std::size_t>(d - 1)];
        for (int j = 1; j <= k; ++j) {
            if (t == std::to_string(j)) {
                chosen[static_cast<std::size_t>(j - 1)] = d;
            }
        }
    }
    return chosen;
}

TEST(NextCombo, EveryCountOfCandidatesAndMinesGivesAllCombinationsInOrder) {
    // Candidates spread over the directions, non-candidates in between.
    const int order[8] = {2, 5, 7, 1, 8, 4, 3, 6};
    // Each pass takes the first m entries of the order above as candidates, so three candidates
    // are directions 2, 5 and 7. The set sorts them, and from the fourth on direction 1 is a
    // candidate too.
    for (int m = 1; m <= 8; ++m) {
        // The three kinds of label that are not candidates are mixed, so each of them is seen to
        // be stepped over.
        Entries labels = {"NUM", "M", "", "NUM", "M", "", "NUM", "M"};
        std::set<int> candidates(order, order + m);
        for (const int d : candidates) {
            labels[static_cast<std::size_t>(d - 1)] = "?";
        }
        // k starts at 1 and runs up to m, where a single combination takes in all the candidates.
        for (std::int16_t k = 1; k <= m; ++k) {
            SCOPED_TRACE(::testing::Message() << m << " candidates, " << k << " mines");
            // The longest sequence is C(8, 4) + 1 = 71 states, so the limit of 200 is reached only
            // if the enumeration fails to end.
            const std::vector<Entries> states = States(labels, k, 200);
            const auto combos = static_cast<std::size_t>(
                PublicDomain::Combin(static_cast<std::int16_t>(m), k));
            ASSERT_EQ(combos + 1, states.size());
            EXPECT_EQ("X", states.back()[0]);
            // An empty vector compares less than any other, so the first combination passes the
            // order check without a special case.
            std::vector<int> previous;
            // The exhausted state is left out, because its "X" may have replaced a number or a
            // candidate in entry 1.
            for (std::size_t i = 0; i < combos; ++i) {
                const Entries& e = states[i];
                const std::vector<int> chosen = Chosen(e, k);
                // "1".."k" on k distinct candidates, in ascending direction.
                for (std::size_t j = 0; j < chosen.size(); ++j) {
                    ASSERT_TRUE(candidates.count(chosen[j])) << Show(e);
                    if (j > 0) {
                        ASSERT_LT(chosen[j - 1], chosen[j]) << Show(e);
                    }
                }
                for (int d = 1; d <= 8; ++d) {
                    const std::string& t = e[static_cast<std::size_t>(d - 1)];
                    // Directions that are no candidates must keep their starting label, and
                    // candidates that were not chosen must read "?" again, with no number left
                    // behind from an earlier combination.
                    if (!candidates.count(d)) {
                        EXPECT_EQ(labels[static_cast<std::size_t>(d - 1)], t) << Show(e);
                    } else if (std::find(chosen.begin(), chosen.end(), d) == chosen.end()) {
                        EXPECT_EQ("?", t) << Show(e);
                    }
                }
                // Strictly increasing lexicographic order rules out repeats. Together with the
                // number of states checked above, it means that no combination is missing.
                EXPECT_LT(previous, chosen) << Show(e);
                previous = chosen;
            }
        }
    }
}

TEST(NextCombo, EightAmongFourGivesSeventyCombinations) {
    const std::vector<Entries> states = States({"?", "?", "?", "?", "?", "?", "?", "?"}, 4);
    ASSERT_EQ(71u, states.size());
    EXPECT_EQ((Entries{"1", "2", "3", "4", "?", "?", "?", "?"}), states.front());
    // States count from 0 here, so index 69 is the seventieth and last combination. The state
    // after it differs in entry 1 alone.
    EXPECT_EQ((Entries{"?", "?", "?", "?", "1", "2", "3", "4"}), states[69]);
    EXPECT_EQ((Entries{"X", "?", "?", "?", "1", "2", "3", "4"}), states[70]);
}

TEST(NextCombo, ReadsWhichEntriesHoldNumbersNotTheirValues) {
    const ReferenceSolver solver;
    // Places 1 and 2 of four candidates are chosen, whatever numbers they hold.
    NeighbourArray a = ArrayOf({"5", "9", "?", "?", "M", "", "", ""});
    // From places 1 and 2 the next combination is places 1 and 3. The old texts "5" and "9" are
    // replaced by "1" and "2".
    ReferenceInternals::NextCombo(solver, a, 2);
    EXPECT_EQ((Entries{"1", "?", "2", "?", "M", "", "", ""}), EntriesOf(a));
    // The "0" counts as a number like any other, so places 2 and 4 are taken as chosen and the
    // step leads to places 3 and 4.
    a = ArrayOf({"?", "7", "?", "0", "M", "", "", ""});
    ReferenceInternals::NextCombo(solver, a, 2);
    EXPECT_EQ((Entries{"?", "?", "1", "2", "M", "", "", ""}), EntriesOf(a));
}

// A key point at the centre: "N" up-left, unknowns up, right, down-right and
// down-left, a mine up-right, a numbered cell down, a blank left.
const std::vector<std::string> kAroundKeyPoint = {"N,?,M", ",3,?", "?,2,?"};

TEST(ApplyCombo, PlacesMinesAndFreesTheOtherCandidatesOnACopy) {
    const ReferenceSolver solver;
    Board board = BoardOf(kAroundKeyPoint);
    board.WriteMessage("carried");
    board.FailFlag(true);
    NeighbourArray a;
    // The survey labels the directions clockwise from up-left: unknowns become "?", mines "M",
    // numbered cells "NUM", and both safe and blank cells an empty text. These labels are the
    // starting state NextCombo needs.
    ReferenceInternals::SurveyNeighbours(solver, board, 1, 1, a);
    EXPECT_EQ((Entries{"", "?", "M", "?", "?", "NUM", "?", ""}), EntriesOf(a));
    // The first call turns the labels into the first combination, directions 2 and 4, and the
    // second moves on to 2 and 5.
    ReferenceInternals::NextCombo(solver, a, 2);
    ReferenceInternals::NextCombo(solver, a, 2);  // directions 2 and 5

    const Board placed = ReferenceInternals::ApplyCombo(solver, board, a, 1, 1);
    // Direction 2 is the cell above the key point and direction 5 the one down-right, so these two
    // turn into mines. The remaining candidates, right and down-left, stay "?".
    EXPECT_EQ((std::vector<std::string>{"N,M,M", ",3,?", "?,2,M"}), RowsOf(placed));
    EXPECT_EQ((std::vector<std::string>{"carried"}), MessagesOf(placed));
    EXPECT_TRUE(placed.FailFlag());
    // The copy carries the messages over in a list of its own, so entries written while trying a
    // placement do not reach the original board.
    EXPECT_NE(board.Messages(), placed.Messages());
    EXPECT_EQ(kAroundKeyPoint, RowsOf(board));

    // Applied over an earlier placement, the candidates left out go back to "?".
    ReferenceInternals::NextCombo(solver, a, 2);
    ReferenceInternals::NextCombo(solver, a, 2);  // directions 4 and 5
    // The base is the placed board, not the original, so the mine above the key point has to be
    // taken back while the one down-right stays.
    const Board again = ReferenceInternals::ApplyCombo(solver, placed, a, 1, 1);
    EXPECT_EQ((std::vector<std::string>{"N,?,M", ",3,M", "?,2,M"}), RowsOf(again));
}

TEST(ApplyCombo, KeyPointOnTheEdgeWritesOnlyItsNeighbours) {
    const ReferenceSolver solver;
    const Board board = BoardOf({"N,N,N", "2,?,N", "?,?,N"});
    NeighbourArray a;
    ReferenceInternals::SurveyNeighbours(solver, board, 1, 0, a);
    // Directions 1, 7 and 8 lie off the board and read as empty, the same as the safe cells in
    // directions 2 and 3. Candidates are left in 4, 5 and 6.
    EXPECT_EQ((Entries{"", "", "", "?", "?", "?", "", ""}), EntriesOf(a));
    ReferenceInternals::NextCombo(solver, a, 2);
    // Directions 4 and 5 are the cells to the right and down-right. Empty entries are not written,
    // so the safe cells stay "N" and no index outside the board is touched.
    EXPECT_EQ((std::vector<std::string>{"N,N,N", "2,M,N", "?,M,N"}),
              RowsOf(ReferenceInternals::ApplyCombo(solver, board, a, 1, 0)));
    // The next combination is directions 4 and 6. It is applied to the untouched board again, so
    // the down-right cell is "?" and the one below the key point becomes the mine.
    ReferenceInternals::NextCombo(solver, a, 2);
    EXPECT_EQ((std::vector<std::string>{"N,N,N", "2,M,N", "M,?,N"}),
              RowsOf(ReferenceInternals::ApplyCombo(solver, board, a, 1, 0)));
}

}  // namespace
}  // namespace brenlow3
