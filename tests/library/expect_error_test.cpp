// ExpectError itself: it passes only on an error of the kind whose text
// holds the fragment, and fails the test on anything else.
#include <gtest/gtest-spi.h>
#include <gtest/gtest.h>

#include <functional>
#include <stdexcept>

#include "expect_error.hpp"

namespace brenlow3 {
namespace {

using testing::CaughtError;
using testing::ExpectError;

// The helper is tried from both sides: with an error it must accept, and with statements that must
// make it fail the running test. In the first case the place set on the error has to come back in
// separate fields as well as in the text. In the others the failure is intercepted, so the test
// passes only when the helper reports exactly one non-fatal failure with the expected words.
TEST(ExpectError, HandsBackTheTextAndThePlaceOfTheError) {
    const CaughtError caught = ExpectError(ErrorKind::Overflow, "fit", [] {
        OverflowError error("\"40000\" does not fit a 16-bit number");
        error.SetCell(2, 3);
        error.SetFile("in.csv");
        throw error;
    });
    EXPECT_TRUE(caught.caught);
    EXPECT_EQ("in.csv: cell 2,3: \"40000\" does not fit a 16-bit number", caught.text);
    EXPECT_EQ("in.csv", caught.file);
    EXPECT_EQ(2, caught.row);
    EXPECT_EQ(3, caught.column);
}

// Each lambda has a type of its own, and std::function lets one table hold them all.
struct MissCase {
    const char* name;
    std::function<void()> statement;
    const char* failure;  // a part of the test's failure
};

void PrintTo(const MissCase& c, std::ostream* os) { *os << c.name; }

class ExpectErrorMiss : public ::testing::TestWithParam<MissCase> {};

TEST_P(ExpectErrorMiss, FailsTheTest) {
    EXPECT_NONFATAL_FAILURE(ExpectError(ErrorKind::File, "missing", GetParam().statement), GetParam().failure);
}

// The wrong kind and the foreign exception both carry the text "missing", so only their type can
// make them fail. FileError has the right kind, so there only the text can.
INSTANTIATE_TEST_SUITE_P(
    Cases, ExpectErrorMiss,
    ::testing::Values(MissCase{"NoFailure", [] {}, "no failure, expected an error of kind file holding \"missing\""},
                      MissCase{"AnotherKind", [] { throw OverflowError("missing"); },
                               "an error of kind overflow, expected file"},
                      MissCase{"AnotherException", [] { throw std::runtime_error("missing"); },
                               "another exception: missing"},
                      MissCase{"TextWithoutTheFragment", [] { throw FileError("unreadable"); },
                               "the text \"unreadable\" does not hold \"missing\""}),
    [](const ::testing::TestParamInfo<MissCase>& info) { return std::string(info.param.name); });

}  // namespace
}  // namespace brenlow3
