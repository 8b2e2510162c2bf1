// brenlow3 play: many random games played by the player, and the figures
// they give (wins, the win rate with its 95 % interval, games a second, the
// kinds of loss), as text or as one JSON object.
#pragma once

#include <cstdint>
#include <nlohmann/json.hpp>
#include <stop_token>
#include <string>

#include "brenlow3/play.hpp"
#include "command_line.hpp"
#include "play_report.hpp"  // PlayJson, PlayText

namespace brenlow3_cli {

// Where --record FILE puts the position of the game of `seed`: the seed put
// before the file name's last extension (lost.csv: lost.<seed>.csv), or
// ".<seed>.csv" added to a name without one.
std::string RecordFileName(const std::string& file, std::uint64_t seed);

// Plays the games; 0 when they were played (interrupted or not: main tells).
int RunPlayCommand(const PlayCommandOptions& options, const std::stop_token& stop);

}  // namespace brenlow3_cli
