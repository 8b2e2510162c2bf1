// Reading board files fast: the reader's shape and numbered-cell count, the
// loading of a run and the solved board written from it, each held against a
// plain model of the format on random texts whose lines are long and short,
// end in CR LF, CR or LF, and arrive in pieces that split them anywhere; and
// the index set that the deduction pass walks, against std::set.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <random>
#include <set>
#include <string>
#include <string_view>
#include <thread>
#include <vector>

#include "board/board_file_io.hpp"
#include "brenlow3/output_file.hpp"
#include "solver/index_set.hpp"
#include "solver/solve_run.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::ReadFile;
using testing::ScratchDir;

// The format read the plain way: lines at CR LF, CR or LF (a line end at the
// very end starts no row), fields at every comma, an empty line no field.
struct ModelBoard {
    std::vector<std::vector<std::string>> rows;
    std::int32_t width = 2;
    std::int64_t fields = 0;
    std::int64_t numbered = 0;
};

bool IsNumbered(const std::string& t) { return !(t.empty() || t == "M" || t == "?" || t == "N"); }

ModelBoard Model(const std::string& text) {
    ModelBoard model;
    std::vector<std::string> lines;
    std::string line;
    bool open = false;
    for (std::size_t i = 0; i < text.size(); ++i) {
        const char c = text[i];
        if (c == '\r' || c == '\n') {
            lines.push_back(line);
            line.clear();
            open = false;
            if (c == '\r' && i + 1 < text.size() && text[i + 1] == '\n') {
                ++i;
            }
        } else {
            line += c;
            open = true;
        }
    }
    if (open) {
        lines.push_back(line);
    }
    for (const std::string& l : lines) {
        std::vector<std::string> fields;
        if (!l.empty()) {
            std::size_t start = 0;
            while (true) {
                const std::size_t comma = l.find(',', start);
                fields.push_back(l.substr(start, comma == std::string::npos ? std::string::npos
                                                                            : comma - start));
                if (comma == std::string::npos) {
                    break;
                }
                start = comma + 1;
            }
        }
        model.width = std::max(model.width, static_cast<std::int32_t>(fields.size()));
        model.fields += static_cast<std::int64_t>(fields.size());
        model.numbered += std::count_if(fields.begin(), fields.end(), IsNumbered);
        model.rows.push_back(std::move(fields));
    }
    return model;
}

// A random board text: lines of 0 to 150 fields (some far past 64 bytes),
// cell texts of every kind, all three line ends, sometimes none at the end.
std::string RandomBoardText(std::mt19937& random) {
    static const char* const kTexts[] = {"", "M", "?", "N", "1", "8", "0", "12", "x", " 3",
                                         "MM", "?N", "-2", "40000", "3x"};
    static const char* const kEnds[] = {"\r\n", "\r", "\n"};
    std::string text;
    const int lines = std::uniform_int_distribution<int>(1, 12)(random);
    for (int l = 0; l < lines; ++l) {
        const int fields = std::uniform_int_distribution<int>(0, 150)(random);
        for (int f = 0; f < fields; ++f) {
            if (f > 0) {
                text += ',';
            }
            // Mostly single letters and digits, as boards hold.
            const int pick = std::uniform_int_distribution<int>(0, 20)(random);
            text += kTexts[pick < 15 ? pick : pick % 5];
        }
        if (l + 1 < lines || random() % 2 == 0) {
            text += kEnds[random() % 3];
        }
    }
    return text.empty() ? std::string("\n") : text;
}

// Feeds `text` through a pipe in pieces of 1 to 100 bytes, so that the
// reader's reads end anywhere: inside a field, between CR and LF.
BoardFileReader ReadThroughPipe(const std::string& text, std::mt19937& random) {
    int ends[2];
    if (::pipe(ends) != 0) {
        throw std::runtime_error("pipe");
    }
    std::vector<std::size_t> pieces;
    for (std::size_t at = 0; at < text.size();) {
        const std::size_t size =
            std::min(text.size() - at, std::uniform_int_distribution<std::size_t>(1, 100)(random));
        pieces.push_back(size);
        at += size;
    }
    std::thread writer([&] {
        std::size_t at = 0;
        for (const std::size_t size : pieces) {
            // Pieces small enough to be written whole into the pipe.
            if (::write(ends[1], text.data() + at, size) != static_cast<ssize_t>(size)) {
                break;
            }
            at += size;
            std::this_thread::yield();
        }
        ::close(ends[1]);
    });
    try {
        BoardFileReader reader(ends[0], "pipe");
        writer.join();
        ::close(ends[0]);
        return reader;
    } catch (...) {
        writer.join();
        ::close(ends[0]);
        throw;
    }
}

void ExpectShape(const BoardFileReader& reader, const ModelBoard& model, const std::string& text) {
    EXPECT_EQ(static_cast<std::int32_t>(model.rows.size()), reader.Lines()) << text;
    EXPECT_EQ(model.width, reader.Width()) << text;
    EXPECT_EQ(model.fields, reader.Fields()) << text;
    EXPECT_EQ(model.numbered, reader.NumberedFields()) << text;
    EXPECT_EQ(text, reader.Data());
}

TEST(FastReading, ShapeAndNumberedCellsMatchThePlainReadingWhereverTheReadsEnd) {
    std::mt19937 random(12);
    for (int i = 0; i < 300; ++i) {
        const std::string text = RandomBoardText(random);
        const ModelBoard model = Model(text);
        ExpectShape(BoardFileReader(BoardFileReader::InMemory{}, std::string_view(text), "text"),
                    model, text);
        ExpectShape(ReadThroughPipe(text, random), model, text);
    }
}

// The loaded board and the solved board written from it before any
// deduction: codes, texts and totals as the plain reading gives them.
TEST(FastReading, LoadingAndWritingMatchThePlainReading) {
    std::mt19937 random(34);
    ScratchDir dir;
    for (int i = 0; i < 200; ++i) {
        const std::string text = RandomBoardText(random);
        const ModelBoard model = Model(text);
        const std::string in = dir.Write("in.csv", text);
        Solver solver;
        detail::SolveRun run(solver);
        run.LoadBoard(in);
        const detail::CompactBoard& board = run.Board();
        ASSERT_EQ(static_cast<std::int32_t>(model.rows.size()), board.Rows()) << text;
        ASSERT_EQ(model.width, board.Columns()) << text;
        std::int32_t mines = 0;
        std::int32_t unknowns = 0;
        std::string solved;
        for (std::size_t y = 0; y < model.rows.size(); ++y) {
            for (std::int32_t x = 0; x < model.width; ++x) {
                const auto& row = model.rows[y];
                const std::string t = x < static_cast<std::int32_t>(row.size())
                                          ? row[static_cast<std::size_t>(x)]
                                          : std::string();
                const std::int32_t cell = board.CellAt(static_cast<std::int32_t>(y), x);
                if (IsNumbered(t)) {
                    ASSERT_EQ(detail::CellCode::Numbered, board.Code(cell)) << text;
                    EXPECT_EQ(t, board.Text(cell)) << text;
                } else {
                    const detail::CellCode expected = t == "M"   ? detail::CellCode::Mine
                                                      : t == "?" ? detail::CellCode::Unknown
                                                                 : detail::CellCode::Blank;
                    EXPECT_EQ(expected, board.Code(cell)) << text;
                }
                mines += t == "M";
                unknowns += t == "?";
                solved += t.empty() ? std::string("N") : t;
                solved += x + 1 < model.width ? "," : "\r\n";
            }
        }
        EXPECT_EQ(model.numbered, solver.TotNumCount()) << text;
        EXPECT_EQ(mines, solver.TotMineCount()) << text;
        EXPECT_EQ(unknowns, solver.TotQCount()) << text;
        const std::string out = (dir.Path() / "out.csv").string();
        run.SaveBoard(OutputFile(out));
        EXPECT_EQ(solved, ReadFile(out)) << text;
    }
}

// Random insertions and removals over a set that spans several words of
// every level, with searches from everywhere, the ends included.
TEST(IndexSetSearch, FindsTheNextMemberAsAnOrderedSetDoes) {
    std::mt19937 random(56);
    for (const std::int32_t size : {1, 64, 4097, 300000, 600000}) {
        detail::IndexSet set(size);
        std::set<std::int32_t> model;
        std::uniform_int_distribution<std::int32_t> any(0, size - 1);
        for (int step = 0; step < 20000; ++step) {
            const std::int32_t i = any(random);
            // Mostly removals once full enough, so the set empties and fills.
            if (random() % 3 == 0 && model.size() < 40) {
                set.Insert(i);
                model.insert(i);
            } else {
                set.Erase(i);
                model.erase(i);
            }
            ASSERT_EQ(static_cast<std::int32_t>(model.size()), set.Count());
            for (const std::int32_t from : {any(random), 0, size - 1, i}) {
                const auto next = model.lower_bound(from);
                const std::int32_t expected = next == model.end() ? detail::IndexSet::kNone : *next;
                ASSERT_EQ(expected, set.NextFrom(from)) << "size " << size << " from " << from;
                const std::int32_t cyclic =
                    next != model.end() ? *next
                    : model.empty()     ? detail::IndexSet::kNone
                                        : *model.begin();
                ASSERT_EQ(cyclic, set.NextCyclic(from)) << "size " << size << " from " << from;
            }
        }
    }
}

}  // namespace
}  // namespace brenlow3
