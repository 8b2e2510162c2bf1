// Loading the input board file into the compact board, with the totals of the
// input. Rows are the file's lines; the board is as wide as the line with the
// most fields and never narrower than two columns; missing cells are blank.
#include <algorithm>
#include <array>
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

namespace {

// The kind of a one-byte text (or the empty text, read as "N"): the code of
// its cell, or kOtherText for any text that is not "M", "?", "N" or a digit
// 0..8 (a "9" is kept aside with the other texts, as its class is that of
// every number above 8).
constexpr std::uint8_t kOtherText = 0xFF;
constexpr auto kOneByteKind = [] {
    std::array<std::uint8_t, 256> kinds{};
    kinds.fill(kOtherText);
    for (int digit = '0'; digit <= '8'; ++digit) {
        kinds[static_cast<std::size_t>(digit)] = static_cast<std::uint8_t>(CellCode::Numbered);
    }
    kinds['M'] = static_cast<std::uint8_t>(CellCode::Mine);
    kinds['?'] = static_cast<std::uint8_t>(CellCode::Unknown);
    kinds['N'] = static_cast<std::uint8_t>(CellCode::Blank);
    return kinds;
}();

// The state a digit 0..8 starts a numbered cell with: its class.
constexpr auto kDigitState = [] {
    std::array<std::uint16_t, 256> states{};
    for (int digit = '0'; digit <= '8'; ++digit) {
        states[static_cast<std::size_t>(digit)] = static_cast<std::uint16_t>((digit - '0') * kClassStep);
    }
    return states;
}();

}  // namespace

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
    board_.Reset(rows, file.Width());

    // One pass over the bytes: each field's code and state, and the census
    // of a row's numbered cells as soon as the row below it is set.
    const std::string& data = file.Data();
    const char* const base = data.data();
    const char* const end = base + data.size();
    std::int64_t mines = 0;
    std::int64_t unknowns = 0;
    std::int32_t digits = 0;  // numbered cells of one digit 0..8
    CellCode* const codes = board_.InitialCodes();
    std::uint16_t* const states = board_.InitialStates();
    std::int32_t r = 0;
    std::int32_t cell = board_.CellAt(0, 0);  // the cell of the field that ends next
    const char* lineStart = base;
    const char* fieldStart = base;
    const char* skip = nullptr;  // the LF of a CR LF

    // A blank, "M", "?", "N" or a single digit 0..8, as nearly every cell of
    // a board holds, goes without a branch on which of them it is: its code
    // and state from tables. False for any other text.
    const auto putShort = [&](const char* f, const char* fEnd) {
        const auto size = static_cast<std::size_t>(fEnd - f);
        const auto c = static_cast<unsigned char>(size == 1 ? *f : 'N');
        const std::uint8_t kind = kOneByteKind[c];
        if (size > 1 || kind == kOtherText) {
            return false;
        }
        codes[cell] = static_cast<CellCode>(kind);
        states[cell] = kDigitState[c];
        digits += kind == static_cast<std::uint8_t>(CellCode::Numbered);
        mines += kind == static_cast<std::uint8_t>(CellCode::Mine);
        unknowns += kind == static_cast<std::uint8_t>(CellCode::Unknown);
        return true;
    };
    // Any other text is a numbered cell of one byte or more.
    const auto putOther = [&](const char* f, const char* fEnd) {
        const std::string_view text(f, static_cast<std::size_t>(fEnd - f));
        const std::optional<std::int16_t> n = TryLeadingNumber16(text);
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
        board_.AddOddNumbered(
            cell, text, n.value_or(0), whole,
            static_cast<std::uint8_t>(static_cast<unsigned>(status) |
                                      (n.has_value() ? 0U : OddNumbered::kLeadingOverflows)));
    };
    const auto put = [&](const char* f, const char* fEnd) {
        if (!putShort(f, fEnd)) {
            putOther(f, fEnd);
        }
    };
    auto keepTotals = [&] {
        board_.AddNumberedCount(digits);
        digits = 0;
        solver_.totMineCount_ = CheckedAdd32(0, mines, "TotMineCount");
        solver_.totQCount_ = CheckedAdd32(0, unknowns, "TotQCount");
        solver_.totNumCount_ = board_.NumberedCount();
    };
    // Row r is set: the row above it has all its neighbours now.
    auto endRow = [&] {
        if (r > 0) {
            board_.PrepareRow(r - 1);
        }
        ++r;
        cell = board_.CellAt(r, 0);
    };
    // A line end at d (not the LF of a CR LF).
    auto lineEnd = [&](const char* d) {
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
    };

    // The fields that end at a comma, nearly all of them, take the short way
    // without leaving the loop.
    ForEachDelimiter(base, end, [&](const char* d) {
        if (*d == ',') [[likely]] {
            if (!putShort(fieldStart, d)) [[unlikely]] {
                putOther(fieldStart, d);
            }
            ++cell;
            fieldStart = d + 1;
        } else if (d != skip) {
            lineEnd(d);
        }
        return true;
    });
    if (lineStart != end) {
        put(fieldStart, end);  // a last line without a line end
        endRow();
    }
    if (r > 0) {
        board_.PrepareRow(r - 1);
    }
    board_.EndLoading();
    keepTotals();
}

void SolveRun::CheckNumbers() const {
    // Only a text kept aside can hold a number beyond 16 bits.
    const std::vector<OddNumbered>& odd = board_.OddCells();
    for (std::size_t k = 0; k < odd.size(); ++k) {
        if (odd[k].NumberOverflows()) {
            // The same failure the reading of the number gives, naming the cell.
            try {
                LeadingNumber16(board_.OddText(k));
            } catch (Error& error) {
                error.SetCell(board_.RowOf(odd[k].cell) + 1, board_.ColumnOf(odd[k].cell) + 1);
                throw;
            }
        }
    }
}

}  // namespace brenlow3::detail
