#include "solver/compact_board.hpp"

#include <bit>

#if defined(__SSE2__)
#include <emmintrin.h>
#endif

#include "solver/cell_texts.hpp"
#include "solver/combination_rules.hpp"
#include "solver/deduction_rules.hpp"
#include "solver/number_reading.hpp"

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

namespace {

// Bit i: whether codes[i] is a numbered cell, for the 64 codes from `codes`.
std::uint64_t NumberedMask64(const CellCode* codes) noexcept {
    const auto* const bytes = reinterpret_cast<const char*>(codes);
    std::uint64_t mask = 0;
#if defined(__SSE2__)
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

// A neighbour's share of the census, by code: Blank, Unknown, Mine,
// Numbered, Outside.
constexpr std::array<unsigned, 5> kCensusShare = {0x100, 0x110, 0x101, 0x100, 0};
static_assert(static_cast<int>(CellCode::Blank) == 0 && static_cast<int>(CellCode::Unknown) == 1 &&
              static_cast<int>(CellCode::Mine) == 2 && static_cast<int>(CellCode::Numbered) == 3 &&
              static_cast<int>(CellCode::Outside) == 4);

}  // namespace

void CompactBoard::Reset(std::int32_t rows, std::int32_t columns, std::size_t numbered) {
    rows_ = rows;
    columns_ = columns;
    stride_ = columns + 2;
    offsets_ = {0,           -stride_ - 1, -stride_, -stride_ + 1, 1,
                stride_ + 1, stride_,      stride_ - 1, -1};
    const std::size_t cells =
        (static_cast<std::size_t>(rows) + 2) * static_cast<std::size_t>(stride_);
    const std::size_t blocks = (cells + kBlock - 1) / kBlock;
    codes_.assign(blocks * kBlock, CellCode::Outside);
    blockNumbered_.assign(blocks, 0);
    census_.assign(cells, 0);
    meta_.assign(cells, 0);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::fill_n(codes_.begin() + CellAt(y, 0), columns, CellCode::Blank);
    }
    numbered_.clear();
    numbered_.reserve(numbered + 1);  // a loader's slots take one spare
    prepared_ = 0;
    numberedTextBytes_ = 0;
    twoDigitCounts_ = 0;
    text_.clear();
    for (auto& bucket : buckets_) {
        bucket.clear();
    }
    stale_.clear();
    allStale_ = false;
    messages_.clear();
    messageCells_.clear();
    changes_.clear();
    recording_ = false;
}

void CompactBoard::Prepare() {
    EndNumbered();
    BeginPrepare();
    PrepareNumbered(NumberedCount());
}

void CompactBoard::EndNumbered() {
    std::size_t block = 0;
    for (std::size_t i = 0; i < numbered_.size(); ++i) {
        const auto last = static_cast<std::size_t>(numbered_[i].cell / kBlock);
        for (; block <= last; ++block) {
            blockNumbered_[block] = static_cast<std::uint32_t>(i);
        }
    }
    for (; block < blockNumbered_.size(); ++block) {
        blockNumbered_[block] = static_cast<std::uint32_t>(numbered_.size());
    }
}

NumberedCell* CompactBoard::NumberedSlots(std::size_t most) {
    numbered_.assign(most + 1, NumberedCell{});
    return numbered_.data();
}

void CompactBoard::KeepNumbered(std::size_t count, std::size_t textBytes) {
    numbered_.resize(count);
    numberedTextBytes_ = textBytes;
    EndNumbered();
}

std::int32_t CompactBoard::NumberedAt(std::int32_t cell) const noexcept {
    const auto c = static_cast<std::size_t>(cell);
    if (codes_[c] != CellCode::Numbered) {
        return -1;
    }
    const std::size_t first = c / kBlock * kBlock;
    const std::uint64_t below = (std::uint64_t{1} << (c - first)) - 1;
    return static_cast<std::int32_t>(blockNumbered_[c / kBlock]) +
           std::popcount(NumberedMask64(codes_.data() + first) & below);
}

void CompactBoard::BeginPrepare() {
    active_.Reset(static_cast<std::int32_t>(codes_.size()));
    prepared_ = 0;
    allStale_ = true;
}

void CompactBoard::PrepareNumbered(std::int32_t end) {
    for (; prepared_ < end; ++prepared_) {
        NumberedCell& n = numbered_[static_cast<std::size_t>(prepared_)];
        const auto cell = static_cast<std::size_t>(n.cell);
        // Each neighbour adds its share to a packed sum: mines in the lowest
        // four bits, unknowns in the next four (as the census holds them),
        // neighbours on the board above; no count passes 8.
        unsigned sum = 0;
        for (std::int32_t k = 1; k <= 8; ++k) {
            sum += kCensusShare[static_cast<std::size_t>(Code(Neighbour(n.cell, k)))];
        }
        const auto valid = static_cast<int>(sum >> 8);
        census_[cell] = static_cast<std::uint8_t>(sum & 0xFF);
        meta_[cell] = static_cast<std::uint8_t>(OutcomeRow(n.number, valid) / kOutcomeRowStep) | kStale;
        if (OutcomeAt(n.cell) > PassOutcome::Settled) {
            active_.Insert(n.cell);
        }
        n.bucket = kNoCount;
        n.bucketPosition = -1;
    }
}

std::int16_t CompactBoard::KeyNumber(const NumberedCell& numbered) const noexcept {
    const std::string_view text = Text(numbered);
    if (text.size() == 1) {
        return numbered.number;  // a single digit: both readings agree
    }
    std::int16_t value = 0;
    TryWholeNumber16(text, value);
    return value;
}

PassOutcome CompactBoard::OutcomeAt(std::int32_t cell) const noexcept {
    const auto c = static_cast<std::size_t>(cell);
    const unsigned census = census_[c];
    return kDeductionOutcomes[(meta_[c] & ~kStale) * kOutcomeRowStep + (census & 0x0F) * 9 +
                              (census >> 4)];
}

std::string_view CompactBoard::CountText(std::int32_t index) const noexcept {
    const std::uint8_t bucket = numbered_[static_cast<std::size_t>(index)].bucket;
    return bucket == kContradicted ? std::string_view("0") : CountDigits(bucket);
}

void CompactBoard::MoveToBucket(std::int32_t index, std::uint8_t bucket) {
    NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
    if (c.bucket == bucket) {
        return;
    }
    const auto twoDigits = [](std::uint8_t b) -> std::size_t { return b >= 10 && b != kContradicted; };
    twoDigitCounts_ = twoDigitCounts_ - twoDigits(c.bucket) + twoDigits(bucket);
    if (c.bucket != kNoCount) {
        std::vector<std::int32_t>& old = buckets_[c.bucket];
        const std::int32_t last = old.back();
        old[static_cast<std::size_t>(c.bucketPosition)] = last;
        numbered_[static_cast<std::size_t>(last)].bucketPosition = c.bucketPosition;
        old.pop_back();
    }
    c.bucket = bucket;
    c.bucketPosition = -1;
    if (bucket != kNoCount) {
        std::vector<std::int32_t>& members = buckets_[bucket];
        c.bucketPosition = static_cast<std::int32_t>(members.size());
        members.push_back(index);
    }
}

void CompactBoard::UpdateListing() {
    if (allStale_) {
        // The first listing: every numbered cell in order.
        allStale_ = false;
        for (std::int32_t index = 0; index < NumberedCount(); ++index) {
            const NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
            meta_[static_cast<std::size_t>(c.cell)] &= static_cast<std::uint8_t>(~kStale);
            MoveToBucket(index, ListingBucket(c.number, Mines(index), Unknowns(index), Valid(index)));
        }
    }
    for (const std::int32_t cell : stale_) {
        meta_[static_cast<std::size_t>(cell)] &= static_cast<std::uint8_t>(~kStale);
        const std::int32_t index = NumberedAt(cell);
        const NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
        MoveToBucket(index, ListingBucket(c.number, Mines(index), Unknowns(index), Valid(index)));
    }
    stale_.clear();
}

void CompactBoard::Apply(std::int32_t cell, CellCode from, CellCode to) {
    codes_[static_cast<std::size_t>(cell)] = to;
    // One step of the packed census: mines in the low half, unknowns in the high.
    const int delta = ((to == CellCode::Mine) - (from == CellCode::Mine)) +
                      16 * ((to == CellCode::Unknown) - (from == CellCode::Unknown));
    for (std::int32_t k = 1; k <= 8; ++k) {
        const std::int32_t neighbour = Neighbour(cell, k);
        const auto n = static_cast<std::size_t>(neighbour);
        if (codes_[n] != CellCode::Numbered) {
            continue;
        }
        census_[n] = static_cast<std::uint8_t>(census_[n] + delta);
        if (OutcomeAt(neighbour) > PassOutcome::Settled) {
            active_.Insert(neighbour);
        } else {
            active_.Erase(neighbour);
        }
        if (!(meta_[n] & kStale)) {
            meta_[n] |= kStale;
            stale_.push_back(neighbour);
        }
    }
}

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

void CompactBoard::Undo(Mark mark) {
    while (changes_.size() > mark.changes) {
        const TrailEntry change = changes_.back();
        changes_.pop_back();
        Apply(change.cell, codes_[static_cast<std::size_t>(change.cell)], change.old);
    }
    messages_.resize(mark.messages);
    messageCells_.resize(mark.messages);
}

}  // namespace brenlow3::detail
