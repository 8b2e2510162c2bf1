// Fuzz target: the probability engine. The input is a board file of at most
// 4 KB; it is counted without a mine total and with one taken from the
// input's bytes, each time under a time limit and a memory budget.
//
// A count must end with a result or a brenlow3::Error: a board it cannot
// read, a part too wide to count, the memory budget, or the time limit, and
// the last only once the time is up (never a hang); a total below 0 (one
// below the "M" cells of a board without any) or above the board's cells is
// an ArgumentError, and only such a total. A result has the
// board's shape and a probability for exactly its "?" cells, each within
// 0..1; with a total the probabilities add up to the mines left to place.
// On boards of up to 16 "?" cells every count is held against trying every
// placement. Anything else (and any sanitizer report) is a finding.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "brenlow3/brenlow3.hpp"
#include "brenlow3/probability.hpp"
#include "brute_force.hpp"
#include "fuzz_support.hpp"

namespace {

using namespace brenlow3;
using namespace brenlow3::fuzz;

constexpr std::size_t kMaxInput = 4096;
// A few kilobytes can ask for millions of blank cells; the count of those is
// linear and teaches nothing more.
constexpr std::size_t kMaxCells = 1 << 16;
constexpr std::size_t kMaxBruteForceUnknowns = 16;
constexpr double kTimeLimit = 2.0;
constexpr std::uint64_t kMemoryBudget = std::uint64_t{256} << 20;

// The board's texts, row by row, as the brute force takes them.
brenlow3_probability_tests::Texts TextsOf(const Board& board) {
    brenlow3_probability_tests::Texts texts(static_cast<std::size_t>(board.SizeOfY() + 1));
    for (std::int32_t y = 0; y <= board.SizeOfY(); ++y) {
        for (std::int32_t x = 0; x <= board.SizeOfX(); ++x) texts[static_cast<std::size_t>(y)].push_back(board.Value(y, x));
    }
    return texts;
}

void Check(const Board& board, std::optional<std::int64_t> total) {
    ProbabilityOptions options;
    options.MineTotal = total;
    options.TimeLimit = kTimeLimit;
    options.MemoryBudget = kMemoryBudget;
    const auto start = std::chrono::steady_clock::now();
    std::optional<MineProbabilities> result;
    try {
        result = ComputeMineProbabilities(board, options);
    } catch (const Error& error) {
        const double took = std::chrono::duration<double>(std::chrono::steady_clock::now() - start).count();
        switch (error.Kind()) {
            case ErrorKind::Overflow:  // a number past 16 bits
            case ErrorKind::Capacity:  // a part too wide to count
            case ErrorKind::Memory:    // the budget
                return;
            case ErrorKind::Cancelled:
                if (took >= kTimeLimit) return;
                Finding(std::string("cancelled before its time limit: ") + error.what());
            case ErrorKind::Argument:  // a total below 0 or above the board's cells
                if (total && (*total < 0 || *total > std::int64_t{board.SizeOfY() + 1} * (board.SizeOfX() + 1)))
                    return;
                Finding(std::string("a mine total the board can hold refused: ") + error.what());
            default:
                Finding(std::string("unexpected failure: ") + error.what());
        }
    }
    const std::int32_t rows = board.SizeOfY() + 1;
    const std::int32_t columns = board.SizeOfX() + 1;
    if (result->Rows() != rows || result->Columns() != columns) Finding("the result has another shape than the board");
    mpq_class sum = 0;
    std::int64_t marked = 0;
    std::size_t unknowns = 0;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const bool unknown = board.Value(y, x) == "?";
            marked += board.Value(y, x) == "M";
            unknowns += unknown;
            if (result->IsUnknown(y, x) != unknown) Finding("a cell's kind differs from the board's");
            if (!unknown || !result->Consistent()) continue;
            const mpq_class p = result->Exact(y, x);
            if (p < 0 || p > 1) Finding("a probability outside 0..1");
            sum += p;
        }
    }
    if (total && result->Consistent() && sum != mpq_class(*total - marked)) {
        Finding("with a mine total the probabilities do not add up to the mines left");
    }
    if (unknowns > kMaxBruteForceUnknowns) return;

    const brenlow3_probability_tests::BruteCount expected =
        brenlow3_probability_tests::CountByBruteForce(TextsOf(board), total);
    if (result->Placements() != mpz_class(static_cast<unsigned long>(expected.placements))) {
        Finding("placements " + result->Placements().get_str() + ", trying every placement gives " +
                std::to_string(expected.placements));
    }
    if (expected.placements == 0) {
        if (result->Consistent()) Finding("a board without placements counted as consistent");
        return;
    }
    for (std::size_t i = 0; i < expected.unknownCells.size(); ++i) {
        const auto cell = expected.unknownCells[i];
        const auto y = static_cast<std::int32_t>(cell / static_cast<std::size_t>(expected.columns));
        const auto x = static_cast<std::int32_t>(cell % static_cast<std::size_t>(expected.columns));
        mpq_class want(mpz_class(static_cast<unsigned long>(expected.minedAt[i])),
                       mpz_class(static_cast<unsigned long>(expected.placements)));
        want.canonicalize();
        if (result->Exact(y, x) != want) {
            Finding("cell " + std::to_string(y + 1) + "," + std::to_string(x + 1) + ": " +
                    result->Exact(y, x).get_str() + ", trying every placement gives " + want.get_str());
        }
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) return 0;
    const FileLayout layout = LayoutOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (layout.Cells() > kMaxCells) return 0;
    const std::string input = WriteScratchFile("board.csv", data, size);
    std::optional<Board> board;
    try {
        board = ReadBoardFile(input);
    } catch (const Error&) {
        return 0;  // the reader has a target of its own
    }
    Check(*board, std::nullopt);
    // A total from the bytes: anywhere from none to a few past all the cells
    // that could hold a mine, so that totals out of reach are tried too.
    std::uint64_t hash = 1469598103934665603ULL;
    for (std::size_t i = 0; i < size; ++i) hash = (hash ^ data[i]) * 1099511628211ULL;
    const auto reach = static_cast<std::uint64_t>(layout.Unknowns()) + 4;
    std::int64_t marked = 0;
    for (const auto& line : layout.lines) {
        for (const std::string_view field : line) marked += field == "M";
    }
    Check(*board, marked + static_cast<std::int64_t>(hash % reach) - 1);
    return 0;
}
