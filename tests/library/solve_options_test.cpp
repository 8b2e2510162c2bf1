// A solve run on files with the library's options: the time limit, and the
// options' token in place of the Solver's Cancellation property.
#include <gtest/gtest.h>

#include <optional>
#include <stop_token>
#include <string>

#include "brenlow3/errors.hpp"
#include "brenlow3/solve_options.hpp"
#include "brenlow3/solver.hpp"
#include "support/test_support.hpp"

namespace brenlow3 {
namespace {

using testing::Exists;
using testing::ScratchDir;

// A board the key-point search has to place combinations on.
constexpr const char* kBoard = "?,?,?\r\n?,2,?\r\n?,?,?\r\n";

struct OptionsCase {
    const char* name;
    std::optional<double> timeLimit;
    bool stopOptions;   // the options' token asked to stop
    bool stopProperty;  // the Solver's Cancellation asked to stop
    std::optional<std::string> failure;  // the text after the file's name
};

TEST(SolveOptions, TheLimitAndTheTokenOfTheOptionsGovernTheRun) {
    const OptionsCase cases[] = {
        {"no limit", std::nullopt, false, false, std::nullopt},
        {"an ample limit", 3600.0, false, false, std::nullopt},
        {"a limit up at once", 0.0, false, false, "the run was cancelled: its time limit of 0 s was up"},
        {"the options' token stopped", std::nullopt, true, false, "the run was cancelled"},
        {"the options' token in place of a stopped property", std::nullopt, false, true, std::nullopt},
    };
    for (const OptionsCase& c : cases) {
        const ScratchDir dir;
        const std::string in = dir.Write("in.csv", kBoard);
        Solver solver;
        std::stop_source property;
        if (c.stopProperty) property.request_stop();
        solver.Cancellation(property.get_token());
        std::stop_source own;
        if (c.stopOptions) own.request_stop();
        SolveOptions options;
        options.TimeLimit = c.timeLimit;
        options.Cancellation = own.get_token();
        std::optional<std::string> failure;
        try {
            solver.SolveBoard(in, dir.File("board.csv"), dir.File("counts.csv"), options);
        } catch (const CancelledError& error) {
            failure = error.what();
        }
        if (c.failure) {
            EXPECT_EQ(failure, in + ": " + *c.failure) << c.name;
            EXPECT_FALSE(Exists(dir.File("board.csv"))) << c.name;
        } else {
            EXPECT_EQ(failure, std::nullopt) << c.name;
            EXPECT_TRUE(Exists(dir.File("board.csv"))) << c.name;
        }
    }
}

}  // namespace
}  // namespace brenlow3
