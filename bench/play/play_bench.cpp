// Plays many games with one configuration of the player and prints the win
// rate with its 95 % Jeffreys interval and the games a second, e.g.
//   play_bench --level expert --first 1,1 --rule safe --games 100000 --jobs 4
//   play_bench --level expert --first 3,3 --rule zero --without end-game
// Options: --level beginner|intermediate|expert, --rows R --cols C --mines M,
// --first R,C (1-based), --rule safe|zero, --games N, --seed S, --jobs J,
// --player strongest|fast (before the options that change it),
// --without PART[,PART...] (probability-deduction, progress, end-game,
// corners, fifty-fifty, dead-cells, enclosed-fifty-fifty), --with PART[,...]
// (the same parts switched on), --tolerance T, --deep N,
// --deep-next N, --end-game-cells N,
// --end-game-placements N, --lookahead N, --lookahead-safest N,
// --relative-tolerance T, --lost FILE (the seeds of the games lost, one a
// line in game order: two runs on the same seeds compared game by game with
// bench/play/paired.py).
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <iostream>
#include <sstream>
#include <stdexcept>
#include <string>

#include "brenlow3/output_file.hpp"
#include "brenlow3/play.hpp"

namespace {

using namespace brenlow3;

// Exits with status 2 and never returns, so callers can go on as if the check had passed: after
// the test of a level or a comma, the value is known to be good.
[[noreturn]] void Fail(const std::string& text) {
    std::cerr << "play_bench: " << text << "\n";
    std::exit(2);
}

// Switches the parts named (a list split by commas) on or off.
void Switch(PlayerOptions& player, const std::string& parts, bool on) {
    std::stringstream list(parts);
    std::string part;
    while (std::getline(list, part, ',')) {
        if (part == "probability-deduction") player.ProbabilityDeduction = on;
        else if (part == "progress") player.Progress = on;
        else if (part == "end-game") player.EndGameSearch = on;
        else if (part == "corners") player.PreferCornersAndEdges = on;
        else if (part == "fifty-fifty") player.EarlyFiftyFifty = on;
        else if (part == "dead-cells") player.SkipDeadCells = on;
        else if (part == "enclosed-fifty-fifty") player.EnclosedFiftyFifty = on;
        else Fail("no part " + part);
    }
}

}  // namespace

int main(int argc, char** argv) {
    PlayOptions options;
    options.Game = *LevelNamed("expert");
    options.Games = 10000;
    options.Seed = 1;
    std::optional<GameSettings> custom;
    std::string lostFile;
    for (int i = 1; i < argc; ++i) {
        const std::string name = argv[i];
        if (i + 1 >= argc) Fail(name + " needs a value");
        const std::string value = argv[++i];
        if (name == "--level") {
            const auto level = LevelNamed(value);
            if (!level) Fail("no level " + value);
            const CellPosition first = options.Game.FirstClick;
            const FirstClickRule rule = options.Game.Rule;
            options.Game = *level;
            options.Game.FirstClick = first;
            options.Game.Rule = rule;
        } else if (name == "--rows") {
            options.Game.Rows = std::stoi(value);
        } else if (name == "--cols") {
            options.Game.Columns = std::stoi(value);
        } else if (name == "--mines") {
            options.Game.Mines = std::stoll(value);
        } else if (name == "--first") {
            if (value == "corner") options.Game.FirstClick = {0, 0};
            else {
                const auto comma = value.find(',');
                if (comma == std::string::npos) Fail("--first R,C");
                options.Game.FirstClick = {std::stoi(value.substr(0, comma)) - 1, std::stoi(value.substr(comma + 1)) - 1};
            }
        } else if (name == "--rule") {
            options.Game.Rule = value == "zero" ? FirstClickRule::Zero : FirstClickRule::Safe;
        } else if (name == "--games") {
            options.Games = std::stoll(value);
        } else if (name == "--seed") {
            options.Seed = std::stoull(value);
        } else if (name == "--jobs") {
            options.Jobs = std::stoi(value);
        } else if (name == "--without") {
            Switch(options.Player, value, false);
        } else if (name == "--with") {
            Switch(options.Player, value, true);
        } else if (name == "--end-game-cells") {
            options.Player.EndGameCells = std::stoi(value);
        } else if (name == "--end-game-placements") {
            options.Player.EndGamePlacements = std::stoll(value);
        } else if (name == "--lookahead") {
            options.Player.LookaheadCells = std::stoi(value);
        } else if (name == "--lookahead-safest") {
            options.Player.LookaheadSafestCells = std::stoi(value);
        } else if (name == "--relative-tolerance") {
            options.Player.RelativeTolerance = std::stod(value);
        } else if (name == "--player") {
            const auto named = PlayerNamed(value);
            if (!named) Fail("no player " + value);
            options.Player = *named;
        } else if (name == "--deep") {
            options.Player.DeepCells = std::stoi(value);
        } else if (name == "--deep-next") {
            options.Player.DeepNextCells = std::stoi(value);
        } else if (name == "--lost") {
            lostFile = value;
        } else if (name == "--tolerance") {
            options.Player.Tolerance = std::stod(value);
        } else {
            Fail("no option " + name);
        }
    }
    std::string lost;
    if (!lostFile.empty())
        options.LostGame = [&lost](std::uint64_t seed, const Board&) { lost += std::to_string(seed) + '\n'; };
    const PlayResult result = PlayGames(options);
    if (!lostFile.empty()) OutputFile(lostFile).Write(lost);
    const auto& p = options.Player;
    std::printf("%dx%d, %lld mines, first %d,%d, rule %s, seed %llu, parts%s%s%s%s%s%s%s, tolerance %g + %g x lowest, end game %d cells %lld placements, lookahead %d (%d safest) deep %d x %d\n",
                options.Game.Rows, options.Game.Columns, static_cast<long long>(options.Game.Mines),
                options.Game.FirstClick.Row + 1, options.Game.FirstClick.Column + 1,
                options.Game.Rule == FirstClickRule::Zero ? "zero" : "safe",
                static_cast<unsigned long long>(options.Seed), p.ProbabilityDeduction ? " deduction" : "",
                p.Progress ? " progress" : "", p.EndGameSearch ? " end-game" : "",
                p.PreferCornersAndEdges ? " corners" : "", p.EarlyFiftyFifty ? " fifty-fifty" : "",
                p.SkipDeadCells ? " dead-cells" : "", p.EnclosedFiftyFifty ? " enclosed-fifty-fifty" : "", p.Tolerance, p.RelativeTolerance, p.EndGameCells,
                static_cast<long long>(p.EndGamePlacements), p.LookaheadCells, p.LookaheadSafestCells, p.DeepCells, p.DeepNextCells);
    std::printf("games %lld, wins %lld, win rate %.3f %% (95 %% interval %.3f %% - %.3f %%)\n",
                static_cast<long long>(result.Games), static_cast<long long>(result.Wins), 100.0 * result.WinRate,
                100.0 * result.Interval.first, 100.0 * result.Interval.second);
    std::printf("%.2f s, %.0f games/s (%d jobs), losses: %lld first guess, %lld 50/50, %lld elsewhere\n",
                result.Seconds, result.GamesPerSecond, options.Jobs,
                static_cast<long long>(result.LossesAtFirstGuess), static_cast<long long>(result.LossesAtFiftyFifty),
                static_cast<long long>(result.LossesElsewhere));
    return 0;
}
