// Loading the input board file into the compact board, with the totals of the
// input. Rows are the file's lines; the board is as wide as the line with the
// most fields and never narrower than two columns; missing cells are blank.
#include <algorithm>
#include <limits>

#include "board/board_file_io.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "solver/cell_texts.hpp"
#include "solver/checked.hpp"
#include "solver/number_reading.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// A file of more than 32767 lines fails as its 32768th line is read.
constexpr std::int32_t kMaxLines = std::numeric_limits<std::int16_t>::max();
// The most cells a run holds (with the frame around the board): a byte and a
// cell index each, and every cell addressed by a 32-bit index.
constexpr std::int64_t kMaxCells = std::int64_t{1} << 28;

// Calls f(column, field) for each field of a non-empty line.
template <typename F>
void ForEachField(std::string_view line, F&& f) {
    std::int32_t column = 0;
    const char* start = line.data();
    const char* const end = line.data() + line.size();
    for (const char* p = start; p != end; ++p) {
        if (*p == ',') {
            f(column++, std::string_view(start, static_cast<std::size_t>(p - start)));
            start = p + 1;
        }
    }
    f(column, std::string_view(start, static_cast<std::size_t>(end - start)));
}

// Fields of a line, and how many of them are numbered cells.
struct LineCensus {
    std::int32_t fields = 0;
    std::int64_t numbered = 0;
};

LineCensus CensusOf(std::string_view line) {
    LineCensus census;
    if (line.empty()) {
        return census;
    }
    ForEachField(line, [&](std::int32_t, std::string_view field) {
        census.numbered += IsNumberedText(field);
        ++census.fields;
    });
    return census;
}

}  // namespace

std::int32_t SolveRun::CountLines(BoardFileReader& file) const { return CountBoardLines(file); }

void SolveRun::LoadBoard(const BoardSource& source) {
    solver_.totNumCount_ = 0;
    solver_.totMineCount_ = 0;
    solver_.totQCount_ = 0;

    CheckCancelled();
    BoardFileReader file = source.IsDescriptor()
                               ? BoardFileReader(source.Descriptor(), source.Name())
                               : BoardFileReader(source.Name());
    const std::string& path = source.Name();
    const std::int32_t lines = CountLines(file);
    const std::int32_t rows = std::min(lines, kMaxLines);
    if (file.Data().size() > std::numeric_limits<std::uint32_t>::max()) {
        CapacityError error("board file larger than 4 GiB");
        error.SetFile(path);
        throw error;
    }

    // First the width (the line with the most fields among those read) and
    // the number of numbered cells.
    std::int32_t columns = 2;
    std::int64_t numbered = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        const LineCensus census = CensusOf(file.ReadLine());
        columns = std::max(columns, census.fields);
        numbered += census.numbered;
    }
    file.Rewind();
    if ((static_cast<std::int64_t>(rows) + 2) * (static_cast<std::int64_t>(columns) + 2) >
        kMaxCells) {
        CapacityError error("a board of " + std::to_string(rows) + " rows and " +
                            std::to_string(columns) + " columns has more than " +
                            std::to_string(kMaxCells) + " cells");
        error.SetFile(path);
        throw error;
    }

    board_.Reset(rows, columns, static_cast<std::size_t>(numbered));
    const char* const base = file.Data().data();
    std::int32_t r = 0;
    while (!file.AtEnd()) {
        if (r == kMaxLines) {
            OverflowError error("row counter 32768 does not fit 16 bits: more than 32767 lines");
            error.SetFile(path);
            throw error;
        }
        const std::string_view line = file.ReadLine();
        if (line.empty()) {
            ++r;
            continue;
        }
        ForEachField(line, [&](std::int32_t column, std::string_view f) {
            const std::int32_t cell = board_.CellAt(r, column);
            if (f == "M") {
                solver_.totMineCount_ = CheckedAdd32(solver_.totMineCount_, 1, "TotMineCount");
                board_.SetInitialCode(cell, CellCode::Mine);
            } else if (f == "?") {
                solver_.totQCount_ = CheckedAdd32(solver_.totQCount_, 1, "TotQCount");
                board_.SetInitialCode(cell, CellCode::Unknown);
            } else if (IsNumberedText(f)) {
                solver_.totNumCount_ = CheckedAdd32(solver_.totNumCount_, 1, "TotNumCount");
                NumberedCell numbered;
                numbered.cell = cell;
                numbered.textOffset = static_cast<std::uint32_t>(f.data() - base);
                numbered.textLength = static_cast<std::uint32_t>(f.size());
                if (f.size() == 1 && f[0] >= '0' && f[0] <= '9') {
                    // A single digit, as nearly every numbered cell holds.
                    numbered.number = numbered.keyNumber = static_cast<std::int16_t>(f[0] - '0');
                    board_.AddNumbered(numbered);
                    return;
                }
                const std::optional<std::int16_t> n = TryLeadingNumber16(f);
                numbered.numberOverflows = !n.has_value();
                numbered.number = n.value_or(0);
                switch (TryWholeNumber16(f, numbered.keyNumber)) {
                case WholeReading::Ok:
                    numbered.keyStatus = KeyNumberStatus::Ok;
                    break;
                case WholeReading::NotANumber:
                    numbered.keyStatus = KeyNumberStatus::NotANumber;
                    break;
                case WholeReading::Overflow:
                    numbered.keyStatus = KeyNumberStatus::Overflow;
                    break;
                }
                board_.AddNumbered(numbered);
            }
        });
        ++r;
    }
    board_.AdoptText(file.ReleaseData());
    board_.Prepare();
}

void SolveRun::CheckNumbers() const {
    for (std::int32_t i = 0; i < board_.NumberedCount(); ++i) {
        const NumberedCell& n = board_.Numbered(i);
        if (n.numberOverflows) {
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
