// Writing the two output files of a run from the compact board: the solved
// board (blank and safe cells as "N", every other cell with its text) and
// the combination counts (each numbered cell's count, every other cell 0).
//
// Each file is formatted into one buffer of its exact size, computed first,
// and handed to the writer whole; the second file reuses the first one's
// buffer. Cells are written in grid order, a byte for nearly every cell
// chosen without a branch on its code; the few numbered cells whose text or
// count takes more room are met in order, so no cell is looked up.
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "brenlow3/output_file.hpp"
#include "solver/combination_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

namespace {

// Formats one line per row, each ended by CR LF, and writes the whole file
// at once. Every cell takes the byte `byte(cell, code)` gives, unless
// `longer(cell, code)`: then `text(cell)` is its text. Where it can,
// `bytes16(cell, chars)` gives the bytes of sixteen cells at once, or false
// when one of them is longer. `numberedBytes` is the sum of the numbered
// cells' text sizes.
template <typename Bytes16, typename Byte, typename Longer, typename Text>
void WriteRows(const CompactBoard& board, const OutputFile& target, const std::stop_token& cancel,
               OutputBuffer& buffer, std::size_t numberedBytes, [[maybe_unused]] Bytes16&& bytes16, Byte&& byte,
               Longer&& longer, Text&& text) {
    const auto rows = static_cast<std::size_t>(board.Rows());
    const auto columns = static_cast<std::size_t>(board.Columns());
    const auto numbered = static_cast<std::size_t>(board.NumberedCount());
    // A byte a cell and the comma after it, the last comma of a line being
    // CR LF; numbered cells take their text's size instead of the byte.
    const std::size_t size = rows * (2 * columns + 1) + numberedBytes - numbered;
    char* const start = buffer.Room(size);
    char* out = start;
    const CellCode* const codes = board.Codes().data();
    const auto one = [&](std::int32_t cell) {
        const CellCode code = codes[cell];
        if (longer(cell, code)) [[unlikely]] {
            const std::string_view t = text(cell);
            std::memcpy(out, t.data(), t.size());
            out += t.size();
        } else {
            *out++ = byte(cell, code);
        }
        *out++ = ',';
    };
    for (std::size_t y = 0; y < rows; ++y) {
        const std::int32_t first = board.CellAt(static_cast<std::int32_t>(y), 0);
        const std::int32_t end = first + static_cast<std::int32_t>(columns);
        std::int32_t cell = first;
#if defined(__SSE2__)
        const __m128i commas = _mm_set1_epi8(',');
        for (; end - cell >= 16; cell += 16) {
            __m128i chars;
            if (bytes16(cell, chars)) [[likely]] {
                // Each byte and its comma.
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out), _mm_unpacklo_epi8(chars, commas));
                _mm_storeu_si128(reinterpret_cast<__m128i*>(out + 16), _mm_unpackhi_epi8(chars, commas));
                out += 32;
            } else {
                for (std::int32_t c = cell; c < cell + 16; ++c) {
                    one(c);
                }
            }
        }
#endif
        for (; cell < end; ++cell) {
            one(cell);
        }
        out[-1] = '\r';
        *out++ = '\n';
    }
    target.Write(std::string_view(start, size), cancel);
}

// The letter of every cell that is not numbered, by code: blank and safe
// cells "N" (the frame never gets here).
constexpr char kLetters[] = {'N', '?', 'M', 'N', 'N'};

#if defined(__SSE2__)
__m128i Load16(const void* p) noexcept { return _mm_loadu_si128(static_cast<const __m128i*>(p)); }
__m128i Bytes(char c) noexcept { return _mm_set1_epi8(c); }
__m128i Code16(CellCode code) noexcept { return _mm_set1_epi8(static_cast<char>(code)); }
#endif

}  // namespace

void SolveRun::SaveBoard(const OutputFile& target) const {
    // The texts kept aside, in reading order.
    std::size_t odd = 0;
    WriteRows(
        board_, target, cancellation_, outputBuffer_, board_.NumberedTextBytes(),
        [this](std::int32_t cell, [[maybe_unused]] auto& chars) {
#if defined(__SSE2__)
            const __m128i code = Load16(board_.Codes().data() + cell);
            const __m128i numbered = _mm_cmpeq_epi8(code, Code16(CellCode::Numbered));
            const __m128i unknown = _mm_cmpeq_epi8(code, Code16(CellCode::Unknown));
            const __m128i mine = _mm_cmpeq_epi8(code, Code16(CellCode::Mine));
            const __m128i letters =
                _mm_or_si128(_mm_or_si128(_mm_and_si128(unknown, Bytes('?')), _mm_and_si128(mine, Bytes('M'))),
                             _mm_andnot_si128(_mm_or_si128(numbered, _mm_or_si128(unknown, mine)), Bytes('N')));
            if (_mm_movemask_epi8(numbered) == 0) {
                chars = letters;  // the states are not read (nor their memory touched)
                return true;
            }
            const __m128i s0 = Load16(board_.States() + cell);
            const __m128i s1 = Load16(board_.States() + cell + 8);
            const __m128i oddMark = _mm_set1_epi16(static_cast<short>(kOddText));
            const __m128i odd = _mm_packs_epi16(_mm_cmpeq_epi16(_mm_and_si128(s0, oddMark), oddMark),
                                                _mm_cmpeq_epi16(_mm_and_si128(s1, oddMark), oddMark));
            if (_mm_movemask_epi8(_mm_and_si128(numbered, odd)) != 0) {
                return false;
            }
            // The class of a census below 8192 is its value times 2877, the
            // top sixteen bits, shifted by five: its value over 729.
            const auto digits = [](__m128i s) {
                return _mm_srli_epi16(
                    _mm_mulhi_epu16(_mm_and_si128(s, _mm_set1_epi16(kCensusMask)), _mm_set1_epi16(2877)), 5);
            };
            static_assert(kClassStep == 729 && kCensusMask == 0x1FFF);
            const __m128i digit = _mm_add_epi8(_mm_packus_epi16(digits(s0), digits(s1)), Bytes('0'));
            chars = _mm_or_si128(_mm_and_si128(numbered, digit), letters);
            return true;
#else
            return false;
#endif
        },
        [this](std::int32_t cell, CellCode code) {
            const char digit =
                static_cast<char>('0' + (board_.State(cell) & kCensusMask) / kClassStep);
            return code == CellCode::Numbered ? digit : kLetters[static_cast<std::size_t>(code)];
        },
        [this](std::int32_t cell, CellCode code) {
            return code == CellCode::Numbered && (board_.State(cell) & kOddText) != 0;
        },
        [this, &odd](std::int32_t) { return board_.OddText(odd++); });
}

void SolveRun::SaveProbBoard(const OutputFile& target) const {
    WriteRows(
        board_, target, cancellation_, outputBuffer_, board_.CountTextBytes(),
        [this](std::int32_t cell, [[maybe_unused]] auto& chars) {
#if defined(__SSE2__)
            const __m128i code = Load16(board_.Codes().data() + cell);
            const __m128i numbered = _mm_cmpeq_epi8(code, Code16(CellCode::Numbered));
            if (_mm_movemask_epi8(numbered) == 0) {
                chars = Bytes('0');  // the counts are not read (nor their memory touched)
                return true;
            }
            const __m128i count = Load16(board_.ListingClasses() + cell);
            const __m128i counted = _mm_andnot_si128(
                _mm_cmpeq_epi8(count, _mm_set1_epi8(static_cast<char>(kContradicted))), numbered);
            // A count of two digits: 10 or more.
            const __m128i two = _mm_cmpeq_epi8(_mm_max_epu8(count, _mm_set1_epi8(10)), count);
            if (_mm_movemask_epi8(_mm_and_si128(counted, two)) != 0) {
                return false;
            }
            chars = _mm_add_epi8(Bytes('0'), _mm_and_si128(counted, count));
            return true;
#else
            return false;
#endif
        },
        [this](std::int32_t cell, CellCode code) {
            const std::uint8_t count = board_.ListingClass(cell);
            return code == CellCode::Numbered && count != kContradicted
                       ? static_cast<char>('0' + count)
                       : '0';
        },
        [this](std::int32_t cell, CellCode code) {
            const std::uint8_t count = board_.ListingClass(cell);
            return code == CellCode::Numbered && count >= 10 && count != kContradicted;
        },
        [this](std::int32_t cell) { return CountDigits(board_.ListingClass(cell)); });
}

char* OutputBuffer::Room(std::size_t size) {
    if (size <= adopted_.capacity()) {
        adopted_.resize(size);
        return adopted_.data();
    }
    adopted_ = std::string();
    if (size > capacity_) {
        bytes_.reset();
        bytes_.reset(new char[size]);
        capacity_ = size;
    }
    return bytes_.get();
}

}  // namespace brenlow3::detail
