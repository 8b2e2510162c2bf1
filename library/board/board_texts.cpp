// The compact read-only form of a board file.
#include <new>
#include <utility>

#include "board/board_file_io.hpp"
#include "board/board_limits.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"

namespace brenlow3 {

namespace {

SubscriptError CellOutside(std::int32_t row, std::int32_t column) {
    return limits::CellOutsideFailure(row, column);
}

}  // namespace

// A moved-from string or vector is only promised to be valid, not empty, so each is cleared here
// and the counts are set to zero. The source is left as a board of 0 rows, on which FieldCount and
// Text throw for every cell.
BoardTexts::BoardTexts(BoardTexts&& other) noexcept
    : file_(std::move(other.file_)),
      data_(std::move(other.data_)),
      rows_(std::exchange(other.rows_, 0)),
      columns_(std::exchange(other.columns_, 0)),
      rowFirst_(std::move(other.rowFirst_)),
      fieldStart_(std::move(other.fieldStart_)) {
    other.file_.clear();
    other.data_.clear();
    other.rowFirst_.clear();
    other.fieldStart_.clear();
}

BoardTexts& BoardTexts::operator=(BoardTexts&& other) noexcept {
    // Without this test, assigning an object to itself would reach the clear calls below and lose
    // its own contents.
    if (this != &other) {
        file_ = std::move(other.file_);
        data_ = std::move(other.data_);
        rows_ = std::exchange(other.rows_, 0);
        columns_ = std::exchange(other.columns_, 0);
        rowFirst_ = std::move(other.rowFirst_);
        fieldStart_ = std::move(other.fieldStart_);
        other.file_.clear();
        other.data_.clear();
        other.rowFirst_.clear();
        other.fieldStart_.clear();
    }
    return *this;
}

std::int32_t BoardTexts::FieldCount(std::int32_t row) const {
    if (row < 0 || row >= rows_) {
        throw CellOutside(row, 0);
    }
    const auto r = static_cast<std::size_t>(row);
    // A row's entries in fieldStart_ are its field starts plus the end of the line, hence the
    // minus one. An empty line has only the end, so 1 - 1 gives 0 fields.
    return static_cast<std::int32_t>(rowFirst_[r + 1] - rowFirst_[r]) - 1;
}

std::string_view BoardTexts::Text(std::int32_t row, std::int32_t column) const {
    if (row < 0 || row >= rows_ || column < 0 || column >= columns_) {
        throw CellOutside(row, column);
    }
    const std::int32_t count = FieldCount(row);
    // Rows may be shorter than the board is wide. In a board of 3 columns the line "1,M" has 2
    // fields, and column 2 reads as empty text instead of failing.
    if (column >= count) {
        return {};
    }
    return FieldText(fieldStart_.data() + rowFirst_[static_cast<std::size_t>(row)], column, count);
}

class BoardTextsBuilder {
public:
    // One pass over the lines: where each field begins and each line ends.
    static BoardTexts Build(BoardFileReader& file) {
        BoardTexts texts;
        if (file.AtEnd()) {
            FileError error("the board file is empty (input past end of file)");
            error.SetFile(file.Path());
            throw error;
        }
        const std::int32_t rows = file.Lines();
        texts.rowFirst_.reserve(static_cast<std::size_t>(rows) + 1);
        // One start for each field and one end for each line: the lines "1,M" and "" need 2 + 2 =
        // 4 entries.
        texts.fieldStart_.reserve(static_cast<std::size_t>(file.Fields()) + static_cast<std::size_t>(rows));
        const char* const base = file.Data().data();
        std::int32_t r = 0;
        while (!file.AtEnd()) {
            // Tested before ReadLine, so 32767 lines pass and the next one throws.
            if (r == limits::kMaxLines) {
                OverflowError error = limits::LinesFailure();
                error.SetFile(file.Path());
                throw error;
            }
            ++r;
            const std::string_view line = file.ReadLine();
            texts.rowFirst_.push_back(static_cast<std::uint32_t>(texts.fieldStart_.size()));
            // Offsets are kept instead of pointers because they stay right when the bytes move to
            // another string.
            const auto offset = [&](const char* p) { return static_cast<std::uint32_t>(p - base); };
            if (!line.empty()) {
                texts.fieldStart_.push_back(offset(line.data()));
                for (const char* p = line.data(); p != line.data() + line.size(); ++p) {
                    if (*p == ',') {
                        // For "1,,M" beginning at offset 10 the entries are 10, 12, 13 and then
                        // the end, 14. After a trailing comma the start equals the end of the
                        // line, which marks an empty last field.
                        texts.fieldStart_.push_back(offset(p + 1));
                    }
                }
            }
            texts.fieldStart_.push_back(offset(line.data() + line.size()));
        }
        // This closing entry lets FieldCount read rowFirst_[r + 1] for the last row too.
        texts.rowFirst_.push_back(static_cast<std::uint32_t>(texts.fieldStart_.size()));
        texts.rows_ = r;
        texts.columns_ = file.Width();
        texts.file_ = file.Path();
        // The bytes are released only once all offsets are taken, since base and the lines point
        // into them.
        texts.data_ = file.ReleaseData();
        return texts;
    }
};

namespace {

template <typename Read>
BoardTexts ReadTexts(const std::string& name, Read&& read) {
    // The reader is made by a callable so that its own allocations fall inside this try as well;
    // errors other than bad_alloc pass through unchanged.
    try {
        BoardFileReader file = read();
        return BoardTextsBuilder::Build(file);
    } catch (const std::bad_alloc&) {
        MemoryError error("out of memory while reading the board");
        error.SetFile(name);
        throw error;
    }
}

}  // namespace

BoardTexts ReadBoardTexts(const std::string& path) {
    return ReadTexts(path, [&] { return BoardFileReader(path); });
}

BoardTexts ReadBoardTexts(int fd, const std::string& name) {
    return ReadTexts(name, [&] { return BoardFileReader(fd, name); });
}

}  // namespace brenlow3
