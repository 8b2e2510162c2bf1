// Fuzz target: whole solve runs. The input is a board file of at most 4 KB;
// it is solved in key-point mode and, when it has few unknown cells, in
// validation mode, each time over output files that hold an older text.
//
// Each run must keep to what a run promises whatever the board: a failure is
// a brenlow3::Error, the solved board is written only by a run that
// succeeds and the count file only by one that got past the first listing,
// both with the board's shape; solving changes no numbered, mine, or
// unknown-turned-unknown cell but into what the rules allow; the totals are
// those of the file; no temporary file is left behind. On small boards the
// run is also compared with the reference model: the same failure, every
// statistic but RunTime, the same messages and both files byte for byte.
// Anything else (and any sanitizer report) is a finding.
#include <algorithm>
#include <cmath>
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>

#include "brenlow3/brenlow3.hpp"
#include "fuzz_support.hpp"
#include "reference_solver.hpp"

namespace {

using namespace brenlow3;
using namespace brenlow3::fuzz;

constexpr std::size_t kMaxInput = 4096;
// Boards up to this many cells are solved (a few kilobytes of input can ask
// for millions of mostly blank cells: many lines and one long one)...
constexpr std::size_t kMaxCells = 1 << 16;
// ...and up to this many compared with the reference model, which copies the
// board for every pass and attempt.
constexpr std::size_t kMaxReferenceCells = 1 << 10;
// Validation explores every path: only boards with few unknown cells.
constexpr std::size_t kMaxValidationUnknowns = 12;

const char* const kInput = "board.csv";
const char* const kBoardOut = "out.board.csv";
const char* const kCountsOut = "out.counts.csv";
const std::string kOldText = "old,output\r\n";

struct Outcome {
    std::optional<ErrorKind> kind;
    std::optional<std::string> error;
    std::string statistics;
    std::int32_t totNumCount = 0, totMineCount = 0, totQCount = 0;
    double maxNPCombos = 0, maxPCombos = 0;
    std::string board;  // the output files as the run left them
    std::string counts;
};

template <typename AnySolver>
Outcome Solve(const std::string& input, bool validate) {
    const std::string boardOut = WriteScratchFile(kBoardOut, kOldText);
    const std::string countsOut = WriteScratchFile(kCountsOut, kOldText);
    AnySolver solver;
    Outcome o;
    SolveOptions options;
    options.Validate = validate;
    try {
        solver.SolveBoard(input, boardOut, countsOut, options);
    } catch (const Error& error) {
        o.kind = error.Kind();
        o.error = std::string(error.KindName()) + ": " + error.what();
    }
    std::string& s = o.statistics;
    Statistics statistics = solver.Stats();
    statistics.RunTime = 0;  // the seconds of two runs need not agree
    s = ToString(statistics);
    s += " Messages [";
    if (solver.Messages()) {
        for (std::int32_t i = 1; i <= solver.Messages()->Count(); ++i) {
            s += solver.Messages()->Item(i) + "|";
        }
    } else {
        s += "none";
    }
    s += "]";
    o.totNumCount = solver.TotNumCount();
    o.totMineCount = solver.TotMineCount();
    o.totQCount = solver.TotQCount();
    o.maxNPCombos = solver.MaxNPCombos();
    o.maxPCombos = solver.MaxPCombos();
    o.board = ReadIfExists(boardOut).value_or("(missing)");
    o.counts = ReadIfExists(countsOut).value_or("(missing)");

    const std::vector<std::string> names = ScratchNames();
    if (names != std::vector<std::string>{kInput, kBoardOut, kCountsOut}) {
        std::string listing;
        for (const std::string& name : names) {
            listing += " " + name;
        }
        Finding("the scratch folder holds" + listing);
    }
    return o;
}

std::string Describe(const Outcome& o) {
    return "error: " + o.error.value_or("none") + "\nstatistics: " + o.statistics + "\nboard:\n" +
           o.board + "\ncounts:\n" + o.counts;
}

// An output file of the board's shape, each cell passed to `check`.
template <typename Check>
void CheckShape(const std::string& what, const std::string& text, const FileLayout& layout,
                Check&& check) {
    const auto lines = OutputLines(text);
    if (!lines || lines->size() != layout.lines.size()) {
        Finding(what + " does not have a CR LF ended line per row");
    }
    const std::size_t columns = layout.Columns();
    for (std::size_t y = 0; y < lines->size(); ++y) {
        const auto& fields = (*lines)[y];
        if (fields.size() != columns) {
            Finding(what + ": line " + std::to_string(y) + " has " + std::to_string(fields.size()) +
                    " fields, not " + std::to_string(columns));
        }
        const auto& input = layout.lines[y];
        for (std::size_t x = 0; x < columns; ++x) {
            const std::string_view in = x < input.size() ? input[x] : std::string_view();
            if (!check(in, fields[x])) {
                Finding(what + ": cell " + std::to_string(y) + "," + std::to_string(x) + " \"" +
                        std::string(in) + "\" became \"" + std::string(fields[x]) + "\"");
            }
        }
    }
}

bool IsCount(std::string_view text) {
    return !text.empty() && text.size() <= 10 &&
           std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

void CheckRun(const Outcome& o, const FileLayout& layout, bool validate) {
    const auto context = [&] {
        return std::string(validate ? "validation" : "key-point") + " mode\n" + Describe(o);
    };
    if (o.kind && *o.kind != ErrorKind::Overflow && *o.kind != ErrorKind::Conversion) {
        Finding("a failure no board of this size should give\n" + context());
    }
    if (o.board != kOldText && o.kind) {
        Finding("a failing run wrote the solved board\n" + context());
    }
    if (o.board == kOldText && !o.kind) {
        Finding("a run that succeeded left the old solved board\n" + context());
    }
    if (o.counts == kOldText && !o.kind) {
        Finding("a run that succeeded left the old count file\n" + context());
    }
    if (o.counts != kOldText) {
        CheckShape("count file", o.counts, layout, [](std::string_view in, std::string_view out) {
            return IsNumbered(in) ? IsCount(out) : out == "0";
        });
    }
    if (o.board != kOldText) {
        CheckShape("solved board", o.board, layout, [](std::string_view in, std::string_view out) {
            if (in.empty() || in == "N") {
                return out == "N";
            }
            if (in == "?") {
                return out == "?" || out == "M" || out == "N";
            }
            return out == in;
        });
    }
    // Loading a board of at most 4 KB succeeds: the totals are the file's.
    std::int32_t numbered = 0;
    std::int32_t mines = 0;
    for (const auto& line : layout.lines) {
        for (const std::string_view field : line) {
            numbered += IsNumbered(field);
            mines += field == "M";
        }
    }
    if (o.totNumCount != numbered || o.totMineCount != mines ||
        o.totQCount != static_cast<std::int32_t>(layout.Unknowns())) {
        Finding("totals not those of the file (" + std::to_string(numbered) + " numbered, " +
                std::to_string(mines) + " mines, " + std::to_string(layout.Unknowns()) +
                " unknown)\n" + context());
    }
    if (o.maxPCombos != 70.0 * numbered || o.maxNPCombos != std::pow(2.0, o.totQCount)) {
        Finding("MaxPCombos or MaxNPCombos not those of the totals\n" + context());
    }
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    if (size == 0 || size > kMaxInput) {
        return 0;
    }
    const FileLayout layout = LayoutOf(std::string_view(reinterpret_cast<const char*>(data), size));
    if (layout.Cells() > kMaxCells) {
        return 0;
    }
    const std::string input = WriteScratchFile(kInput, data, size);
    for (const bool validate : {false, true}) {
        if (validate && layout.Unknowns() > kMaxValidationUnknowns) {
            continue;
        }
        const Outcome engine = Solve<Solver>(input, validate);
        CheckRun(engine, layout, validate);
        if (layout.Cells() > kMaxReferenceCells) {
            continue;
        }
        const Outcome reference = Solve<ReferenceSolver>(input, validate);
        if (engine.error != reference.error || engine.statistics != reference.statistics ||
            engine.board != reference.board || engine.counts != reference.counts) {
            Finding(std::string("the engine and the reference model differ in ") +
                    (validate ? "validation" : "key-point") + " mode\n-- engine\n" +
                    Describe(engine) + "\n-- reference\n" + Describe(reference));
        }
    }
    return 0;
}
