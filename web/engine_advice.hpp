// The advice layer of the web engine: the JSON of `brenlow3 advise --json`
// for a board, from the play library's Advise and its AdviceJson, with the
// command line's defaults (the five best moves).
#pragma once

#include <cstdint>
#include <optional>
#include <string>

namespace brenlow3_web {

// The advice for the board file at `path` (named so in the JSON) with the
// mine total `mines`, as one JSON text without a line end. Throws what
// Advise throws (a CancelledError at the time limit).
std::string AdviceJson(const std::string& path, std::optional<std::int64_t> mines,
                       std::optional<double> timeLimit);

}  // namespace brenlow3_web
