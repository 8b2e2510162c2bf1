// What `brenlow3 play` reports of many random games (wins, the win rate with
// its 95 % interval, games a second, the kinds of loss), as text or as one
// JSON object; the Python module reports its games with the same words.
#pragma once

#include <nlohmann/json.hpp>
#include <string>
#include <vector>

#include "brenlow3/play.hpp"

namespace brenlow3_cli {

// The figures as one JSON object, its keys in this order: "rows",
// "columns", "mines", "first" ([row, column] from 1), "rule", "seed",
// "games", "wins", "win_rate", "interval" ([low, high]), "seconds",
// "games_per_second", "losses" ({"first_guess", "fifty_fifty",
// "elsewhere"}), "player" (each part on or off, then "name": the setting
// the player was made from, "strongest" or "fast").
nlohmann::ordered_json PlayJson(const brenlow3::PlayOptions& options,
                                const brenlow3::PlayResult& result);

// The figures for people, four lines (five with parts of the player off or
// the fast player, "player fast without end-game"), the level named as
// `level` ("custom" for a size of its own) and the parts off as `without`
// gives them:
//   expert 16x30, 99 mines, first click 1,1, rule safe, seed 1
//   games 10000, wins 4102, win rate 41.02 % (95 % interval 40.05 % - 41.99 %)
//   2.05 s, 4,878 games/s
//   losses: 1180 at the first guess, 802 at 50/50s, 3916 elsewhere
// "(interrupted)" after the number of games when they were stopped.
std::string PlayText(const std::string& level, const std::vector<std::string>& without,
                     const brenlow3::PlayOptions& options, const brenlow3::PlayResult& result);

}  // namespace brenlow3_cli
