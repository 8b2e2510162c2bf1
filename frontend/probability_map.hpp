// The mine probabilities of a board as the view keeps them: the cells that
// share a probability form a class, each class's figures are held once, and
// each cell holds only its class's index. A board of a million cells with a
// mine total has a few tens of thousands of classes whose exact fractions
// run to thousands of digits: those stay with the engine's result and are
// fetched when a person asks for one (ExactFraction). Copies share the data.
#pragma once

#include <QString>
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace interface {

// A cell's chance of holding a mine: the exact fraction as text (empty when
// it is too long to show), its value, and its decimal text.
struct CellProbability {
    QString fraction;  // "3/7", "0", "1"; empty: see ExactFraction
    double value = 0;
    QString decimal;   // as the engine writes it; empty: from `value`
};

class ProbabilityMap {
public:
    // The exact fraction of a cell, when it is not among the classes' texts.
    using ExactSource = std::function<QString(int row, int column)>;

    ProbabilityMap() = default;
    // `classes` indexed by `classOf` (one per cell in reading order, -1 for
    // a cell without a probability; an index out of range counts as -1).
    ProbabilityMap(int rows, int columns, std::vector<CellProbability> classes,
                   std::vector<std::int32_t> classOf, ExactSource exact = {});
    // A class per distinct cell, from a probability per cell in reading order.
    static ProbabilityMap FromCells(int rows, int columns,
                                    const std::vector<std::optional<CellProbability>>& cells);

    bool IsEmpty() const noexcept { return !data_; }
    int Rows() const noexcept { return data_ ? data_->rows : 0; }
    int Columns() const noexcept { return data_ ? data_->columns : 0; }
    std::size_t CellCount() const noexcept { return data_ ? data_->classOf.size() : 0; }

    // The probability of the cell at `index` (reading order); null for none.
    const CellProbability* At(std::size_t index) const noexcept {
        if (!data_ || index >= data_->classOf.size()) return nullptr;
        const std::int32_t c = data_->classOf[index];
        return c < 0 ? nullptr : &data_->classes[std::size_t(c)];
    }
    std::optional<CellProbability> Cell(std::size_t index) const {
        const CellProbability* p = At(index);
        return p ? std::optional<CellProbability>(*p) : std::nullopt;
    }
    const std::vector<CellProbability>& Classes() const;
    // The exact reduced fraction of a cell however long; empty for a cell
    // without a probability or when the engine's result is gone.
    QString ExactFraction(int row, int column) const;

private:
    struct Data {
        int rows = 0;
        int columns = 0;
        std::vector<CellProbability> classes;
        std::vector<std::int32_t> classOf;
        ExactSource exact;
    };
    std::shared_ptr<const Data> data_;
};

}  // namespace interface
