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

void CompactBoard::Reset(std::int32_t rows, std::int32_t columns, std::string text) {
    rows_ = rows;
    columns_ = columns;
    text_ = std::move(text);
    const std::size_t cells = static_cast<std::size_t>(rows) * static_cast<std::size_t>(columns);
    codes_.assign(cells, CellCode::Blank);
    numberedIndex_.assign(cells, -1);
    numbered_.clear();
    for (auto& bucket : buckets_) {
        bucket.clear();
    }
    messages_.clear();
    changes_.clear();
}

void CompactBoard::AddNumbered(const NumberedCell& numbered) {
    numberedIndex_[static_cast<std::size_t>(numbered.cell)] =
        static_cast<std::int32_t>(numbered_.size());
    codes_[static_cast<std::size_t>(numbered.cell)] = CellCode::Numbered;
    numbered_.push_back(numbered);
}

std::int32_t CompactBoard::Neighbour(std::int32_t cell, std::int32_t direction) const noexcept {
    const std::int32_t y = cell / columns_;
    const std::int32_t x = cell % columns_;
    static constexpr std::array<std::int32_t, 9> kDy{0, -1, -1, -1, 0, 1, 1, 1, 0};
    static constexpr std::array<std::int32_t, 9> kDx{0, -1, 0, 1, 1, 1, 0, -1, -1};
    if (direction < 1 || direction > 8) {
        return -1;
    }
    const std::int32_t ny = y + kDy[static_cast<std::size_t>(direction)];
    const std::int32_t nx = x + kDx[static_cast<std::size_t>(direction)];
    if (ny < 0 || ny >= rows_ || nx < 0 || nx >= columns_) {
        return -1;
    }
    return ny * columns_ + nx;
}

void CompactBoard::Prepare() {
    active_.Reset(NumberedCount());
    for (std::int32_t i = 0; i < NumberedCount(); ++i) {
        NumberedCell& n = numbered_[static_cast<std::size_t>(i)];
        n.valid = 0;
        n.mines = 0;
        n.unknowns = 0;
        n.bucket = kNoCount;
        n.bucketPosition = -1;
        for (std::int32_t k = 1; k <= 8; ++k) {
            const std::int32_t neighbour = Neighbour(n.cell, k);
            if (neighbour < 0) {
                continue;
            }
            ++n.valid;
            const CellCode code = Code(neighbour);
            if (code == CellCode::Mine) {
                ++n.mines;
            } else if (code == CellCode::Unknown) {
                ++n.unknowns;
            }
        }
        Refresh(i);
    }
}

PassOutcome CompactBoard::Outcome(std::int32_t index) const noexcept {
    const NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
    return DeductionOutcome(c.number, c.mines, c.unknowns, c.valid);
}

std::string_view CompactBoard::CountText(std::int32_t index) const noexcept {
    const std::uint8_t bucket = numbered_[static_cast<std::size_t>(index)].bucket;
    return bucket == kContradicted ? std::string_view("0") : CountDigits(bucket);
}

void CompactBoard::MoveToBucket(std::int32_t index, std::uint8_t bucket) {
    NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
    if (c.bucket == bucket && (bucket == kNoCount || c.bucketPosition >= 0)) {
        return;
    }
    if (c.bucket != kNoCount && c.bucketPosition >= 0) {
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

void CompactBoard::Refresh(std::int32_t index) {
    const NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
    switch (DeductionOutcome(c.number, c.mines, c.unknowns, c.valid)) {
    case PassOutcome::Undecided:
    case PassOutcome::Settled:
        active_.Erase(index);
        break;
    default:
        active_.Insert(index);
        break;
    }
    MoveToBucket(index, ListingBucket(c.number, c.mines, c.unknowns, c.valid));
}

void CompactBoard::Apply(std::int32_t cell, CellCode from, CellCode to) {
    codes_[static_cast<std::size_t>(cell)] = to;
    const int mineDelta = (to == CellCode::Mine) - (from == CellCode::Mine);
    const int unknownDelta = (to == CellCode::Unknown) - (from == CellCode::Unknown);
    for (std::int32_t k = 1; k <= 8; ++k) {
        const std::int32_t neighbour = Neighbour(cell, k);
        if (neighbour < 0 || codes_[static_cast<std::size_t>(neighbour)] != CellCode::Numbered) {
            continue;
        }
        const std::int32_t index = numberedIndex_[static_cast<std::size_t>(neighbour)];
        NumberedCell& c = numbered_[static_cast<std::size_t>(index)];
        c.mines = static_cast<std::uint8_t>(c.mines + mineDelta);
        c.unknowns = static_cast<std::uint8_t>(c.unknowns + unknownDelta);
        Refresh(index);
    }
}

void CompactBoard::Change(std::int32_t cell, CellCode code) {
    const CellCode old = codes_[static_cast<std::size_t>(cell)];
    if (old == code) {
        return;
    }
    changes_.push_back(Change_{cell, old});
    Apply(cell, old, code);
}

void CompactBoard::Undo(Mark mark) {
    while (changes_.size() > mark.changes) {
        const Change_ change = changes_.back();
        changes_.pop_back();
        Apply(change.cell, codes_[static_cast<std::size_t>(change.cell)], change.old);
    }
    messages_.resize(mark.messages);
}

}  // namespace brenlow3::detail
