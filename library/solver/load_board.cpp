// Loading the input board file into the compact board, with the totals of the
// input. Rows are the file's lines; the board is as wide as the line with the
// most fields and never narrower than two columns; missing cells are blank.
#include <algorithm>
#include <limits>

#include "board/board_file_io.hpp"
#include "board/delimiters.hpp"
#include "brenlow3/board_file.hpp"
#include "board/board_limits.hpp"
#include "brenlow3/errors.hpp"
#include "solver/cell_texts.hpp"
#include "solver/checked.hpp"
#include "solver/number_reading.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

void SolveRun::LoadBoard(const BoardSource& source) {
    LoadBoard([&source] {
        return source.IsDescriptor() ? BoardFileReader(source.Descriptor(), source.Name())
                                     : BoardFileReader(source.Name());
    });
}

void SolveRun::LoadBoard(const std::function<BoardFileReader()>& open) {
    solver_.totNumCount_ = 0;
    solver_.totMineCount_ = 0;
    solver_.totQCount_ = 0;

    CheckCancelled();
    // The reader fails on a file beyond the limits of a run (its size, its
    // cells with the frame) as soon as the bytes read pass one, and stops at a
    // 32768th line, which fails below once the lines before it are loaded.
    // It knows the shape and the number of numbered cells once it is done.
    BoardFileReader file = open();
    const std::string& path = file.Path();
    if (file.AtEnd()) {
        FileError error("the board file is empty (input past end of file)");
        error.SetFile(path);
        throw error;
    }
    const std::int32_t rows = file.Lines();
    board_.Reset(rows, file.Width(), static_cast<std::size_t>(file.NumberedFields()));
    board_.BeginPrepare();

    // One pass over the bytes: each field's code, each numbered cell's
    // readings, and the census of a row's numbered cells as soon as the row
    // below it is set.
    const std::string& data = file.Data();
    const char* const base = data.data();
    const char* const end = base + data.size();
    std::int64_t mines = 0;
    std::int64_t unknowns = 0;
    std::int64_t numbered = 0;
    std::int32_t r = 0;
    std::int32_t rowCell = board_.CellAt(0, 0);
    std::int32_t x = 0;
    const char* lineStart = base;
    const char* fieldStart = base;
    const char* skip = nullptr;  // the LF of a CR LF
    std::int32_t numberedBeforeRow = 0;  // numbered cells before row r

    auto put = [&](const char* f, const char* fEnd) {
        const std::int32_t cell = rowCell + x;
        const auto size = static_cast<std::size_t>(fEnd - f);
        if (size == 1) {
            switch (*f) {
            case 'M':
                ++mines;
                board_.SetInitialCode(cell, CellCode::Mine);
                return;
            case '?':
                ++unknowns;
                board_.SetInitialCode(cell, CellCode::Unknown);
                return;
            case 'N':
                return;
            default:
                break;
            }
        } else if (size == 0) {
            return;
        }
        ++numbered;
        NumberedCell cellInfo;
        cellInfo.cell = cell;
        cellInfo.textOffset = static_cast<std::uint32_t>(f - base);
        if (size == 1 && *f >= '0' && *f <= '9') {
            // A single digit, as nearly every numbered cell holds.
            cellInfo.number = static_cast<std::int16_t>(*f - '0');
            board_.AddNumbered(cellInfo, size);
            return;
        }
        const std::string_view text(f, size);
        const std::optional<std::int16_t> n = TryLeadingNumber16(text);
        cellInfo.number = n.value_or(0);
        std::int16_t whole = 0;
        KeyNumberStatus status = KeyNumberStatus::Ok;
        switch (TryWholeNumber16(text, whole)) {
        case WholeReading::Ok:
            status = KeyNumberStatus::Ok;
            break;
        case WholeReading::NotANumber:
            status = KeyNumberStatus::NotANumber;
            break;
        case WholeReading::Overflow:
            status = KeyNumberStatus::Overflow;
            break;
        }
        cellInfo.readings = static_cast<std::uint8_t>(
            static_cast<unsigned>(status) | (n.has_value() ? 0U : NumberedCell::kLeadingOverflows));
        board_.AddNumbered(cellInfo, size);
    };
    auto keepTotals = [&] {
        solver_.totMineCount_ = CheckedAdd32(0, mines, "TotMineCount");
        solver_.totQCount_ = CheckedAdd32(0, unknowns, "TotQCount");
        solver_.totNumCount_ = CheckedAdd32(0, numbered, "TotNumCount");
    };
    // Row r is set: the row above it has all its neighbours now.
    auto endRow = [&] {
        board_.PrepareNumbered(numberedBeforeRow);
        numberedBeforeRow = board_.NumberedCount();
        ++r;
        rowCell = board_.CellAt(r, 0);
        x = 0;
    };

    ForEachDelimiter(base, end, [&](const char* d) {
        if (d == skip) {
            return true;
        }
        if (*d == ',') {
            put(fieldStart, d);
            ++x;
            fieldStart = d + 1;
            return true;
        }
        if (d != lineStart) {
            put(fieldStart, d);  // an empty line has no field
        }
        endRow();
        lineStart = d + 1;
        if (*d == '\r' && lineStart != end && *lineStart == '\n') {
            skip = lineStart++;
        }
        fieldStart = lineStart;
        if (lineStart != end && r == limits::kMaxLines) {
            // The reader stopped at the first byte of this line.
            keepTotals();
            OverflowError error = limits::LinesFailure();
            error.SetFile(path);
            throw error;
        }
        return true;
    });
    if (lineStart != end) {
        put(fieldStart, end);  // a last line without a line end
        endRow();
    }
    board_.PrepareNumbered(board_.NumberedCount());
    board_.EndNumbered();
    keepTotals();
    board_.AdoptText(file.ReleaseData());
}

void SolveRun::CheckNumbers() const {
    for (std::int32_t i = 0; i < board_.NumberedCount(); ++i) {
        const NumberedCell& n = board_.Numbered(i);
        if (n.NumberOverflows()) {
            // The same failure the reading of the number gives, naming the cell.
            try {
                LeadingNumber16(board_.Text(n));
            } catch (Error& error) {
                error.SetCell(board_.RowOf(n.cell) + 1, board_.ColumnOf(n.cell) + 1);
                throw;
            }
        }
    }
}

}  // namespace brenlow3::detail
