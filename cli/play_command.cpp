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
#include "play_report.hpp"
#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "brenlow3/output_file.hpp"

namespace brenlow3_cli {
std::string RecordFileName(const std::string& file, std::uint64_t seed) {
    const std::filesystem::path path(file);
    const std::string number = std::to_string(seed);
    // Only the last extension counts, and the folder is kept: with seed 7, "out/lost.csv" gives
    // "out/lost.7.csv" and "lost.tar.gz" gives "lost.tar.7.gz". A leading dot starts no extension,
    // so ".lost" gives ".lost.7.csv".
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
        std::cout << PlayText(command.Level, command.Without, options, result);
    }
    std::cout.flush();
    if (!std::cout) throw std::runtime_error("cannot write the figures to standard output");
    return 0;
}

}  // namespace brenlow3_cli
