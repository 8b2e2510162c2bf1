/*
 * Turns a board file into advice JSON in one pass: read, advise, serialise.
 */
#include "engine_advice.hpp"

#include "brenlow3/advice.hpp"
#include "brenlow3/board_file.hpp"

namespace brenlow3_web {

std::string AdviceJson(const std::string& path, std::optional<std::int64_t> mines,
                       std::optional<double> timeLimit) {
    // No board is kept here between calls, so each call reads the path again.
    const brenlow3::Board board = brenlow3::ReadBoardFile(path);
    brenlow3::AdviceOptions options;
    options.MineTotal = mines;
    options.TimeLimit = timeLimit;
    return brenlow3::AdviceJson(brenlow3::Advise(board, options), path);
}

}  // namespace brenlow3_web
