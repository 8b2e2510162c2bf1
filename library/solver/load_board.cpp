// Loading the input board file into the compact board, with the totals of the
// input. Rows are the file's lines; the board is as wide as the line with the
// most fields and never narrower than two columns; missing cells are blank.
#include <algorithm>
#include <limits>

#include "board/board_file_io.hpp"
#include "brenlow3/board_file.hpp"
#include "board/board_limits.hpp"
#include "brenlow3/errors.hpp"
#include "solver/cell_texts.hpp"
#include "solver/checked.hpp"
#include "solver/number_reading.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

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
    BoardFileReader file = open();
    const std::string& path = file.Path();
    const std::int32_t lines = CountLines(file);
    const std::int32_t rows = std::min(lines, limits::kMaxLines);

    // First the width (the line with the most fields) and the number of
    // numbered cells.
    std::int32_t columns = 2;
    std::int64_t numbered = 0;
    for (std::int32_t r = 0; r < rows; ++r) {
        const LineCensus census = CensusOf(file.ReadLine());
        columns = std::max(columns, census.fields);
        numbered += census.numbered;
    }
    file.Rewind();

    board_.Reset(rows, columns, static_cast<std::size_t>(numbered));
    const char* const base = file.Data().data();
    std::int32_t r = 0;
    while (!file.AtEnd()) {
        if (r == limits::kMaxLines) {
            OverflowError error = limits::LinesFailure();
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
