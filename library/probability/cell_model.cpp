/*
 * Turns a board's cell texts into flat arrays of kinds and numbers. Both readers size the model
 * first, then pass each text to Take, which classifies it. A text that is none of the fixed marks
 * is read as a number, and an error there ends the whole reading with no model returned.
 */
#include "cell_model.hpp"

#include "brenlow3/board.hpp"
#include "brenlow3/board_file.hpp"
#include "brenlow3/errors.hpp"
#include "solver/number_reading.hpp"

namespace brenlow3::probability {

namespace {

CellModel Sized(std::int32_t rows, std::int32_t columns) {
    CellModel model;
    model.rows = rows;
    model.columns = columns;
    const std::size_t cells = static_cast<std::size_t>(model.rows) * static_cast<std::size_t>(model.columns);
    model.kinds.assign(cells, CellKind::Free);
    model.numbers.assign(cells, 0);
    return model;
}

// Takes the cell at (y, x) with `text` into the model.
void Take(CellModel& model, std::int32_t y, std::int32_t x, std::string_view text) {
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
            // Error cells count from 1, so the text at (0, 0) is reported as (1, 1); the bare
            // throw passes on the same exception with its own type.
            error.SetCell(y + 1, x + 1);
            throw;
        }
    }
}

}  // namespace

CellModel ReadCellModel(const Board& board) {
    // SizeOfY and SizeOfX serve as the highest indices, so a SizeOfY of 8 gives 9 rows, 0 to 8.
    CellModel model = Sized(board.SizeOfY() + 1, board.SizeOfX() + 1);
    for (std::int32_t y = 0; y < model.rows; ++y) {
        for (std::int32_t x = 0; x < model.columns; ++x) {
            Take(model, y, x, board.Value(y, x));
        }
    }
    return model;
}

CellModel ReadCellModel(const BoardTexts& board) {
    CellModel model = Sized(board.Rows(), board.Columns());
    // The cells beyond a line's last field are blank: free, as the model
    // starts them.
    for (std::int32_t y = 0; y < model.rows; ++y) {
        board.ForEachField(y, [&](std::int32_t x, std::string_view text) { Take(model, y, x, text); });
    }
    return model;
}

}  // namespace brenlow3::probability
