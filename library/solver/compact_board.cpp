#include "solver/compact_board.hpp"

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

void CompactBoard::Reset(std::int32_t rows, std::int32_t columns, std::size_t numbered) {
    rows_ = rows;
    columns_ = columns;
    stride_ = columns + 2;
    offsets_ = {0,           -stride_ - 1, -stride_, -stride_ + 1, 1,
                stride_ + 1, stride_,      stride_ - 1, -1};
    const std::size_t cells =
        (static_cast<std::size_t>(rows) + 2) * static_cast<std::size_t>(stride_);
    codes_.assign(cells, CellCode::Outside);
    for (std::int32_t y = 0; y < rows; ++y) {
        std::fill_n(codes_.begin() + CellAt(y, 0), columns, CellCode::Blank);
    }
    numberedIndex_.assign(cells, -1);
    numbered_.clear();
    numbered_.reserve(numbered);
    stale_.reserve(numbered);
    text_.clear();
    for (auto& bucket : buckets_) {
        bucket.clear();
    }
    stale_.clear();
    messages_.clear();
    changes_.clear();
    recording_ = false;
}

void CompactBoard::AddNumbered(const NumberedCell& numbered) {
    numberedIndex_[static_cast<std::size_t>(numbered.cell)] =
        static_cast<std::int32_t>(numbered_.size());
    codes_[static_cast<std::size_t>(numbered.cell)] = CellCode::Numbered;
    numbered_.push_back(numbered);
}

void CompactBoard::Prepare() {
    active_.Reset(NumberedCount());
    for (std::int32_t i = 0; i < NumberedCount(); ++i) {
        NumberedCell& n = numbered_[static_cast<std::size_t>(i)];
        n.valid = 0;
        n.mines = 0;
        n.unknowns = 0;
        for (std::int32_t k = 1; k <= 8; ++k) {
            const CellCode code = Code(Neighbour(n.cell, k));
            n.valid += code != CellCode::Outside;
            n.mines += code == CellCode::Mine;
            n.unknowns += code == CellCode::Unknown;
        }
        n.outcomeRow = static_cast<std::uint16_t>(OutcomeRow(n.number, n.valid));
        if (Outcome(i) > PassOutcome::Settled) {
            active_.Insert(i);
        }
        n.bucket = kNoCount;
        n.bucketPosition = -1;
        n.listingStale = true;
        stale_.push_back(i);
    }
}

PassOutcome CompactBoard::Outcome(std::int32_t index) const noexcept {
    const NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
    return kDeductionOutcomes[static_cast<std::size_t>(c.outcomeRow + c.mines * 9 + c.unknowns)];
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
    for (const std::int32_t index : stale_) {
        NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
        c.listingStale = false;
        MoveToBucket(index, ListingBucket(c.number, c.mines, c.unknowns, c.valid));
    }
    stale_.clear();
}

void CompactBoard::Apply(std::int32_t cell, CellCode from, CellCode to) {
    codes_[static_cast<std::size_t>(cell)] = to;
    const int mineDelta = (to == CellCode::Mine) - (from == CellCode::Mine);
    const int unknownDelta = (to == CellCode::Unknown) - (from == CellCode::Unknown);
    for (std::int32_t k = 1; k <= 8; ++k) {
        const std::int32_t index = numberedIndex_[static_cast<std::size_t>(Neighbour(cell, k))];
        if (index < 0) {
            continue;
        }
        NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
        c.mines = static_cast<std::uint8_t>(c.mines + mineDelta);
        c.unknowns = static_cast<std::uint8_t>(c.unknowns + unknownDelta);
        if (kDeductionOutcomes[static_cast<std::size_t>(c.outcomeRow + c.mines * 9 +
                                                        c.unknowns)] > PassOutcome::Settled) {
            active_.Insert(index);
        } else {
            active_.Erase(index);
        }
        if (!c.listingStale) {
            c.listingStale = true;
            stale_.push_back(index);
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
}

}  // namespace brenlow3::detail
