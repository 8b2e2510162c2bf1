#include "play_command.hpp"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <iostream>
#include <mutex>
#include <optional>
#include <stdexcept>

#include "batch_progress.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"

namespace brenlow3_cli {
namespace {

std::string Fixed(double value, int decimals) {
    char buffer[64];
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, value);
    return buffer;
}

std::string Percent(double share) { return Fixed(100.0 * share, 2) + " %"; }

const char* RuleName(brenlow3::FirstClickRule rule) {
    return rule == brenlow3::FirstClickRule::Zero ? "zero" : "safe";
}

}  // namespace

nlohmann::ordered_json PlayJson(const brenlow3::PlayOptions& options,
                                const brenlow3::PlayResult& result) {
    const brenlow3::GameSettings& game = options.Game;
    const brenlow3::PlayerOptions& player = options.Player;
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

std::string PlayText(const PlayCommandOptions& command, const brenlow3::PlayOptions& options,
                     const brenlow3::PlayResult& result) {
    const brenlow3::GameSettings& game = options.Game;
    std::string text = command.Level + " " + std::to_string(game.Rows) + "x" +
                       std::to_string(game.Columns) + ", " + std::to_string(game.Mines) +
                       (game.Mines == 1 ? " mine" : " mines") + ", first click " +
                       std::to_string(game.FirstClick.Row + 1) + "," +
                       std::to_string(game.FirstClick.Column + 1) + ", rule " +
                       RuleName(game.Rule) + ", seed " + std::to_string(options.Seed) + "\n";
    const std::string_view name = options.Player.Name;
    if (!command.Without.empty() || name != "strongest") {
        text += "player";
        if (name != "strongest") text += " " + std::string(name);
        if (!command.Without.empty()) text += " without";
        for (std::size_t i = 0; i < command.Without.size(); ++i) {
            text += (i == 0 ? " " : ", ") + command.Without[i];
        }
        text += "\n";
    }
    text += "games " + std::to_string(result.Games) + (result.Cancelled ? " (interrupted)" : "") +
            ", wins " + std::to_string(result.Wins) + ", win rate " + Percent(result.WinRate) +
            " (95 % interval " + Percent(result.Interval.first) + " - " +
            Percent(result.Interval.second) + ")\n";
    text += Fixed(result.Seconds, 2) + " s, " +
            WithThousands(static_cast<std::int64_t>(result.GamesPerSecond + 0.5)) + " games/s\n";
    text += "losses: " + std::to_string(result.LossesAtFirstGuess) + " at the first guess, " +
            std::to_string(result.LossesAtFiftyFifty) + " at 50/50s, " +
            std::to_string(result.LossesElsewhere) + " elsewhere\n";
    return text;
}

std::string RecordFileName(const std::string& file, std::uint64_t seed) {
    const std::filesystem::path path(file);
    const std::string number = std::to_string(seed);
    const std::filesystem::path extension = path.extension();
    const std::string name = extension.empty()
                                 ? path.filename().string() + "." + number + ".csv"
                                 : path.stem().string() + "." + number + extension.string();
    return (path.parent_path() / name).string();
}

namespace {

// Whether `name` is something other than a regular file or a folder that
// exists: a device, a named pipe, a socket (a link followed).
bool IsStream(const std::string& name) {
    struct stat status {};
    return ::stat(name.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode);
}

int OpenStream(const std::string& name) {
    for (;;) {
        const int descriptor = ::open(name.c_str(), O_WRONLY | O_CLOEXEC);
        if (descriptor >= 0) return descriptor;
        if (errno == EINTR) continue;
        brenlow3::FileError failure(std::string("cannot open the record: ") + std::strerror(errno));
        failure.SetFile(name);
        throw failure;
    }
}

}  // namespace

int RunPlayCommand(const PlayCommandOptions& command, const std::stop_token& stop) {
    brenlow3::PlayOptions options;
    options.Game = command.Game;
    options.Player = command.Player;
    options.Games = command.Games;
    options.Seed = command.Seed;
    options.Jobs = command.Jobs;
    options.Cancellation = stop;
    // A record that names a device or a pipe (/dev/null, a FIFO) takes every
    // position itself, one after the other, through one descriptor opened at
    // the first lost game: no file named after it is made beside it.
    const bool recordIsStream = command.Record && IsStream(*command.Record);
    int recordDescriptor = -1;
    struct CloseRecord {
        int& descriptor;
        ~CloseRecord() {
            if (descriptor >= 0) ::close(descriptor);
        }
    } closeRecord{recordDescriptor};
    if (command.Record) {
        // On the thread that called PlayGames, in the order of the games;
        // each file is written whole even when a stop comes meanwhile.
        options.LostGame = [&command, recordIsStream, &recordDescriptor](std::uint64_t seed,
                                                                         const brenlow3::Board& position) {
            if (!recordIsStream) {
                brenlow3::OutputFile(RecordFileName(*command.Record, seed)).Write(position.ToCsv());
                return;
            }
            if (recordDescriptor < 0) recordDescriptor = OpenStream(*command.Record);
            brenlow3::OutputFile(recordDescriptor, *command.Record).Write(position.ToCsv());
        };
    }

    // The figures so far, for the progress line's own thread.
    std::mutex progressMutex;
    std::int64_t ended = 0;
    std::int64_t won = 0;
    options.Progress = [&](std::int64_t e, std::int64_t w) {
        const std::lock_guard lock(progressMutex);
        ended = e;
        won = w;
    };
    brenlow3::PlayResult result;
    {
        std::optional<ProgressLine> line;
        if (::isatty(STDERR_FILENO) == 1) {
            line.emplace(
                [&, total = command.Games](std::chrono::duration<double> elapsed) {
                    const std::lock_guard lock(progressMutex);
                    return FormatGameProgress(ended, total, won, elapsed);
                },
                STDERR_FILENO);
        }
        result = brenlow3::PlayGames(options);
    }

    if (command.Json) {
        std::cout << PlayJson(options, result).dump() << '\n';
    } else {
        std::cout << PlayText(command, options, result);
    }
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("cannot write the figures to standard output");
    return 0;
}

}  // namespace brenlow3_cli
