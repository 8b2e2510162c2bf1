#include "cell_model.hpp"

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3::probability {

CellModel ReadCellModel(const Board& board) {
    CellModel model;
    model.rows = board.SizeOfY() + 1;
    model.columns = board.SizeOfX() + 1;
    const std::size_t cells = static_cast<std::size_t>(model.rows) * static_cast<std::size_t>(model.columns);
    model.kinds.assign(cells, CellKind::Free);
    model.numbers.assign(cells, 0);
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            const std::string& text = board.Value(y, x);
            const std::size_t i = model.Index(y, x);
            if (text == "M") {
                model.kinds[i] = CellKind::Mine;
            } else if (text == "?") {
                model.kinds[i] = CellKind::Unknown;
            } else if (text.empty() || text == "N") {
                model.kinds[i] = CellKind::Free;
            } else {
                model.kinds[i] = CellKind::Numbered;
                try {
                    model.numbers[i] = detail::LeadingNumber16(text);
                } catch (Error& error) {
                    error.SetCell(y + 1, x + 1);
                    throw;
                }
            }
        }
    }
    return model;
}

}  // namespace brenlow3::probability
