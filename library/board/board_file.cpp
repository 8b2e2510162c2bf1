#include <algorithm>
#include <cerrno>
#include <limits>
#include <cstdint>
#include <system_error>

#include <unistd.h>

#include "board/board_file_io.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3 {

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

FileError FileFailure(const std::string& path, const std::string& what) {
    FileError error(what);
    error.SetFile(path);
    return error;
}

}  // namespace

BoardFileReader::BoardFileReader(const std::string& path) : path_(path) {
    std::FILE* file = std::fopen(path.c_str(), "rb");
    if (file == nullptr) {
        throw FileFailure(path, "cannot open the board file: " + SystemReason(errno));
    }
    char buffer[1 << 16];
    std::size_t got = std::fread(buffer, 1, sizeof buffer, file);
    if (got == sizeof buffer && std::fseek(file, 0, SEEK_END) == 0) {
        // A large file: room for all of it at once, then on after the first part.
        const long size = std::ftell(file);
        if (std::fseek(file, static_cast<long>(got), SEEK_SET) != 0) {
            const int seekError = errno;
            std::fclose(file);
            throw FileFailure(path, "cannot read the board file: " + SystemReason(seekError));
        }
        if (size > 0) {
            data_.reserve(static_cast<std::size_t>(size));
        }
    }
    while (got > 0) {
        data_.append(buffer, got);
        got = std::fread(buffer, 1, sizeof buffer, file);
    }
    const bool failed = std::ferror(file) != 0;
    const int readError = errno;
    std::fclose(file);
    if (failed) {
        if (readError == EISDIR) {
            throw FileFailure(path, "is a folder, not a board file");
        }
        throw FileFailure(path, "cannot read the board file: " + SystemReason(readError));
    }
}

BoardFileReader::BoardFileReader(int descriptor, std::string name) : path_(std::move(name)) {
    // A stream has no size to check first: it is read up to the largest
    // board file a run takes, and fails past it (an endless stream included).
    constexpr std::size_t kLargest = std::size_t{1} << 32;
    char buffer[1 << 16];
    for (;;) {
        const ssize_t got = ::read(descriptor, buffer, sizeof buffer);
        if (got > 0) {
            if (data_.size() + static_cast<std::size_t>(got) > kLargest) {
                CapacityError error("board file larger than 4 GiB");
                error.SetFile(path_);
                throw error;
            }
            data_.append(buffer, static_cast<std::size_t>(got));
        } else if (got == 0) {
            return;
        } else if (errno != EINTR) {
            if (errno == EISDIR) throw FileFailure(path_, "is a folder, not a board file");
            throw FileFailure(path_, "cannot read the board file: " + SystemReason(errno));
        }
    }
}

std::string_view BoardFileReader::ReadLine() {
    if (AtEnd()) {
        throw FileFailure(path_, "input past end of file");
    }
    const std::size_t start = position_;
    std::size_t end = start;
    while (end < data_.size() && data_[end] != '\r' && data_[end] != '\n') {
        ++end;
    }
    position_ = end;
    if (position_ < data_.size()) {
        if (data_[position_] == '\r' && position_ + 1 < data_.size() &&
            data_[position_ + 1] == '\n') {
            position_ += 2;
        } else {
            position_ += 1;
        }
    }
    return std::string_view(data_).substr(start, end - start);
}

void SplitFields(std::string_view line, std::vector<std::string_view>& fields) {
    fields.clear();
    if (line.empty()) {
        return;
    }
    std::size_t start = 0;
    while (true) {
        const std::size_t comma = line.find(',', start);
        if (comma == std::string_view::npos) {
            fields.push_back(line.substr(start));
            return;
        }
        fields.push_back(line.substr(start, comma - start));
        start = comma + 1;
    }
}

std::int32_t CountBoardLines(BoardFileReader& file) {
    file.Rewind();
    if (file.AtEnd()) {
        // The first read would go past the end.
        throw FileFailure(file.Path(), "the board file is empty (input past end of file)");
    }
    file.ReadLine();
    std::int32_t c = 1;
    while (!file.AtEnd()) {
        file.ReadLine();
        if (c == std::numeric_limits<std::int32_t>::max()) {
            OverflowError error("line count does not fit 32 bits");
            error.SetFile(file.Path());
            throw error;
        }
        ++c;
    }
    file.Rewind();
    return c;
}

namespace {

Board ReadBoard(BoardFileReader& file) {
    const std::int32_t lines = CountBoardLines(file);
    // A Board keeps a string per cell, and a file of a few kilobytes (many
    // lines, one of them long) can ask for more cells than memory holds: the
    // size is known before any cell is made, from the lines that are read (a
    // file of more than 32767 lines fails at its 32768th), and a board
    // beyond the solver's limit fails as it does there.
    constexpr std::int64_t kMaxCells = std::int64_t{1} << 28;
    const std::int64_t rows =
        std::min<std::int32_t>(lines, std::numeric_limits<std::int16_t>::max());
    std::int64_t columns = 2;
    for (std::int64_t r = 0; r < rows; ++r) {
        const std::string_view line = file.ReadLine();
        if (!line.empty()) {
            columns =
                std::max<std::int64_t>(columns, std::count(line.begin(), line.end(), ',') + 1);
        }
    }
    file.Rewind();
    if (rows * columns > kMaxCells) {
        CapacityError error("a board of " + std::to_string(rows) + " rows and " +
                            std::to_string(columns) + " columns has more than " +
                            std::to_string(kMaxCells) + " cells");
        error.SetFile(file.Path());
        throw error;
    }
    Board board;
    ReadBoardRows(file, lines, board, [](std::int32_t, std::int32_t, std::string_view) {});
    return board;
}

}  // namespace

Board ReadBoardFile(const std::string& path) {
    BoardFileReader file(path);
    return ReadBoard(file);
}

Board ReadBoardFile(int descriptor, const std::string& name) {
    BoardFileReader file(descriptor, name);
    return ReadBoard(file);
}

}  // namespace brenlow3
