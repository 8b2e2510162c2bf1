// The engine of the web page: the C functions its worker calls. A board
// reaches the module as a board file in the module's memory file system
// (its bytes as they are) and is read as the command line reads it. The
// answer is three lines, each one JSON text ending with "\n":
//
//   the probabilities, as `brenlow3 probabilities --json` prints them;
//   the advice, as `brenlow3 advise --json` prints it (or its failure,
//   {"error": ...}), or null when not asked for;
//   the solve run's marks and messages, {"marks": [...], "messages": [...]}
//   (or its failure), or null when not asked for;
//
// or one line {"error": {"kind": "...", "message": "..."}} when the board
// cannot be analysed (unreadable, too large, a mine total no board of its
// size holds, cancelled at the time limit, beyond the memory budget). The JSON texts are written by the command
// line's code, so that they equal its output byte for byte.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <limits>
#include <new>
#include <optional>
#include <sstream>
#include <string>

#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/probability.hpp"
#include "brenlow3/solve.hpp"
#include "brenlow3/version.hpp"
#include "engine_advice.hpp"
#include "probability_json.hpp"

namespace {

using brenlow3_cli::JsonString;

// What one call asks for.
struct Request {
    std::string Path;  // the board file in the module's file system, named so in the answer
    std::optional<std::int64_t> Mines;
    std::optional<double> TimeLimit;
    std::optional<std::uint64_t> MemoryBudget;
    bool Advice = true;
    bool Solve = false;
};

std::string ErrorJson(const char* kind, const std::string& message) {
    return std::string("{\"error\":{\"kind\":") + JsonString(kind) + ",\"message\":" + JsonString(message) +
           "}}\n";
}

// The marks of a solve run, a row a text of mark codes (CellMark), and its
// messages.
std::string SolveJson(const Request& request) {
    const brenlow3::Board board = brenlow3::ReadBoardFile(request.Path);
    brenlow3::SolveOptions options;
    options.TimeLimit = request.TimeLimit;
    options.BoardName = request.Path;
    const brenlow3::SolveResult result = brenlow3::Solve(board, options);
    std::string out = "{\"marks\":[";
    for (std::int32_t y = 0; y < result.Marks.Rows(); ++y) {
        if (y > 0) out += ',';
        out += '"';
        for (std::int32_t x = 0; x < result.Marks.Columns(); ++x) {
            out += static_cast<char>('0' + static_cast<int>(result.Marks.At(y, x)));
        }
        out += '"';
    }
    out += "],\"messages\":[";
    for (std::int32_t i = 1; i <= result.Messages.Count(); ++i) {
        if (i > 1) out += ',';
        out += JsonString(result.Messages.Item(i));
    }
    out += "]}";
    return out;
}

// A layer's JSON from `make`, or its failure as {"error": ...}: a layer
// that fails (the advice at its time limit, the solve run on a key point
// whose text is not wholly a number) leaves the probabilities standing.
template <typename Make>
std::string LayerLine(const Request& request, const char* doing, Make make) {
    std::string line;
    try {
        return make();
    } catch (brenlow3::Error& error) {
        error.SetFile(request.Path);
        line = ErrorJson(error.KindName(), error.what());
    } catch (const std::bad_alloc&) {
        line = ErrorJson("memory", std::string("out of memory while ") + doing);
    }
    line.pop_back();  // its line end: the caller ends the line
    return line;
}

// One call's answer, kept for the caller with the count it came from, so
// that the exact fraction of any cell can be asked for afterwards.
struct Analysis {
    std::string Answer;
    std::optional<brenlow3::MineProbabilities> Result;
    std::string Exact;  // the text brenlow3_exact gave last
};

std::string Analyse(const Request& request, Analysis& analysis) {
    const brenlow3::BoardTexts board = brenlow3::ReadBoardTexts(request.Path);
    // A total the board cannot hold is the engine's ArgumentError, the
    // analysis's failure as any other.
    brenlow3::ProbabilityOptions options;
    options.MineTotal = request.Mines;
    options.TimeLimit = request.TimeLimit;
    options.MemoryBudget = request.MemoryBudget;
    const brenlow3::MineProbabilities& result =
        analysis.Result.emplace(brenlow3::ComputeMineProbabilities(board, options));

    std::ostringstream probabilities;
    brenlow3_cli::WriteProbabilityJson(probabilities, request.Path, result);
    std::string out = probabilities.str();
    out += request.Advice ? LayerLine(request, "advising on the position",
                                      [&] {
                                          return brenlow3_web::AdviceJson(request.Path, request.Mines,
                                                                          request.TimeLimit);
                                      })
                          : std::string("null");
    out += '\n';
    out += request.Solve ? LayerLine(request, "solving the board", [&] { return SolveJson(request); })
                         : std::string("null");
    out += '\n';
    return out;
}

}  // namespace

extern "C" {

// Analyses the board file at `path`, named so in the answer (the lines
// above) as the command line names the path it is given. A negative `mines`
// is no mine total; a `timeLimit` of 0 or less is no limit; a
// `memoryBudget` of 0 is no budget. `layers`: bit 0 the advice, bit 1 the
// solve run. Gives the analysis, to be released with brenlow3_release;
// null only when there is no memory left even for that.
EMSCRIPTEN_KEEPALIVE Analysis* brenlow3_analyse(const char* path, double mines, double timeLimit,
                                                double memoryBudget, int layers) {
    Request request;
    request.Path = path;
    // A total past 64 bits is held as the largest one, which the engine
    // refuses as it refuses any total above the board's cells.
    if (mines >= 0) {
        request.Mines = mines < 0x1p63 ? static_cast<std::int64_t>(mines) : std::numeric_limits<std::int64_t>::max();
    }
    if (timeLimit > 0) request.TimeLimit = timeLimit;
    if (memoryBudget > 0) request.MemoryBudget = static_cast<std::uint64_t>(memoryBudget);
    request.Advice = (layers & 1) != 0;
    request.Solve = (layers & 2) != 0;
    Analysis* analysis = new (std::nothrow) Analysis;
    if (analysis == nullptr) return nullptr;
    try {
        analysis->Answer = Analyse(request, *analysis);
        return analysis;
    } catch (brenlow3::Error& error) {
        error.SetFile(request.Path);  // kept where the failure named its place already
        analysis->Answer = ErrorJson(error.KindName(), error.what());
    } catch (const std::bad_alloc&) {
        analysis->Answer = ErrorJson("memory", "out of memory while counting the placements");
    } catch (const std::exception& error) {
        analysis->Answer = ErrorJson("failure", error.what());
    }
    analysis->Result.reset();  // a failed analysis has no fractions to give
    return analysis;
}

// The answer's lines.
EMSCRIPTEN_KEEPALIVE const char* brenlow3_answer(const Analysis* analysis) { return analysis->Answer.c_str(); }

// The exact probability of cell (row, column), from 0, as a reduced
// fraction "n/d" ("0" and "1" for certain cells); "" for a cell without a
// probability (not "?", an inconsistent board, a failed analysis, outside
// the board). Valid until the next call for the same analysis.
EMSCRIPTEN_KEEPALIVE const char* brenlow3_exact(Analysis* analysis, int row, int column) {
    analysis->Exact.clear();
    const auto& result = analysis->Result;
    if (result && result->Consistent() && row >= 0 && row < result->Rows() && column >= 0 &&
        column < result->Columns() && result->IsUnknown(row, column)) {
        try {
            analysis->Exact = result->Exact(row, column).get_str();
        } catch (const std::bad_alloc&) {
            analysis->Exact.clear();
        }
    }
    return analysis->Exact.c_str();
}

EMSCRIPTEN_KEEPALIVE void brenlow3_release(Analysis* analysis) { delete analysis; }

// The engine's version, as `brenlow3 --version` gives it.
EMSCRIPTEN_KEEPALIVE const char* brenlow3_version() { return BRENLOW3_VERSION; }

}  // extern "C"
