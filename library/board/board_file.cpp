#include <algorithm>
#include <bit>
#include <cerrno>
#include <limits>
#include <cstdint>
#include <functional>
#include <new>
#include <thread>
#include <system_error>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include "board/board_file_io.hpp"
#include "board/board_limits.hpp"
#include "board/delimiters.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3 {

using detail::ForEachDelimiter;
using detail::IsNumberedField;
using detail::Masks64;
using detail::MasksOf64;
using detail::IsDelimiter;

namespace {

std::string SystemReason(int error) { return std::generic_category().message(error); }

FileError FileFailure(const std::string& path, const std::string& what) {
    FileError error(what);
    error.SetFile(path);
    return error;
}

}  // namespace

BoardFileReader::BoardFileReader(const std::string& path) : path_(path) {
    int fd;
    do {
        fd = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
    } while (fd < 0 && errno == EINTR);
    if (fd < 0) {
        throw FileFailure(path, "cannot open the board file: " + SystemReason(errno));
    }
    try {
        ReadAll(fd);
    } catch (...) {
        ::close(fd);
        throw;
    }
    ::close(fd);
}

BoardFileReader::BoardFileReader(int fd, std::string name) : path_(std::move(name)) {
    ReadAll(fd);
}

// Follows the lines and fields of the bytes read so far and fails as soon as
// they pass a limit of the board (more cells than a run holds), or stops at
// the first byte of a 32768th line. Every limit only grows as more is read,
// so failing at once gives the failure that reading the whole file would give.
// It counts the numbered cells on the way, so that whoever lays the board out
// knows their number before the cells.
class BoardFileReader::ShapeWatch {
public:
    explicit ShapeWatch(const std::string& path) : path_(path) {}

    // Takes in bytes [from, to) of the file whose bytes start at `base` (the
    // bytes before `from` as taken before). Returns the end of what was
    // taken: less than `to` only when a 32768th line begins, its first byte
    // being the last one taken.
    std::size_t Feed(const char* base, std::size_t from, std::size_t to) {
        const char* const begin = base + from;
        const char* const end = base + to;
        const char* stop = end;
        const char* skip = nullptr;  // the LF of a CR LF, already taken in
        // Resolves a line start pending at `s`: the LF of a CR LF goes on
        // with the line end; any other byte begins a line.
        auto beginAt = [&](const char* s) {
            if (afterCr_) {
                afterCr_ = false;
                if (*s == '\n') {
                    skip = s;
                    if (++s == end) {
                        return true;
                    }
                }
            }
            if (lines_ == limits::kMaxLines) {
                pastLastLine_ = true;
                stop = s + 1;
                return false;
            }
            StartLine(*s, static_cast<std::size_t>(s - base));
            return true;
        };
        if (begin == end) {
            return to;
        }
        if (atLineStart_ && !beginAt(begin)) {
            return static_cast<std::size_t>(stop - base);
        }
        auto onDelimiter = [&](const char* d) {
            if (d == skip) {
                return true;
            }
            const auto at = static_cast<std::size_t>(d - base);
            if (*d == ',') {
                EndField(base, at);
                AddField();
                fieldStart_ = at + 1;
                return true;
            }
            if (fields_ > 0) {
                EndField(base, at);
            }
            atLineStart_ = true;
            afterCr_ = *d == '\r';
            return d + 1 == end || beginAt(d + 1);
        };
        const char* p = begin;
        for (; end - p >= 64; p += 64) {
            // Within a line, 64 bytes at a time: only the commas count, and
            // each field that ends at one is told from the bytes before it.
            if (atLineStart_ || !FieldsWithin(base, p)) {
                if (!ForEachDelimiter(p, p + 64, onDelimiter)) {
                    return static_cast<std::size_t>(stop - base);
                }
            }
        }
        ForEachDelimiter(p, end, onDelimiter);
        return static_cast<std::size_t>(stop - base);
    }

    // Ends the reading at byte `size`: a last line without a line end ends there.
    void Finish(const char* base, std::size_t size) {
        if (!pastLastLine_ && !atLineStart_ && fields_ > 0) {
            EndField(base, size);
        }
    }

    std::int32_t Lines() const noexcept { return lines_; }
    std::int32_t Width() const noexcept { return width_; }
    std::int64_t Fields() const noexcept { return totalFields_; }
    std::int64_t NumberedFields() const noexcept { return numbered_; }
    bool PastLastLine() const noexcept { return pastLastLine_; }

private:
    // Takes the 64 bytes at p, inside a line that has begun, in one step when
    // no line ends among them and no limit is reached there; false, with
    // nothing taken, otherwise.
    bool FieldsWithin(const char* base, const char* p) {
        const Masks64 masks = MasksOf64(p);
        if (masks.lineEnd != 0) {
            return false;
        }
        const auto fields = static_cast<std::int32_t>(detail::BitsSet64(masks.comma));
        if (fields_ + fields > width_ &&
            limits::TooManyCells(lines_, std::max<std::int32_t>(fields_ + fields, 2))) {
            return false;  // the exact field where it fails is found one by one
        }
        // Bit i of before1 (before2): whether the byte 1 (2) before p[i] is a
        // delimiter or lies before the file. A field ending at p[i] is
        // numbered when it is two bytes long or more, or one byte that is not
        // a letter.
        const auto at = static_cast<std::size_t>(p - base);
        const auto delimiterAt = [&](std::size_t back) -> std::uint64_t {
            return at < back || IsDelimiter(base[at - back]) ? 1 : 0;
        };
        const std::uint64_t before1 = masks.comma << 1 | delimiterAt(1);
        const std::uint64_t before2 = masks.comma << 2 | delimiterAt(1) << 1 | delimiterAt(2);
        const std::uint64_t letter1 =
            masks.letter << 1 | (at >= 1 && IsLetter(base[at - 1]) ? 1 : 0);
        numbered_ += detail::BitsSet64(masks.comma & ~before1 & (~before2 | ~letter1));
        fields_ += fields;
        totalFields_ += fields;
        width_ = std::max(width_, fields_);
        if (masks.comma != 0) {
            fieldStart_ = at + static_cast<std::size_t>(64 - std::countl_zero(masks.comma));
        }
        return true;
    }

    static bool IsLetter(char c) noexcept { return c == 'M' || c == '?' || c == 'N'; }

    void StartLine(char first, std::size_t at) {
        atLineStart_ = false;
        ++lines_;
        fields_ = 0;
        fieldStart_ = at;
        Check();
        if (first != '\r' && first != '\n') {
            AddField();  // a line that is not empty has a first field
        }
    }

    void EndField(const char* base, std::size_t end) noexcept {
        numbered_ += IsNumberedField(base + fieldStart_, end - fieldStart_);
    }

    void AddField() {
        ++totalFields_;
        ++fields_;
        if (fields_ > width_) {
            width_ = fields_;
            Check();
        }
    }

    void Check() const {
        const std::int64_t columns = std::max<std::int32_t>(width_, 2);
        if (limits::TooManyCells(lines_, columns)) {
            CapacityError error = limits::CellsFailure(lines_, columns);
            error.SetFile(path_);
            throw error;
        }
    }

    const std::string& path_;
    std::int32_t lines_ = 0;
    std::int32_t fields_ = 0;  // of the line being read
    std::int32_t width_ = 0;   // the most fields of a line so far
    std::int64_t totalFields_ = 0;
    std::int64_t numbered_ = 0;
    std::size_t fieldStart_ = 0;  // where the field being read began
    bool atLineStart_ = true;
    bool afterCr_ = false;
    bool pastLastLine_ = false;
};

void BoardFileReader::ReadAll(int fd) {
    struct stat info {};
    if (::fstat(fd, &info) != 0) {
        throw FileFailure(path_, "cannot read the board file: " + SystemReason(errno));
    }
    if (S_ISDIR(info.st_mode)) {
        throw FileFailure(path_, "is a folder, not a board file");
    }
    auto tooLarge = [&] {
        CapacityError error = limits::FileSizeFailure();
        error.SetFile(path_);
        return error;
    };
    if (S_ISREG(info.st_mode) && info.st_size > 0) {
        // A file larger than a board can be fails before any of it is read;
        // one that fits gets room for all of it at once.
        if (static_cast<std::uint64_t>(info.st_size) > limits::kMaxFileBytes) {
            throw tooLarge();
        }
        // A quarter more (up to 64 MiB), never touched unless used: a solve
        // run takes these bytes over for its outputs once the board is loaded,
        // which are seldom much longer than the file.
        const auto size = static_cast<std::size_t>(info.st_size);
        data_.reserve(size + std::min<std::size_t>(size / 4, std::size_t{64} << 20) + 4096);
    }
    ShapeWatch shape(path_);
    char buffer[1 << 16];
    while (true) {
        const ssize_t got = ::read(fd, buffer, sizeof buffer);
        if (got < 0) {
            if (errno == EINTR) {
                continue;
            }
            const int readError = errno;
            if (readError == EISDIR) {
                throw FileFailure(path_, "is a folder, not a board file");
            }
            throw FileFailure(path_, "cannot read the board file: " + SystemReason(readError));
        }
        if (got == 0) {
            break;
        }
        if (!Take(shape, buffer, static_cast<std::size_t>(got))) {
            break;
        }
    }
    Finish(shape);
}

bool BoardFileReader::Take(ShapeWatch& shape, const char* bytes, std::size_t size) {
    if (data_.size() + size > limits::kMaxFileBytes) {
        // A file that grew, a pipe or a device without end.
        CapacityError error = limits::FileSizeFailure();
        error.SetFile(path_);
        throw error;
    }
    const std::size_t from = data_.size();
    data_.append(bytes, size);
    // Once a 32768th line begins, what follows is never read: the reader of
    // the lines fails on it, after the 32767 before it.
    data_.resize(shape.Feed(data_.data(), from, data_.size()));
    return !shape.PastLastLine();
}

void BoardFileReader::Finish(ShapeWatch& shape) {
    shape.Finish(data_.data(), data_.size());
    lines_ = shape.Lines();
    fields_ = shape.Fields();
    numberedFields_ = shape.NumberedFields();
    pastLastLine_ = shape.PastLastLine();
    width_ = std::max<std::int32_t>(shape.Width(), 2);
}

BoardFileReader::BoardFileReader(InMemory, std::string_view bytes, std::string name)
    : path_(std::move(name)) {
    ShapeWatch shape(path_);
    // In slices, so that a text beyond a limit fails before all of it is copied.
    constexpr std::size_t kSlice = std::size_t{1} << 20;
    if (bytes.size() <= limits::kMaxFileBytes) {
        data_.reserve(bytes.size());
    }
    for (std::size_t at = 0; at < bytes.size(); at += kSlice) {
        const std::size_t size = std::min(kSlice, bytes.size() - at);
        if (!Take(shape, bytes.data() + at, size)) {
            break;
        }
    }
    Finish(shape);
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

// The reader fails on a board beyond the limits of a run before any cell is
// made, so the board it gives fits in a run.
Board ReadBoard(BoardFileReader& file) {
    const std::int32_t lines = CountBoardLines(file);
    Board board;
    ReadBoardRows(file, lines, board, [](std::int32_t, std::int32_t, std::string_view) {});
    return board;
}

// Reads the board, every failure naming the input, memory that runs out
// included.
template <typename... Args>
Board ReadBoardFrom(const std::string& name, Args&&... args) {
    try {
        BoardFileReader file(std::forward<Args>(args)...);
        return ReadBoard(file);
    } catch (Error& error) {
        error.SetFile(name);
        throw;
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while reading the board");
        error.SetFile(name);
        throw error;
    }
}

}  // namespace

BoardFileReader::BoardFileReader(InMemory, std::string&& bytes, std::string name)
    : path_(std::move(name)) {
    if (bytes.size() > limits::kMaxFileBytes) {
        CapacityError error = limits::FileSizeFailure();
        error.SetFile(path_);
        throw error;
    }
    ShapeWatch shape(path_);
    bytes.resize(shape.Feed(bytes.data(), 0, bytes.size()));
    data_ = std::move(bytes);
    Finish(shape);
}

Board ReadBoardFile(const std::string& path) { return ReadBoardFrom(path, path); }

Board ReadBoardFile(int descriptor, const std::string& name) {
    return ReadBoardFrom(name, descriptor, name);
}

Board Board::FromCsv(std::string_view text, const std::string& name) {
    return ReadBoardFrom(name, BoardFileReader::InMemory{}, text, name);
}

}  // namespace brenlow3
