// The engine of the web page: the C functions its worker calls. A board
// reaches the module as a board file in the module's memory file system
// (its bytes as they are) and is read as the command line reads it. The
// answer is three lines, each one JSON text ending with "\n", that the
// caller frees with free():
//
//   the probabilities, as `brenlow3 probabilities --json` prints them;
//   the advice, as `brenlow3 advise --json` prints it, or null;
//   the solve run's marks and messages, {"marks": [...], "messages": [...]},
//   or null;
//
// or one line {"error": {"kind": "...", "message": "..."}} when the board
// cannot be analysed (unreadable, too large, cancelled at the time limit,
// beyond the memory budget). The JSON texts are written by the command
// line's code, so that they equal its output byte for byte.
#include <emscripten/emscripten.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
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

std::string Analyse(const Request& request) {
    const brenlow3::BoardTexts board = brenlow3::ReadBoardTexts(request.Path);
    const std::int64_t cells = std::int64_t{board.Rows()} * std::int64_t{board.Columns()};
    if (request.Mines && *request.Mines > cells) {
        return ErrorJson("usage", "the mine total " + std::to_string(*request.Mines) + " is more than the board's " +
                                      std::to_string(cells) + " cells");
    }
    brenlow3::ProbabilityOptions options;
    options.MineTotal = request.Mines;
    options.TimeLimit = request.TimeLimit;
    options.MemoryBudget = request.MemoryBudget;
    const brenlow3::MineProbabilities result = brenlow3::ComputeMineProbabilities(board, options);

    std::ostringstream probabilities;
    brenlow3_cli::WriteProbabilityJson(probabilities, request.Path, result);
    std::string out = probabilities.str();
    out += request.Advice ? brenlow3_web::AdviceJson(board, request.Path, request.Mines, request.TimeLimit)
                          : std::string("null");
    out += '\n';
    out += request.Solve ? SolveJson(request) : std::string("null");
    out += '\n';
    return out;
}

char* Copy(const std::string& text) {
    char* copy = static_cast<char*>(std::malloc(text.size() + 1));
    if (copy == nullptr) return nullptr;
    std::memcpy(copy, text.c_str(), text.size() + 1);
    return copy;
}

}  // namespace

extern "C" {

// Analyses the board file at `path`, named so in the answer (the three lines
// above) as the command line names the path it is given. A negative
// `mines` is no mine total; a `timeLimit` of 0 or less is no limit; a
// `memoryBudget` of 0 is no budget. `layers`: bit 0 the advice, bit 1 the
// solve run. The answer (see above) is to be freed with free(); null only
// when there is no memory left even for it.
EMSCRIPTEN_KEEPALIVE char* brenlow3_analyse(const char* path, double mines, double timeLimit,
                                            double memoryBudget, int layers) {
    Request request;
    request.Path = path;
    if (mines >= 0) request.Mines = static_cast<std::int64_t>(mines);
    if (timeLimit > 0) request.TimeLimit = timeLimit;
    if (memoryBudget > 0) request.MemoryBudget = static_cast<std::uint64_t>(memoryBudget);
    request.Advice = (layers & 1) != 0;
    request.Solve = (layers & 2) != 0;
    try {
        return Copy(Analyse(request));
    } catch (brenlow3::Error& error) {
        error.SetFile(request.Path);  // kept where the failure named its place already
        return Copy(ErrorJson(error.KindName(), error.what()));
    } catch (const std::bad_alloc&) {
        return Copy(ErrorJson("memory", "out of memory while counting the placements"));
    } catch (const std::exception& error) {
        return Copy(ErrorJson("failure", error.what()));
    }
}

// The engine's version, as `brenlow3 --version` gives it.
EMSCRIPTEN_KEEPALIVE const char* brenlow3_version() { return BRENLOW3_VERSION; }

}  // extern "C"
