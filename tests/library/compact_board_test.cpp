// The compact board a run works on, held against a plain recount from its
// codes: every numbered cell's census, pass outcome, active mark and listing
// class, and the members of every listing class, after random changes, undos
// and listings of few and of many changes (the listing walks the changes, or
// every numbered cell, and tidies member lists that cells keep leaving and
// rejoining). Also the index set's bulk insertion and clearing against
// std::set, and the count file of wide rows whose counts of one and two
// digits, contradictions and texts kept aside fall on every column; and
// loading runs of fields of one byte broken anywhere.
#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <random>
#include <set>
#include <string>
#include <vector>

#include "solver/combination_rules.hpp"
#include "solver/compact_board.hpp"
#include "solver/deduction_rules.hpp"
#include "solver/index_set.hpp"
#include "solver/number_reading.hpp"
#include "solver/solve_run.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using detail::CellCode;
using detail::CompactBoard;
using testing::ReadFile;
using testing::ScratchDir;

bool IsNumbered(const std::string& t) { return !(t.empty() || t == "M" || t == "?" || t == "N"); }

// Loads rows of texts as a loader does: row by row, each row prepared once
// the row below it is set.
void Load(CompactBoard& board, const std::vector<std::vector<std::string>>& rows,
          std::int32_t columns) {
    const auto height = static_cast<std::int32_t>(rows.size());
    board.Reset(height, columns);
    std::int32_t digits = 0;
    for (std::int32_t y = 0; y < height; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const std::string& t = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            const std::int32_t cell = board.CellAt(y, x);
            if (t.size() == 1 && t[0] >= '0' && t[0] <= '8') {
                board.InitialCodes()[cell] = CellCode::Numbered;
                board.InitialStates()[cell] = static_cast<std::uint16_t>((t[0] - '0') * detail::kClassStep);
                ++digits;
            } else if (IsNumbered(t)) {
                std::int16_t whole = 0;
                const detail::WholeReading reading = detail::TryWholeNumber16(t, whole);
                const auto status = reading == detail::WholeReading::Ok ? detail::KeyNumberStatus::Ok
                                    : reading == detail::WholeReading::Overflow
                                        ? detail::KeyNumberStatus::Overflow
                                        : detail::KeyNumberStatus::NotANumber;
                board.AddOddNumbered(cell, t, detail::TryLeadingNumber16(t).value_or(0), whole,
                                     static_cast<std::uint8_t>(status));
            } else {
                board.InitialCodes()[cell] = t == "M"   ? CellCode::Mine
                                             : t == "?" ? CellCode::Unknown
                                                        : CellCode::Blank;
            }
        }
        if (y > 0) {
            board.PrepareRow(y - 1);
        }
    }
    board.PrepareRow(height - 1);
    board.EndLoading();
    board.AddNumberedCount(digits);
}

// The listing class of every numbered cell recounted from the codes, the
// census and outcome checked on the way.
std::vector<std::set<std::int32_t>> Recount(const CompactBoard& board,
                                            const std::vector<std::vector<std::string>>& rows) {
    std::vector<std::set<std::int32_t>> classes(detail::kBuckets);
    for (std::int32_t y = 0; y < board.Rows(); ++y) {
        for (std::int32_t x = 0; x < board.Columns(); ++x) {
            const std::string& t = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
            if (!IsNumbered(t)) {
                continue;
            }
            const std::int32_t cell = board.CellAt(y, x);
            int m = 0;
            int q = 0;
            int v = 0;
            for (std::int32_t k = 1; k <= 8; ++k) {
                const CellCode code = board.Code(board.Neighbour(cell, k));
                m += code == CellCode::Mine;
                q += code == CellCode::Unknown;
                v += code != CellCode::Outside;
            }
            const int n = detail::TryLeadingNumber16(t).value_or(0);
            const std::string where = "cell " + std::to_string(y) + "," + std::to_string(x) + " " + t;
            EXPECT_EQ(m, board.Mines(cell)) << where;
            EXPECT_EQ(q, board.Unknowns(cell)) << where;
            EXPECT_EQ(v, board.Valid(cell)) << where;
            EXPECT_EQ(t, board.Text(cell)) << where;
            const detail::PassOutcome outcome = detail::DeductionOutcome(n, m, q, v);
            EXPECT_EQ(outcome, board.OutcomeAt(cell)) << where;
            EXPECT_EQ(outcome > detail::PassOutcome::Settled, board.Active().Contains(cell)) << where;
            classes[detail::ListingBucket(n, m, q, v)].insert(cell);
        }
    }
    return classes;
}

void ExpectListing(CompactBoard& board, const std::vector<std::vector<std::string>>& rows,
                   const std::string& where) {
    board.UpdateListing();
    const std::vector<std::set<std::int32_t>> classes = Recount(board, rows);
    std::size_t countBytes = 0;
    for (std::uint8_t b = 0; b < detail::kBuckets; ++b) {
        for (const std::int32_t cell : classes[b]) {
            ASSERT_EQ(b, board.ListingClass(cell)) << where;
            countBytes += board.CountText(cell).size();
        }
        if (b == detail::kNoCount) {
            continue;
        }
        const std::vector<std::int32_t>& members = board.Members(b);
        ASSERT_EQ(classes[b].size(), members.size()) << where << " class " << int{b};
        ASSERT_EQ(classes[b], std::set<std::int32_t>(members.begin(), members.end()))
            << where << " class " << int{b};
    }
    EXPECT_EQ(countBytes, board.CountTextBytes()) << where;
}

// Random boards of one to five rows and up to 140 columns (several words of
// the bit sets, several sixteen-cell groups), mostly unknown cells and small
// numbers, with texts kept aside among them.
std::vector<std::vector<std::string>> RandomRows(std::mt19937& random, std::int32_t& columns) {
    static const std::vector<std::string> kTexts = {"?", "?", "?", "?", "?", "",  "N", "M", "1",
                                                    "2", "3", "4", "5", "0", "8", "9", "-1", "3x",
                                                    " 2", "12", "6", "7"};
    const auto height = static_cast<std::int32_t>(random() % 5 + 1);
    columns = static_cast<std::int32_t>(random() % 139 + 2);
    std::vector<std::vector<std::string>> rows(static_cast<std::size_t>(height));
    for (auto& row : rows) {
        for (std::int32_t x = 0; x < columns; ++x) {
            row.push_back(kTexts[random() % kTexts.size()]);
        }
    }
    return rows;
}

TEST(CompactBoardListing, EveryCountAndClassMatchesARecountAfterChangesAndUndos) {
    std::mt19937 random(2026);
    for (int board = 0; board < 60; ++board) {
        std::int32_t columns = 0;
        const std::vector<std::vector<std::string>> rows = RandomRows(random, columns);
        CompactBoard compact;
        Load(compact, rows, columns);
        const std::string where = "board " + std::to_string(board);
        ExpectListing(compact, rows, where + " as loaded");
        std::vector<std::int32_t> changeable;
        for (std::int32_t y = 0; y < compact.Rows(); ++y) {
            for (std::int32_t x = 0; x < columns; ++x) {
                if (compact.Code(compact.CellAt(y, x)) == CellCode::Unknown) {
                    changeable.push_back(compact.CellAt(y, x));
                }
            }
        }
        if (changeable.empty()) {
            continue;
        }
        constexpr CellCode kCodes[] = {CellCode::Unknown, CellCode::Mine, CellCode::Blank};
        for (int round = 0; round < 40; ++round) {
            // A few changes, or many: the listing walks the changes or every cell.
            const int changes = round % 4 == 0 ? static_cast<int>(changeable.size()) : round % 3 + 1;
            const bool undo = round % 5 == 2;
            compact.Record(undo);
            const CompactBoard::Mark mark = compact.Here();
            for (int i = 0; i < changes; ++i) {
                compact.Change(changeable[random() % changeable.size()], kCodes[random() % 3]);
            }
            if (undo) {
                compact.Undo(mark);
                compact.Commit();
                compact.Record(false);
            }
            ExpectListing(compact, rows, where + " round " + std::to_string(round));
        }
    }
}

// Cells that move from class to class many times leave their lists and come
// back, between listings that never look at the lists; the lists still give
// each member once.
TEST(CompactBoardListing, CellsMovingBackAndForthAreListedOnce) {
    // Numbers below a row of unknown cells; unknowns flip between unknown
    // and mine, moving their numbered neighbours between classes at every
    // listing.
    std::vector<std::vector<std::string>> rows(2);
    for (int x = 0; x < 100; ++x) {
        rows[0].push_back("?");
        rows[1].push_back(x % 2 == 0 ? "2" : "1");
    }
    CompactBoard compact;
    Load(compact, rows, 100);
    compact.UpdateListing();
    for (int round = 0; round < 400; ++round) {
        const std::int32_t cell = compact.CellAt(0, round % 7);
        compact.Change(cell, round % 2 == 0 ? CellCode::Mine : CellCode::Unknown);
        if (round % 9 == 8) {
            ExpectListing(compact, rows, "round " + std::to_string(round));
        } else {
            compact.UpdateListing();
        }
    }
}

// Loading: runs of fields of one byte, which are taken eight at a time,
// broken at every place by a field of another kind (blank, a 9, texts of
// two bytes or more, a line end of each kind); every cell's code and text
// and the totals as the fields give them.
TEST(RunLoading, RunsOfOneByteFieldsBrokenAnywhere) {
    const std::vector<std::string> shortTexts = {"?", "M", "N", "0", "1", "2", "3", "4", "5", "6", "7", "8"};
    const std::vector<std::string> breaks = {"", "9", "12", "x", " 3", "\r\n", "\n", "\r", ",,"};
    std::mt19937 random(99);
    ScratchDir dir;
    for (const std::string& brk : breaks) {
        for (int at = 0; at < 20; ++at) {
            std::string text;
            for (int row = 0; row < 3; ++row) {
                for (int x = 0; x < 40; ++x) {
                    if (x > 0) {
                        text += ',';
                    }
                    text += row == 1 && x == at ? brk : shortTexts[random() % shortTexts.size()];
                }
                text += "\r\n";
            }
            // The plain reading of the same text.
            std::vector<std::vector<std::string>> rows(1);
            std::string field;
            for (std::size_t i = 0; i < text.size(); ++i) {
                const char c = text[i];
                if (c == ',' || c == '\r' || c == '\n') {
                    rows.back().push_back(field);
                    field.clear();
                    if (c != ',') {
                        if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                            ++i;
                        }
                        rows.emplace_back();
                    }
                } else {
                    field += c;
                }
            }
            rows.pop_back();
            std::size_t width = 2;
            std::int32_t mines = 0;
            std::int32_t unknowns = 0;
            std::int32_t numbered = 0;
            for (const auto& row : rows) {
                width = std::max(width, row.size());
                for (const std::string& t : row) {
                    mines += t == "M";
                    unknowns += t == "?";
                    numbered += IsNumbered(t);
                }
            }
            Solver solver;
            detail::SolveRun run(solver);
            run.LoadBoard(dir.Write("in.csv", text));
            const CompactBoard& board = run.Board();
            const std::string where = "break \"" + brk + "\" at " + std::to_string(at) + "\n" + text;
            ASSERT_EQ(static_cast<std::int32_t>(rows.size()), board.Rows()) << where;
            ASSERT_EQ(static_cast<std::int32_t>(width), board.Columns()) << where;
            for (std::size_t y = 0; y < rows.size(); ++y) {
                for (std::size_t x = 0; x < width; ++x) {
                    const std::string t = x < rows[y].size() ? rows[y][x] : "";
                    const std::int32_t cell =
                        board.CellAt(static_cast<std::int32_t>(y), static_cast<std::int32_t>(x));
                    const CellCode expected = IsNumbered(t) ? CellCode::Numbered
                                              : t == "M"    ? CellCode::Mine
                                              : t == "?"    ? CellCode::Unknown
                                                            : CellCode::Blank;
                    ASSERT_EQ(expected, board.Code(cell)) << where << "cell " << y << "," << x;
                    if (IsNumbered(t)) {
                        ASSERT_EQ(t, board.Text(cell)) << where << "cell " << y << "," << x;
                    }
                }
            }
            EXPECT_EQ(mines, solver.TotMineCount()) << where;
            EXPECT_EQ(unknowns, solver.TotQCount()) << where;
            EXPECT_EQ(numbered, solver.TotNumCount()) << where;
        }
    }
}

TEST(IndexSetBulk, InsertMaskAndClearMatchAnOrderedSet) {
    std::mt19937 random(78);
    for (const std::int32_t size : {40, 64, 130, 4097, 300000}) {
        detail::IndexSet set(size);
        std::set<std::int32_t> model;
        for (int step = 0; step < 3000; ++step) {
            const int what = static_cast<int>(random() % 10);
            if (what == 0) {
                set.Clear();
                model.clear();
            } else if (what < 5) {
                // Sixteen or thirty-two indexes from anywhere, past word ends too.
                const int width = what % 2 == 0 ? 16 : 32;
                const auto first =
                    static_cast<std::int32_t>(random() % static_cast<unsigned>(size - width + 1));
                auto bits = static_cast<std::uint32_t>(random());
                if (width == 16) {
                    bits &= 0xFFFF;
                }
                for (int i = 0; i < width; ++i) {
                    if (first + i >= size) {
                        bits &= ~(std::uint32_t{1} << i);
                    } else if ((bits >> i) & 1U) {
                        model.insert(first + i);
                    }
                }
                set.InsertMask(first, bits);
            } else {
                const auto i = static_cast<std::int32_t>(random() % static_cast<unsigned>(size));
                set.Assign(i, what == 5);
                if (what == 5) {
                    model.insert(i);
                } else {
                    model.erase(i);
                }
            }
            ASSERT_EQ(static_cast<std::int32_t>(model.size()), set.Count());
            const auto from = static_cast<std::int32_t>(random() % static_cast<unsigned>(size));
            const auto next = model.lower_bound(from);
            ASSERT_EQ(next == model.end() ? detail::IndexSet::kNone : *next, set.NextFrom(from))
                << "size " << size << " from " << from;
        }
    }
}

// C(q, k), zero outside 0 <= k <= q.
int Choose(int q, int k) {
    if (k < 0 || k > q) {
        return 0;
    }
    int result = 1;
    for (int i = 1; i <= k; ++i) {
        result = result * (q - k + i) / i;
    }
    return result;
}

// A row of numbers between rows of unknown and blank cells, so that their
// counts C(q, n) take many values; the numbers cycle so that counts of one
// and two digits (10 the least of those), contradicted cells (9, 12) and
// texts kept aside (" 3") fall on every column of the sixteen-cell groups
// the writer formats together.
TEST(CountFile, CountsOfOneAndTwoDigitsOnEveryColumnOfWideRows) {
    const std::vector<std::string> numbers = {"9", "?", "3", "4", "2", "9", "5", " 3", "?", "0",
                                              "6", "12", "7", "2", "3", "1", "5", "4", "?"};
    ScratchDir dir;
    bool ten = false;
    for (const int width : {16, 17, 31, 33, 50, 67, 101}) {
        std::vector<std::vector<std::string>> rows(3);
        for (int x = 0; x < width; ++x) {
            rows[0].push_back(x % 5 == 2 ? "N" : "?");
            rows[1].push_back(numbers[static_cast<std::size_t>(x) % numbers.size()]);
            rows[2].push_back(x % 7 == 3 ? "" : "?");
        }
        std::string text;
        std::string expected;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < width; ++x) {
                const std::string& t = rows[static_cast<std::size_t>(y)][static_cast<std::size_t>(x)];
                text += t + (x + 1 < width ? "," : "\r\n");
                std::string count = "0";
                if (IsNumbered(t)) {
                    const int n = detail::TryLeadingNumber16(t).value_or(0);
                    int q = 0;
                    int v = 0;
                    for (int dy = -1; dy <= 1; ++dy) {
                        for (int dx = -1; dx <= 1; ++dx) {
                            const int ny = y + dy;
                            const int nx = x + dx;
                            if ((dx != 0 || dy != 0) && ny >= 0 && ny < 3 && nx >= 0 && nx < width) {
                                ++v;
                                q += rows[static_cast<std::size_t>(ny)][static_cast<std::size_t>(nx)] == "?";
                            }
                        }
                    }
                    // No mine is placed before the first listing: the pass
                    // stops at once at the 9 it meets first.
                    count = n <= v && q > n ? std::to_string(Choose(q, n)) : "0";
                    ten = ten || count == "10";
                }
                expected += count + (x + 1 < width ? "," : "\r\n");
            }
        }
        const std::string in = dir.Write("in.csv", text);
        Solver solver;
        solver.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::SolveOptions());
        EXPECT_EQ(expected, ReadFile(dir.File("counts.csv"))) << "width " << width << "\n" << text;
    }
    EXPECT_TRUE(ten);
}

// A lone count of two digits among counts of one, in every column: ones
// between unknown rows count their unknowns, and a 2 under a blank cell
// counts C(5, 2) = 10.
TEST(CountFile, ALoneCountOfTwoDigitsInEveryColumn) {
    constexpr int kWidth = 40;
    ScratchDir dir;
    for (int column = 0; column < kWidth; ++column) {
        std::string text;
        std::string expected;
        for (int y = 0; y < 3; ++y) {
            for (int x = 0; x < kWidth; ++x) {
                const char* end = x + 1 < kWidth ? "," : "\r\n";
                if (y == 1) {
                    text += std::string(x == column ? "2" : "1") + end;
                    const int edge = x == 0 || x + 1 == kWidth ? 1 : 0;
                    const int above = 3 - edge - (std::abs(x - column) <= 1 ? 1 : 0);
                    const int q = above + 3 - edge;
                    expected += (x == column ? std::to_string(Choose(q, 2)) : std::to_string(q)) + end;
                } else {
                    text += std::string(y == 0 && x == column ? "N" : "?") + end;
                    expected += std::string("0") + end;
                }
            }
        }
        const std::string in = dir.Write("in.csv", text);
        Solver solver;
        solver.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::SolveOptions());
        EXPECT_EQ(expected, ReadFile(dir.File("counts.csv"))) << "column " << column;
    }
}

}  // namespace
}  // namespace brenlow3
