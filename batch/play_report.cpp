/*
 * Turns the options and the result of a run of random games into a report, either a JSON object or
 * a few lines of text. Both forms read the same two structures, name the rule through the same
 * helper and shift the first click from 0-based to 1-based. The text form is handed the parts
 * switched off as names, whereas the JSON reads their flags from the player options.
 */
#include "play_report.hpp"

#include <cstdio>

#include "batch_progress.hpp"  // WithThousands

namespace brenlow3_cli {
namespace {

// snprintf does not write past the buffer: a result longer than 63 characters is cut there and
// still ends in a null byte.
std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

// Takes a share of 1, not a percentage: 0.4102 becomes "41.02 %".
std::string Percent(double share) { return Fixed(100.0 * share, 2) + " %"; }

const char* RuleName(brenlow3::FirstClickRule rule) {
    return rule == brenlow3::FirstClickRule::Zero ? "zero" : "safe";
}

}  // namespace

nlohmann::ordered_json PlayJson(const brenlow3::PlayOptions& options,
                                const brenlow3::PlayResult& result) {
    const brenlow3::GameSettings& game = options.Game;
    const brenlow3::PlayerOptions& player = options.Player;
    // ordered_json keeps keys in the order they are first assigned, so moving an assignment below
    // changes the printed object.
    nlohmann::ordered_json json;
    json["rows"] = game.Rows;
    json["columns"] = game.Columns;
    json["mines"] = game.Mines;
    json["first"] = {game.FirstClick.Row + 1, game.FirstClick.Column + 1};
    json["rule"] = RuleName(game.Rule);
    json["seed"] = options.Seed;
    json["games"] = result.Games;
    json["wins"] = result.Wins;
    json["win_rate"] = result.WinRate;
    json["interval"] = {result.Interval.first, result.Interval.second};
    json["seconds"] = result.Seconds;
    json["games_per_second"] = result.GamesPerSecond;
    // The library reads a braced list as an object when all its elements are pairs that begin with
    // a string, as here; the two numbers of "first" and of "interval" make an array.
    json["losses"] = {{"first_guess", result.LossesAtFirstGuess},
                      {"fifty_fifty", result.LossesAtFiftyFifty},
                      {"elsewhere", result.LossesElsewhere}};
    json["player"] = {{"probability_deduction", player.ProbabilityDeduction},
                      {"progress", player.Progress},
                      {"end_game", player.EndGameSearch},
                      {"corners", player.PreferCornersAndEdges},
                      {"fifty_fifty", player.EarlyFiftyFifty},
                      {"dead_cells", player.SkipDeadCells},
                      {"name", std::string(player.Name)}};
    return json;
}

std::string PlayText(const std::string& level, const std::vector<std::string>& without,
                     const brenlow3::PlayOptions& options, const brenlow3::PlayResult& result) {
    const brenlow3::GameSettings& game = options.Game;
    std::string text = level + " " + std::to_string(game.Rows) + "x" +
                       std::to_string(game.Columns) + ", " + std::to_string(game.Mines) +
                       (game.Mines == 1 ? " mine" : " mines") + ", first click " +
                       std::to_string(game.FirstClick.Row + 1) + "," +
                       std::to_string(game.FirstClick.Column + 1) + ", rule " +
                       RuleName(game.Rule) + ", seed " + std::to_string(options.Seed) + "\n";
    const std::string_view name = options.Player.Name;
    // The line is left out for the strongest player with nothing switched off, which keeps the
    // usual report at four lines.
    if (!without.empty() || name != "strongest") {
        text += "player";
        if (name != "strongest") text.append(" ").append(name);
        if (!without.empty()) text += " without";
        for (std::size_t i = 0; i < without.size(); ++i) {
            text += (i == 0 ? " " : ", ") + without[i];
        }
        text += "\n";
    }
    text += "games " + std::to_string(result.Games) + (result.Cancelled ? " (interrupted)" : "") +
            ", wins " + std::to_string(result.Wins) + ", win rate " + Percent(result.WinRate) +
            " (95 % interval " + Percent(result.Interval.first) + " - " +
            Percent(result.Interval.second) + ")\n";
    // The cast drops the fraction, so adding 0.5 first rounds to the nearest whole rate: 4877.6
    // becomes 4878.1 and then 4878.
    text += Fixed(result.Seconds, 2) + " s, " +
            WithThousands(static_cast<std::int64_t>(result.GamesPerSecond + 0.5)) + " games/s\n";
    text += "losses: " + std::to_string(result.LossesAtFirstGuess) + " at the first guess, " +
            std::to_string(result.LossesAtFiftyFifty) + " at 50/50s, " +
            std::to_string(result.LossesElsewhere) + " elsewhere\n";
    return text;
}

}  // namespace brenlow3_cli
