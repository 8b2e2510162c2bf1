// The failures of a solve run: their kind, and a text that names the file,
// the cell (from 1) and the text at fault.
#include <gtest/gtest.h>

#include "expect_error.hpp"
#include "support/test_support.hpp"
#include "search_options.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using testing::ScratchDir;

// One failing run: what the input holds, and the kind, place and text its error must report. row
// and column are both 0 when the file as a whole is at fault.
struct FailureText {
    const char* name;
    const char* content;  // null: no input file
    bool validate;
    ErrorKind kind;
    std::int32_t row, column;  // 1-based; 0 when no cell is at fault
    std::vector<std::string> mentions;  // besides the input file's path
};

void PrintTo(const FailureText& c, std::ostream* os) { *os << c.name; }

class RunFailureText : public ::testing::TestWithParam<FailureText> {};

TEST_P(RunFailureText, NamesTheFileTheCellAndTheText) {
    const FailureText& c = GetParam();
    ScratchDir dir;
    const std::string in = c.content ? dir.Write("in.csv", c.content) : dir.File("in.csv");
    Solver s;
    const CaughtError error =
        ExpectError(c.kind, in, [&] { s.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::testing::SearchOptions(c.validate)); });
    const std::string& text = error.text;
    EXPECT_EQ(in, error.file);
    EXPECT_EQ(c.row, error.row) << text;
    EXPECT_EQ(c.column, error.column) << text;
    if (c.row != 0) {
        const std::string cell = "cell " + std::to_string(c.row) + "," + std::to_string(c.column);
        EXPECT_NE(text.find(cell), std::string::npos) << text;
    }
    for (const std::string& m : c.mentions) {
        EXPECT_NE(text.find(m), std::string::npos) << m << " not in " << text;
    }
}

// 32767.5 rounds to the even 32768, one above the signed 16-bit range, and -32769 is one below its
// lower end. In NumberTooLargeInTheListing the corner 4 has only 3 neighbours, so the pass stops
// before it reads 40000. The centre 3x has 8 unknowns for 3 mines, so the pass cannot settle it
// and the search has to deal with it.
INSTANTIATE_TEST_SUITE_P(
    Cases, RunFailureText,
    ::testing::Values(
        // Met by the deduction pass at 0-based (1,2).
        FailureText{"NumberTooLargeInThePass", "1,?,N\r\n?,N,40000\r\n", false, ErrorKind::Overflow,
                    2, 3, {"\"40000\""}},
        // The pass stops at (0,0); the listing meets the cell.
        FailureText{"NumberTooLargeInTheListing", "4,N,N\r\nN,N,40000\r\n", false,
                    ErrorKind::Overflow, 2, 3, {"\"40000\""}},
        FailureText{"HalfPastTheLargestNumber", "32767.5,?\r\n", false, ErrorKind::Overflow, 1, 1,
                    {"\"32767.5\""}},
        FailureText{"BelowTheSmallestNumber", "N,N\r\n?,-32769\r\n", true, ErrorKind::Overflow, 2,
                    2, {"\"-32769\""}},
        // The leading reading takes 3; the search needs the whole text.
        FailureText{"KeyPointNotANumber", "?,?,?\r\n?,3x,?\r\n", false, ErrorKind::Conversion, 2, 2,
                    {"\"3x\""}},
        FailureText{"KeyPointNotANumberInValidation", "?,?,?\r\n?,3x,?\r\n", true,
                    ErrorKind::Conversion, 2, 2, {"\"3x\""}},
        FailureText{"MissingFile", nullptr, false, ErrorKind::File, 0, 0, {}},
        FailureText{"EmptyFile", "", false, ErrorKind::File, 0, 0, {}}),
    [](const auto& info) { return info.param.name; });

TEST(RunFailureText, TooManyLinesNamesTheFile) {
    ScratchDir dir;
    std::string content;
    for (int i = 0; i < 32768; ++i) {
        content += "N\r\n";
    }
    const std::string in = dir.Write("in.csv", content);
    Solver s;
    ExpectError(ErrorKind::Overflow, in,
                [&] { s.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), brenlow3::SolveOptions()); });
}

TEST(RunFailureText, UnwritableOutputNamesTheOutputFile) {
    ScratchDir dir;
    const std::string in = dir.Write("in.csv", "?,1,?\r\n");
    const std::string out = dir.File("missing/board.csv");
    Solver s;
    EXPECT_EQ(out,
              ExpectError(ErrorKind::File, out, [&] { s.SolveBoard(in, out, dir.File("counts.csv"), brenlow3::SolveOptions()); }).file);
}

TEST(ErrorText, KeepsTheFirstPlaceItIsGiven) {
    OverflowError error("\"40000\" does not fit a 16-bit number");
    EXPECT_EQ(ErrorKind::Overflow, error.Kind());
    EXPECT_STREQ("overflow", error.KindName());
    // what() is put together as file, cell and detail, so the cell and the file set here appear in
    // front of the text given to the constructor.
    error.SetCell(2, 3);
    error.SetFile("in.csv");
    EXPECT_STREQ("in.csv: cell 2,3: \"40000\" does not fit a 16-bit number", error.what());
    // Set further out on the way up, a place already known is not replaced.
    error.SetCell(9, 9);
    error.SetFile("other.csv");
    EXPECT_STREQ("in.csv: cell 2,3: \"40000\" does not fit a 16-bit number", error.what());
    // Detail stays the bare text, without the file and cell that what() adds.
    EXPECT_EQ("\"40000\" does not fit a 16-bit number", error.Detail());
}

}  // namespace
}  // namespace brenlow3
