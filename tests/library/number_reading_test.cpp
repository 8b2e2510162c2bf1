// The two readings of a cell's number: the leading reading (the number a
// text begins with, 0 when there is none) and the whole-text reading (the
// text must be a number, blanks around it allowed). Both round halves to
// even and must fit 16 bits.
#include "solver/number_reading.hpp"

#include <gtest/gtest.h>

#include "expect_error.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

using detail::LeadingNumber16;
using detail::WholeNumber16;
using detail::WholeNumber32;

struct LeadingCase {
    // The suites keep copies of these cases until the tests run, so the pointer must outlive
    // registration; string literals do.
    const char* text;
    std::int16_t value;
};

// GoogleTest finds this overload by argument-dependent lookup, so it must stay in the namespace of
// LeadingCase. Without it a failing case would be listed as raw bytes.
void PrintTo(const LeadingCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.value; }

class LeadingReading : public ::testing::TestWithParam<LeadingCase> {};

// Text after the number is ignored, not refused: "3.5.5" is read as 3.5 and rounds to the even 4,
// and "0x10" stops at the x and gives 0.
TEST_P(LeadingReading, TakesTheNumberTheTextBeginsWith) {
    EXPECT_EQ(GetParam().value, LeadingNumber16(GetParam().text)) << '"' << GetParam().text << '"';
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LeadingReading,
    ::testing::Values(
        LeadingCase{"3", 3}, LeadingCase{"0", 0}, LeadingCase{"8", 8},
        LeadingCase{"   3", 3},   // blanks before are skipped
        LeadingCase{"3 ", 3}, LeadingCase{"3x", 3}, LeadingCase{"12abc", 12},
        LeadingCase{"x", 0}, LeadingCase{"X", 0}, LeadingCase{"m", 0}, LeadingCase{"", 0},
        LeadingCase{"x3", 0}, LeadingCase{"NUM", 0},
        LeadingCase{"-1", -1}, LeadingCase{"+2", 2},
        LeadingCase{"- 3", 0},    // no blank between sign and digits
        LeadingCase{"-", 0}, LeadingCase{".", 0}, LeadingCase{"e5", 0},
        // Fractions round to the nearest whole number, halves to even.
        LeadingCase{"1.5", 2}, LeadingCase{"2.5", 2}, LeadingCase{"3.5", 4}, LeadingCase{"0.5", 0},
        LeadingCase{"-0.5", 0}, LeadingCase{"-1.5", -2}, LeadingCase{"-2.5", -2},
        LeadingCase{"2.4", 2}, LeadingCase{"2.6", 3}, LeadingCase{"2.51", 3},
        LeadingCase{".5", 0}, LeadingCase{".6", 1}, LeadingCase{"5.", 5}, LeadingCase{"3.5.5", 4},
        // Exponents, either letter, with or without sign; a bare "e" ends the number.
        LeadingCase{"1e1", 10}, LeadingCase{"1E1", 10}, LeadingCase{"25e-1", 2},
        LeadingCase{"35E-1", 4}, LeadingCase{"2e+1", 20}, LeadingCase{"3e", 3},
        LeadingCase{"3e+", 3}, LeadingCase{"3E-x", 3}, LeadingCase{"1e-400", 0},
        LeadingCase{"0x10", 0}, LeadingCase{"007", 7},
        // The edges of the 16-bit range.
        LeadingCase{"32767", 32767}, LeadingCase{"-32768", -32768},
        LeadingCase{"32767.4", 32767}, LeadingCase{"-32768.5", -32768}));

// The parameter is the bare text, since a reading that must throw has no value to compare.
class LeadingOverflow : public ::testing::TestWithParam<const char*> {};

TEST_P(LeadingOverflow, FailsWhenTheRoundedNumberDoesNotFit) {
    ExpectError(ErrorKind::Overflow, std::string("\"") + GetParam() + "\"", [&] { LeadingNumber16(GetParam()); });
}

// The range check follows the rounding: 32767.5 is a half that goes to the even 32768 and fails,
// while -32768.5 goes to -32768 and still fits above. Text after the number does not hide the
// overflow ("99999x"), and 1e400 fails although 1e-400 is simply 0.
INSTANTIATE_TEST_SUITE_P(Cases, LeadingOverflow,
                         ::testing::Values("40000", "32768", "-32769", "32767.5", "-32768.6",
                                           "4e4", "1e400", "-1e400", "99999x", " 40000"));

struct WholeCase {
    const char* text;
    std::int16_t value;
};

void PrintTo(const WholeCase& c, std::ostream* os) { *os << '"' << c.text << "\" -> " << c.value; }

class WholeReading : public ::testing::TestWithParam<WholeCase> {};

TEST_P(WholeReading, ConvertsTheWholeText) {
    EXPECT_EQ(GetParam().value, WholeNumber16(GetParam().text)) << '"' << GetParam().text << '"';
}

// Blanks are allowed on both sides here, and rounding gives the same results as in the leading
// reading: 2.5 becomes 2, 3.5 becomes 4.
INSTANTIATE_TEST_SUITE_P(
    Cases, WholeReading,
    ::testing::Values(WholeCase{"3", 3}, WholeCase{" 3", 3}, WholeCase{"3 ", 3},
                      WholeCase{"  3  ", 3}, WholeCase{"-4", -4}, WholeCase{"+4", 4},
                      WholeCase{"0", 0}, WholeCase{"1.5", 2}, WholeCase{"2.5", 2},
                      WholeCase{"3.5", 4}, WholeCase{"-2.5", -2}, WholeCase{"32767", 32767},
                      WholeCase{"-32768", -32768}, WholeCase{"-32768.5", -32768}));

class WholeConversionFailure : public ::testing::TestWithParam<const char*> {};

TEST_P(WholeConversionFailure, FailsOnATextThatIsNotWhollyANumber) {
    ExpectError(ErrorKind::Conversion, std::string("\"") + GetParam() + "\"", [&] { WholeNumber16(GetParam()); });
}

// Several of these texts are fine for the leading reading, which takes "3x" as 3 and "x" or "" as
// 0. Here an empty or blank text is a failure too, as is a second number after a blank.
INSTANTIATE_TEST_SUITE_P(Cases, WholeConversionFailure,
                         ::testing::Values("3x", "x", "X", "m", "", " ", "- 3", "3 3", "x3",
                                           "NUM", "-", "3,"));

// These texts are wholly numbers, so the error must tell a value out of range from a text that is
// no number. The blanks around 32768 do not change that.
TEST(WholeReading, OverflowIsNotAConversionFailure) {
    for (const char* text : {"40000", "32767.5", "-32769", " 32768 "}) {
        EXPECT_THROW(WholeNumber16(text), OverflowError) << text;
    }
}

TEST(WholeReading, KeyListEntriesReadAs32Bits) {
    // 40000 overflows the 16-bit reading, so this value shows that the wider range is in force.
    EXPECT_EQ(40000, WholeNumber32("40000"));
    EXPECT_EQ(2147483647, WholeNumber32("2147483647"));
    // One past the largest signed 32-bit value, which the line before still accepts.
    EXPECT_THROW(WholeNumber32("2147483648"), OverflowError);
    // The colon makes the whole text fail; it is not read as 3 with the rest dropped.
    EXPECT_THROW(WholeNumber32("3:4"), ConversionError);
}

}  // namespace
}  // namespace brenlow3
