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

// What a loader counts as it sets the cells.
struct Tallies {
    std::int64_t mines = 0;
    std::int64_t unknowns = 0;
    std::int32_t digits = 0;  // numbered cells of one digit 0..8
};

#if defined(__SSE2__)
// How many bits a byte has set.
constexpr auto kBitsSet = [] {
    std::array<std::uint8_t, 256> bits{};
    for (std::size_t i = 0; i < 256; ++i) {
        bits[i] = static_cast<std::uint8_t>((i & 1) + (i >> 1 & 1) + (i >> 2 & 1) + (i >> 3 & 1) +
                                            (i >> 4 & 1) + (i >> 5 & 1) + (i >> 6 & 1) + (i >> 7 & 1));
    }
    return bits;
}();

// Eight fields of one byte each ("?", "M", "N" or a digit 0..8), each ended
// by a comma, from p: their codes and states set at once. False, and nothing
// set, when the sixteen bytes from p are anything else.
bool EightShortFields(const char* p, CellCode* codes, std::uint16_t* states, Tallies& tallies) {
    const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(p));
    if (_mm_movemask_epi8(_mm_cmpeq_epi8(x, _mm_set1_epi8(','))) != 0xAAAA) {
        return false;
    }
    // Each field's byte and its comma as a sixteen-bit lane.
    const __m128i c = _mm_and_si128(x, _mm_set1_epi16(0xFF));
    const __m128i unknown = _mm_cmpeq_epi16(c, _mm_set1_epi16('?'));
    const __m128i mine = _mm_cmpeq_epi16(c, _mm_set1_epi16('M'));
    const __m128i safe = _mm_cmpeq_epi16(c, _mm_set1_epi16('N'));
    const __m128i digit = _mm_sub_epi16(c, _mm_set1_epi16('0'));
    const __m128i isDigit = _mm_and_si128(_mm_cmpgt_epi16(digit, _mm_set1_epi16(-1)),
                                          _mm_cmplt_epi16(digit, _mm_set1_epi16(9)));
    if (_mm_movemask_epi8(_mm_or_si128(_mm_or_si128(unknown, mine), _mm_or_si128(safe, isDigit))) !=
        0xFFFF) {
        return false;
    }
    static_assert(static_cast<int>(CellCode::Blank) == 0 && static_cast<int>(CellCode::Unknown) == 1 &&
                  static_cast<int>(CellCode::Mine) == 2 && static_cast<int>(CellCode::Numbered) == 3);
    const __m128i code = _mm_or_si128(
        _mm_or_si128(_mm_and_si128(unknown, _mm_set1_epi16(1)), _mm_and_si128(mine, _mm_set1_epi16(2))),
        _mm_and_si128(isDigit, _mm_set1_epi16(3)));
    _mm_storel_epi64(reinterpret_cast<__m128i*>(codes), _mm_packus_epi16(code, code));
    _mm_storeu_si128(reinterpret_cast<__m128i*>(states),
                     _mm_and_si128(isDigit, _mm_mullo_epi16(digit, _mm_set1_epi16(kClassStep))));
    const auto lanes = [](__m128i m) {
        return kBitsSet[static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(m, m))) & 0xFF];
    };
    tallies.unknowns += lanes(unknown);
    tallies.mines += lanes(mine);
    tallies.digits += lanes(isDigit);
    return true;
}
#endif

}  // namespace

void SolveRun::LoadBoard(const BoardSource& source) {
    LoadBoard([&source] {
        return source.IsDescriptor() ? BoardFileReader(source.Descriptor(), source.Name())
                                     : BoardFileReader(source.Name());
    });
}

void SolveRun::LoadBoard(const std::function<BoardFileReader()>& open) {
    solver_.stats_.TotNumCount = 0;
    solver_.stats_.TotMineCount = 0;
    solver_.stats_.TotQCount = 0;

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
    Tallies tallies;
    CellCode* const codes = board_.InitialCodes();
    std::uint16_t* const states = board_.InitialStates();
    std::int32_t r = 0;
    std::int32_t cell = board_.CellAt(0, 0);  // the cell of the field that ends next
    const char* lineStart = base;
    const char* p = base;  // where the next field begins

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
        tallies.digits += kind == static_cast<std::uint8_t>(CellCode::Numbered);
        tallies.mines += kind == static_cast<std::uint8_t>(CellCode::Mine);
        tallies.unknowns += kind == static_cast<std::uint8_t>(CellCode::Unknown);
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
        board_.AddNumberedCount(tallies.digits);
        tallies.digits = 0;
        solver_.stats_.TotMineCount = CheckedAdd32(0, tallies.mines, "TotMineCount");
        solver_.stats_.TotQCount = CheckedAdd32(0, tallies.unknowns, "TotQCount");
        solver_.stats_.TotNumCount = board_.NumberedCount();
    };
    // Row r is set: the row above it has all its neighbours now.
    auto endRow = [&] {
        if (r > 0) {
            board_.PrepareRow(r - 1);
        }
        ++r;
        cell = board_.CellAt(r, 0);
    };
    // A line end at d.
    auto lineEnd = [&](const char* d) {
        if (d != lineStart) {
            put(p, d);  // an empty line has no field
        }
        endRow();
        lineStart = d + 1;
        if (*d == '\r' && lineStart != end && *lineStart == '\n') {
            ++lineStart;
        }
        p = lineStart;
        if (lineStart != end && r == limits::kMaxLines) {
            // The reader stopped at the first byte of this line.
            keepTotals();
            OverflowError error = limits::LinesFailure();
            error.SetFile(path);
            throw error;
        }
    };

    while (p != end) {
#if defined(__SSE2__)
        // Runs of fields of one byte, nearly all of many a board, eight at a time.
        if (end - p >= 16 && EightShortFields(p, codes + cell, states + cell, tallies)) {
            p += 16;
            cell += 8;
            continue;
        }
#endif
        const char* d = p;
        while (d != end && !IsDelimiter(*d)) {
            ++d;
        }
        if (d == end) {
            break;
        }
        if (*d == ',') {
            put(p, d);
            ++cell;
            p = d + 1;
        } else {
            lineEnd(d);
        }
    }
    if (lineStart != end) {
        put(p, end);  // a last line without a line end
        endRow();
    }
    if (r > 0) {
        board_.PrepareRow(r - 1);
    }
    board_.EndLoading();
    keepTotals();
    outputBuffer_.Adopt(file.ReleaseData());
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
