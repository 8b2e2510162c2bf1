/*
 * Builds the shared, unchanging data behind a probability map and answers from it. Both ways of
 * building end in the constructor, which cleans the class indices; FromCells first groups equal
 * cells into classes.
 */
#include "probability_map.hpp"

#include <QHash>

namespace interface {

ProbabilityMap::ProbabilityMap(int rows, int columns, std::vector<CellProbability> classes,
                               std::vector<std::int32_t> classOf, ExactSource exact) {
    auto data = std::make_shared<Data>();
    data->rows = rows;
    data->columns = columns;
    const auto count = std::int32_t(classes.size());
    for (std::int32_t& c : classOf) {
        // At indexes the classes after testing only for a negative index, so the upper bound must
        // be settled here: with 3 classes, index 3 becomes -1.
        if (c >= count) c = -1;
        if (c < 0) c = -1;
    }
    data->classes = std::move(classes);
    data->classOf = std::move(classOf);
    data->exact = std::move(exact);
    data_ = std::move(data);
}

ProbabilityMap ProbabilityMap::FromCells(int rows, int columns,
                                         const std::vector<std::optional<CellProbability>>& cells) {
    std::vector<CellProbability> classes;
    std::vector<std::int32_t> classOf(cells.size(), -1);
    QHash<QString, std::int32_t> known;  // by fraction and value
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (!cells[i]) continue;
        // 17 significant digits tell any two different doubles apart. The decimal text is not in
        // the key, so a class keeps that of its first cell.
        const QString key = cells[i]->fraction + QLatin1Char('|') + QString::number(cells[i]->value, 'g', 17);
        auto at = known.constFind(key);
        if (at == known.cend()) {
            at = known.insert(key, std::int32_t(classes.size()));
            classes.push_back(*cells[i]);
        }
        classOf[i] = *at;
    }
    return ProbabilityMap(rows, columns, std::move(classes), std::move(classOf));
}

const std::vector<CellProbability>& ProbabilityMap::Classes() const {
    static const std::vector<CellProbability> none;
    return data_ ? data_->classes : none;
}

QString ProbabilityMap::ExactFraction(int row, int column) const {
    // The column needs its own check: in a map 10 columns wide, row 0, column 10 would otherwise
    // read row 1, column 0.
    if (!data_ || row < 0 || column < 0 || row >= data_->rows || column >= data_->columns) return {};
    const CellProbability* p = At(std::size_t(row) * std::size_t(data_->columns) + std::size_t(column));
    if (!p) return {};
    if (!p->fraction.isEmpty()) return p->fraction;
    return data_->exact ? data_->exact(row, column) : QString();
}

}  // namespace interface
