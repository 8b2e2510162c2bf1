/*
 * Keeps the board as one byte code a cell, with a 16-bit state that packs a numbered cell's class
 * and neighbour counts into one table place. Loading runs Reset, then sets codes and texts, then
 * PrepareRow and EndLoading. After that, Change adjusts the states of the numbered cells around by
 * small steps instead of counting again, and Undo takes recorded changes back the same way. The
 * states decide which cells are active, and UpdateListing uses them to bring the lists by
 * combination count up to date.
 */
#include "solver/compact_board.hpp"

#include <algorithm>
#include <cstring>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "solver/cell_texts.hpp"
#include "solver/combination_rules.hpp"
#include "solver/deduction_rules.hpp"

namespace brenlow3::detail {

std::string_view ReasonText(PassOutcome outcome) {
    switch (outcome) {
    case PassOutcome::BoardPosition:
        return kBoardPositionReason;
    case PassOutcome::OtherCalcs:
        return kOtherCalcsReason;
    case PassOutcome::Surrounded:
        return kSurroundedReason;
    default:
        return {};
    }
}

// Bit i stands for codes[i], so 64 codes must be readable here. In the vector path, code 37 is
// lane 5 of the third load and lands at bit 32 + 5.
std::uint64_t NumberedMask64(const CellCode* codes) noexcept {
    std::uint64_t mask = 0;
#if defined(__SSE2__)
    const auto* const bytes = reinterpret_cast<const char*>(codes);
    const __m128i numbered = _mm_set1_epi8(static_cast<char>(CellCode::Numbered));
    for (int i = 0; i < 4; ++i) {
        const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(bytes + 16 * i));
        mask |= static_cast<std::uint64_t>(
                    static_cast<unsigned>(_mm_movemask_epi8(_mm_cmpeq_epi8(x, numbered))))
                << (16 * i);
    }
#else
    for (int i = 0; i < 64; ++i) {
        mask |= static_cast<std::uint64_t>(codes[i] == CellCode::Numbered) << i;
    }
#endif
    return mask;
}

namespace {

static_assert(static_cast<int>(CellCode::Blank) == 0 && static_cast<int>(CellCode::Unknown) == 1 &&
              static_cast<int>(CellCode::Mine) == 2 && static_cast<int>(CellCode::Numbered) == 3 &&
              static_cast<int>(CellCode::Outside) == 4);

// Every place of the outcome table that a state can hold.
constexpr std::size_t kCensusPlaces = 11 * kClassStep;
// The place fills the low bits of a state, below the marks. A larger place would run into them and
// be masked to a wrong entry.
static_assert(kCensusPlaces <= kCensusMask + 1);

// Whether examining a numbered cell of that census changes a cell or
// writes a message.
constexpr auto kActiveCensus = [] {
    std::array<bool, kCensusPlaces> active{};
    for (std::size_t i = 0; i < kCensusPlaces; ++i) {
        // Depends on the order of PassOutcome: a value after Settled counts as something to do.
        // The vector path of PrepareRow works out the same answer by comparisons, so a rule must
        // change in both.
        active[i] = kDeductionOutcomes[i] > PassOutcome::Settled;
    }
    return active;
}();

// The listing class of every census.
constexpr auto kListingClasses = [] {
    std::array<std::uint8_t, kCensusPlaces> classes{};
    // Classes 9 and 10 stand for -1 and 9, so they come out contradicted at every census: m is
    // above -1, and 9 is above v.
    for (int cls = 0; cls <= 10; ++cls) {
        for (int v = 0; v <= 8; ++v) {
            for (int m = 0; m <= 8; ++m) {
                for (int q = 0; q <= 8; ++q) {
                    // The counts are digits in base 9 below the class. A 3 with 8 neighbours, 1
                    // mine and 4 unknowns is at 2187 + 648 + 9 + 4 = 2848 and gets C(4, 2) = 6.
                    classes[static_cast<std::size_t>(cls * kClassStep + v * 81 + m * 9 + q)] =
                        ListingBucket(ClassNumber(cls), m, q, v);
                }
            }
        }
    }
    return classes;
}();

// The texts of one digit 0..8, each of one byte.
constexpr std::string_view kDigits = "012345678";

}  // namespace

// Makes a blank board inside a frame of outside cells, so the neighbours of a board cell can be
// read without edge tests. Texts, messages and the trail of the previous board are dropped.
void CompactBoard::Reset(std::int32_t rows, std::int32_t columns) {
    rows_ = rows;
    columns_ = columns;
    stride_ = columns + 2;
    offsets_ = {0,           -stride_ - 1, -stride_, -stride_ + 1, 1,
                stride_ + 1, stride_,      stride_ - 1, -1};
    // A window of three rows by four columns, in the bit order of Around: bit 0 is up-left, bit 5
    // the cell itself, bit 10 down-right.
    for (std::int32_t bit = 0; bit < 12; ++bit) {
        around_[static_cast<std::size_t>(bit)] = (bit / 4 - 1) * stride_ + bit % 4 - 1;
    }
    const std::size_t cells =
        (static_cast<std::size_t>(rows) + 2) * static_cast<std::size_t>(stride_);
    // A whole number of 64-code blocks, and one more, so that sixteen codes
    // from any board cell's neighbours can be read at once.
    const std::size_t held = (cells + 63) / 64 * 64 + 64;
    // A board of 3 by 5 needs 5 * 7 = 35 codes and holds 64 + 64. The padding stays Outside, so
    // wide reads find no mines or numbers in it.
    codes_.assign(held, CellCode::Outside);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::fill_n(codes_.begin() + CellAt(y, 0), columns, CellCode::Blank);
    }
    state_.Reset(held);
    bucket_.Reset(held);
    // Eight more bytes, for the reads of eight at a time.
    numberedBits_.Reset(held / 8 + 8);
    numbered_ = 0;
    odd_.clear();
    oddTexts_.clear();
    twoDigitCounts_ = 0;
    active_.Reset(static_cast<std::int32_t>(held));
    for (auto& bucket : buckets_) {
        bucket.clear();
    }
    bucketSizes_.fill(0);
    changed_.Reset(static_cast<std::int32_t>(held));
    changedCount_ = 0;
    // Until the first listing, Apply notes no changed cells, because that listing classes the
    // numbered cells from scratch.
    allStale_ = true;
    messages_.clear();
    changes_.clear();
    recording_ = false;
}

// Calls must come in ascending cell order, since OddIndex searches the entries by halving. The
// state is overwritten with the class alone, so this has to run before PrepareRow adds the counts.
void CompactBoard::AddOddNumbered(std::int32_t cell, std::string_view text, std::int32_t number,
                                  std::int16_t whole, std::uint8_t readings) {
    const auto c = static_cast<std::size_t>(cell);
    codes_[c] = CellCode::Numbered;
    state_[c] = static_cast<std::uint16_t>(NumberClass(number) * kClassStep) | kOddText;
    ++numbered_;
    odd_.push_back(OddNumbered{cell, static_cast<std::uint32_t>(oddTexts_.size()), whole, readings});
    oddTexts_ += text;
}

// Adds the neighbour counts to the states the texts set and marks the cells with something to do.
// A second run would add the counts twice, and the codes of the rows above and below must already
// be in place.
void CompactBoard::PrepareRow(std::int32_t y) {
    const std::int32_t first = CellAt(y, 0);
    const std::int32_t end = first + columns_;
    const CellCode* const codes = codes_.data();
    static_assert(kActiveBit == 1U << 14);
    std::int32_t cell = first;
#if defined(__SSE2__)
    // Sixteen cells at a time: per lane, the neighbours that are mines,
    // unknowns and outside cells, counted by subtracting the all-ones lanes
    // of the comparisons.
    const __m128i mine = _mm_set1_epi8(static_cast<char>(CellCode::Mine));
    const __m128i unknown = _mm_set1_epi8(static_cast<char>(CellCode::Unknown));
    const __m128i outside = _mm_set1_epi8(static_cast<char>(CellCode::Outside));
    const __m128i numbered = _mm_set1_epi8(static_cast<char>(CellCode::Numbered));
    const __m128i zero = _mm_setzero_si128();
    for (; cell < end; cell += 16) {
        const char* const at = reinterpret_cast<const char*>(codes + cell);
        auto lanes = static_cast<unsigned>(_mm_movemask_epi8(
            _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at)), numbered)));
        // Cuts off lanes past the row's end: with 20 columns, the second step keeps lanes 0 to 3.
        if (end - cell < 16) {
            lanes &= (1U << (end - cell)) - 1;
        }
        if (lanes == 0) {
            continue;
        }
        __m128i m = zero;
        __m128i q = zero;
        __m128i o = zero;
        for (std::size_t k = 1; k <= 8; ++k) {
            const __m128i x = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at + offsets_[k]));
            m = _mm_sub_epi8(m, _mm_cmpeq_epi8(x, mine));
            q = _mm_sub_epi8(q, _mm_cmpeq_epi8(x, unknown));
            o = _mm_sub_epi8(o, _mm_cmpeq_epi8(x, outside));
        }
        // Eight lanes of sixteen bits at a time: the census place (8 -
        // outside) * 81 + mines * 9 + unknowns added to the state the text
        // set, and the active mark, both for the numbered lanes only; the
        // outcome rules worked out on the number the class stands for.
        const __m128i bit = _mm_set_epi16(128, 64, 32, 16, 8, 4, 2, 1);
        unsigned active = 0;
        for (int half = 0; half < 2; ++half) {
            const auto widen = [&](__m128i v) {
                return half == 0 ? _mm_unpacklo_epi8(v, zero) : _mm_unpackhi_epi8(v, zero);
            };
            const __m128i m16 = widen(m);
            const __m128i q16 = widen(q);
            const __m128i v16 = _mm_sub_epi16(_mm_set1_epi16(8), widen(o));
            const __m128i selected = _mm_set1_epi16(static_cast<short>((lanes >> (8 * half)) & 0xFF));
            // All ones for a numbered cell of this row, else zero. A zero lane writes its state
            // back unchanged, which protects the next row when the eight lanes reach into it.
            const __m128i own = _mm_cmpeq_epi16(_mm_and_si128(selected, bit), bit);
            auto* const at16 = reinterpret_cast<__m128i*>(&state_[static_cast<std::size_t>(cell + 8 * half)]);
            const __m128i s = _mm_loadu_si128(at16);
            // The class is the state over 729 (the top bits of times 2877,
            // shifted by five); 9 stands for -1 and 10 for 9.
            const __m128i cls = _mm_srli_epi16(
                _mm_mulhi_epu16(_mm_and_si128(s, _mm_set1_epi16(kCensusMask)), _mm_set1_epi16(2877)), 5);
            // The comparisons give -1 where they hold, so 9 - 10 = -1 and 10 - 1 = 9, while 0 to 8
            // stay.
            const __m128i n = _mm_add_epi16(
                _mm_add_epi16(cls, _mm_and_si128(_mm_cmpeq_epi16(cls, _mm_set1_epi16(9)), _mm_set1_epi16(-10))),
                _mm_cmpeq_epi16(cls, _mm_set1_epi16(10)));
            const __m128i mq = _mm_add_epi16(m16, q16);
            const __m128i mEqualsN = _mm_cmpeq_epi16(m16, n);
            // Active means that the number cannot be met, that the mines are complete but unknowns
            // remain, or that every unknown must be a mine. A 3 with 2 mines and 1 unknown is
            // active, as m + q = n; with 3 mines and no unknown it is settled.
            const __m128i on = _mm_and_si128(
                own, _mm_or_si128(_mm_or_si128(_mm_cmpgt_epi16(n, v16), _mm_cmplt_epi16(mq, n)),
                                  _mm_or_si128(_mm_and_si128(mEqualsN, _mm_cmpgt_epi16(q16, zero)),
                                               _mm_andnot_si128(mEqualsN, _mm_or_si128(_mm_cmpgt_epi16(m16, n),
                                                                                       _mm_cmpeq_epi16(mq, n))))));
            const __m128i place = _mm_add_epi16(_mm_mullo_epi16(v16, _mm_set1_epi16(81)),
                                                _mm_add_epi16(_mm_mullo_epi16(m16, _mm_set1_epi16(9)), q16));
            _mm_storeu_si128(at16, _mm_or_si128(_mm_add_epi16(s, _mm_and_si128(own, place)),
                                                _mm_and_si128(on, _mm_set1_epi16(kActiveBit))));
            active |= (static_cast<unsigned>(_mm_movemask_epi8(_mm_packs_epi16(on, zero))) & 0xFF)
                      << (8 * half);
        }
        active_.InsertMask(cell, active);
    }
#else
    // Each numbered cell adds its neighbours on the board, mines and unknowns
    // (as the state holds them) to the class its text set.
    auto add = [&](std::int32_t cell, unsigned census) {
        const auto c = static_cast<std::size_t>(cell);
        auto s = static_cast<std::uint16_t>(state_[c] + census);
        const bool active = kActiveCensus[s & kCensusMask];
        s |= active ? kActiveBit : 0;
        state_[c] = s;
        active_.Assign(cell, active);
    };
    for (; cell < end; ++cell) {
        if (codes[cell] != CellCode::Numbered) {
            continue;
        }
        unsigned census = 0;
        for (std::size_t k = 1; k <= 8; ++k) {
            const CellCode code = codes[cell + offsets_[k]];
            census += (code != CellCode::Outside) * 81U + (code == CellCode::Mine) * 9U +
                      (code == CellCode::Unknown);
        }
        add(cell, census);
    }
#endif
}

// Returns the matching neighbours as bits of the window in around_. The reads also cover the cell
// itself (bit 5) and the column two to the right (bits 3, 7 and 11), so the mask has to drop them.
unsigned CompactBoard::Around(std::int32_t cell, CellCode code) const noexcept {
    const CellCode* const at = codes_.data() + cell;
#if defined(__SSE2__)
    // Four codes from each of the three rows, the first of each the column
    // to the left (the codes are held beyond the last board cell's square).
    const auto four = [](const CellCode* p) {
        std::int32_t v = 0;
        std::memcpy(&v, p, 4);
        return _mm_cvtsi32_si128(v);
    };
    const __m128i rows = _mm_unpacklo_epi64(
        _mm_unpacklo_epi32(four(at - stride_ - 1), four(at - 1)), four(at + stride_ - 1));
    const auto bits = static_cast<unsigned>(
        _mm_movemask_epi8(_mm_cmpeq_epi8(rows, _mm_set1_epi8(static_cast<char>(code)))));
    return bits & kAroundBits;
#else
    unsigned bits = 0;
    for (unsigned bit = 0; bit < 12; ++bit) {
        bits |= static_cast<unsigned>(at[around_[bit]] == code) << bit;
    }
    return bits & kAroundBits;
#endif
}

std::string CompactBoard::MessageText(const Message& message) const {
    return ContradictionMessage(RowOf(message.cell), ColumnOf(message.cell), message.reason);
}

// Needs the bits that EndLoading writes. The lowest bit of the first block with any set gives the
// cell: bit 5 in block 128 is cell 133. With no numbered cell it returns -1.
std::int32_t CompactBoard::FirstNumbered() const noexcept {
    std::int32_t first = -1;
    for (std::size_t block = 0; block < codes_.size() && first < 0; block += 64) {
        std::uint64_t mask = 0;
        std::memcpy(&mask, numberedBits_.data() + block / 8, sizeof mask);
        if (mask != 0) {
            first = static_cast<std::int32_t>(block + static_cast<std::size_t>(__builtin_ctzll(mask)));
        }
    }
    return first;
}

// Stores one bit a code, so 64 codes take the eight bytes at block / 8. Change does not refresh
// these bits.
void CompactBoard::EndLoading() {
    for (std::size_t block = 0; block < codes_.size(); block += 64) {
        const std::uint64_t mask = NumberedMask64(codes_.data() + block);
        std::memcpy(&numberedBits_[block / 8], &mask, sizeof mask);
    }
}

// For a cell without an entry this is only the place where one would stand, so callers test
// kOddText first.
std::size_t CompactBoard::OddIndex(std::int32_t cell) const noexcept {
    return static_cast<std::size_t>(
        std::lower_bound(odd_.begin(), odd_.end(), cell,
                         [](const OddNumbered& odd, std::int32_t c) { return odd.cell < c; }) -
        odd_.begin());
}

std::string_view CompactBoard::Text(std::int32_t cell) const noexcept {
    if (State(cell) & kOddText) {
        return OddText(OddIndex(cell));
    }
    return kDigits.substr(static_cast<std::size_t>(ClassOf(cell)), 1);
}

KeyNumberStatus CompactBoard::KeyStatus(std::int32_t cell) const noexcept {
    if (State(cell) & kOddText) {
        return odd_[OddIndex(cell)].KeyStatus();
    }
    return KeyNumberStatus::Ok;
}

// Has a meaning only when KeyStatus is Ok, which MinesToPlace tests first. An odd text needs its
// stored reading, as a class reaches no further than 9.
std::int16_t CompactBoard::KeyNumber(std::int32_t cell) const noexcept {
    if (State(cell) & kOddText) {
        return odd_[OddIndex(cell)].whole;
    }
    return static_cast<std::int16_t>(ClassOf(cell));  // a single digit: both readings agree
}

// The contradicted class is a label and not a count, so it must not reach the digit table.
std::string_view CompactBoard::CountText(std::int32_t cell) const noexcept {
    const std::uint8_t bucket = ListingClass(cell);
    return bucket == kContradicted ? std::string_view("0") : CountDigits(bucket);
}

// The class and the sizes are exact at once, but the old list keeps its entry until it is tidied.
// Lists may therefore hold cells that have left, and repeats of cells that came back.
void CompactBoard::MoveToBucket(std::int32_t cell, std::uint8_t bucket) {
    const auto c = static_cast<std::size_t>(cell);
    const std::uint8_t old = bucket_[c];
    if (old == bucket) {
        return;
    }
    const auto twoDigits = [](std::uint8_t b) -> std::size_t { return b >= 10 && b != kContradicted; };
    twoDigitCounts_ = twoDigitCounts_ - twoDigits(old) + twoDigits(bucket);
    bucket_[c] = bucket;
    --bucketSizes_[old];
    ++bucketSizes_[bucket];
    if (bucket != kNoCount) {
        std::vector<std::int32_t>& members = buckets_[bucket];
        members.push_back(cell);
        // Left cells and repeats never make up more than half of a list and
        // a little more.
        if (members.size() > 2 * bucketSizes_[bucket] + 64) {
            Tidy(bucket);
        }
    }
}

// Packs the list in place, keeping one entry for each present member. A cell that left and
// returned has two matching entries, and kSeen rejects the second. The marks are cleared at the
// end, or the next call would drop those cells.
void CompactBoard::Tidy(std::uint8_t bucket) {
    std::vector<std::int32_t>& members = buckets_[bucket];
    std::size_t kept = 0;
    for (const std::int32_t cell : members) {
        const auto c = static_cast<std::size_t>(cell);
        if (bucket_[c] == bucket && !(state_[c] & kSeen)) {
            state_[c] |= kSeen;
            members[kept++] = cell;
        }
    }
    members.resize(kept);
    for (const std::int32_t cell : members) {
        state_[static_cast<std::size_t>(cell)] &= static_cast<std::uint16_t>(~kSeen);
    }
}

// Entering a listed class adds an entry, so its list lacks no member, and a length equal to the
// size proves there are no extras. The order is not reading order, and the reference is to the
// live list, so FindKeyPoints sorts a copy.
const std::vector<std::int32_t>& CompactBoard::Members(std::uint8_t bucket) {
    std::vector<std::int32_t>& members = buckets_[bucket];
    if (bucketSizes_[bucket] == 0) {
        members.clear();
    } else if (members.size() != bucketSizes_[bucket]) {
        Tidy(bucket);
    }
    return members;
}

// Must run before Members is read. It builds all lists on the first call; later it goes over
// either all numbered cells or only those around the changed cells.
void CompactBoard::UpdateListing() {
    const auto update = [this](std::int32_t cell) {
        MoveToBucket(cell, kListingClasses[state_[static_cast<std::size_t>(cell)] & kCensusMask]);
    };
    if (allStale_) {
        // The first listing: every numbered cell's class, then each class's
        // members in order, in room of their exact size.
        allStale_ = false;
        std::array<std::size_t, kBuckets> sizes{};
        ForEachNumbered([&](std::int32_t cell) {
            const auto c = static_cast<std::size_t>(cell);
            const std::uint8_t bucket = kListingClasses[state_[c] & kCensusMask];
            if (bucket != kNoCount) {
                bucket_[c] = bucket;  // the rest stay untouched
            }
            ++sizes[bucket];
        });
        std::array<std::int32_t*, kBuckets> next{};
        for (std::size_t b = 0; b < kBuckets; ++b) {
            bucketSizes_[b] = sizes[b];
            if (b != kNoCount) {
                buckets_[b].resize(sizes[b]);
                next[b] = buckets_[b].data();
                twoDigitCounts_ += b >= 10 && b != kContradicted ? sizes[b] : 0;
            }
        }
        ForEachNumbered([&](std::int32_t cell) {
            const std::uint8_t bucket = bucket_[static_cast<std::size_t>(cell)];
            if (bucket != kNoCount) {
                *next[bucket]++ = cell;
            }
        });
        return;
    }
    const std::int32_t changed = changedCount_;
    changedCount_ = 0;
    // With 400 numbered cells, 101 changed cells lead to the full sweep and 100 do not.
    if (changed > numbered_ / 4) {
        // So many changes that every numbered cell once costs less than the
        // numbered cells around each change.
        changed_.Clear();
        ForEachNumbered(update);
        return;
    }
    for (std::int32_t cell = changed_.NextFrom(0); cell != IndexSet::kNone;
         cell = changed_.NextFrom(cell + 1)) {
        // Taken out so that Apply notes and counts the cell again at its next change.
        changed_.Erase(cell);
        for (unsigned around = NumberedAround(cell); around != 0; around &= around - 1) {
            update(AroundCell(cell, static_cast<unsigned>(__builtin_ctz(around))));
        }
    }
}

// Change and Undo both pass through here, so codes, states, active cells and the list of changed
// cells move together in either direction.
void CompactBoard::Apply(std::int32_t cell, CellCode from, CellCode to) {
    const auto c = static_cast<std::size_t>(cell);
    const unsigned numbered = NumberedAround(cell);
    codes_[c] = to;
    if (!allStale_ && !changed_.Contains(cell)) {
        changed_.Insert(cell);
        ++changedCount_;
    }
    // One step of the census in the state: 9 a mine, 1 an unknown.
    const int delta = 9 * ((to == CellCode::Mine) - (from == CellCode::Mine)) +
                      ((to == CellCode::Unknown) - (from == CellCode::Unknown));
    // Only the numbered neighbours, found at once; the active cells change
    // only where a cell comes to have something to do or has no more.
    for (unsigned around = numbered; around != 0; around &= around - 1) {
        const std::int32_t neighbour = AroundCell(cell, static_cast<unsigned>(__builtin_ctz(around)));
        const auto n = static_cast<std::size_t>(neighbour);
        // Unknown to mine is 9 - 1 = 8: place 2848 (1 mine, 4 unknowns) becomes 2856 (2 mines, 3
        // unknowns). Class, neighbour count and marks stay.
        const auto s = static_cast<std::uint16_t>(state_[n] + delta);
        const unsigned active = kActiveCensus[s & kCensusMask];
        // Is 1 only when the mark in bit 14 disagrees with the table. The exclusive or then turns
        // the mark over, keeping it in step with active_.
        const unsigned flip = active ^ ((s >> 14) & 1U);
        static_assert(kActiveBit == 1U << 14);
        state_[n] = static_cast<std::uint16_t>(s ^ (flip << 14));
        if (flip != 0) {
            active_.Assign(neighbour, active != 0);
        }
    }
}

// Setting the same code again leaves no trail entry. A change made while recording is off is not
// saved, so Undo cannot take it back.
void CompactBoard::Change(std::int32_t cell, CellCode code) {
    const CellCode old = codes_[static_cast<std::size_t>(cell)];
    if (old == code) {
        return;
    }
    if (recording_) {
        changes_.push_back(TrailEntry{cell, old});
    }
    Apply(cell, old, code);
}

// Goes from the newest change to the oldest, so a cell changed twice ends with its first code. It
// calls Apply because Change would, while recording, add a new entry for every one removed. Later
// marks are void afterwards.
void CompactBoard::Undo(Mark mark) {
    while (changes_.size() > mark.changes) {
        const TrailEntry change = changes_.back();
        changes_.pop_back();
        Apply(change.cell, codes_[static_cast<std::size_t>(change.cell)], change.old);
    }
    messages_.resize(mark.messages);
}

}  // namespace brenlow3::detail
