/*
 * Writes a board's mine probabilities as one line of JSON, and supplies the string and cell-list
 * helpers that the batch report uses too. Text is gathered in a string and handed to the stream
 * after each row, so memory use follows the longest piece and not the whole board.
 */
#include "probability_json.hpp"

#include <cstdint>

#include "solver/double_chars.hpp"
#include "solver/json_text.hpp"

namespace brenlow3_cli {
namespace {

// Clearing the text after the write is what stops a row from being sent twice.
void Flush(std::ostream& out, std::string& text) {
    out.write(text.data(), static_cast<std::streamsize>(text.size()));
    text.clear();
}

}  // namespace

// Cells (0,2) and (3,1) give [[0,2],[3,1]]; an empty list gives [], so the key still has a valid
// value.
void AppendJsonCells(std::string& out, const std::vector<brenlow3::CellPosition>& cells) {
    out += '[';
    for (std::size_t i = 0; i < cells.size(); ++i) {
        if (i > 0) out += ',';
        out += '[' + std::to_string(cells[i].Row) + ',' + std::to_string(cells[i].Column) + ']';
    }
    out += ']';
}

std::string JsonString(const std::string& text) { return brenlow3::detail::JsonStringOf(text); }

void WriteProbabilityJson(std::ostream& stream, const std::string& file,
                          const brenlow3::MineProbabilities& result) {
    std::string out = "{\"file\":" + JsonString(file);
    out += ",\"consistent\":";
    out += result.Consistent() ? "true" : "false";
    if (!result.Consistent()) {
        out += ",\"conflict\":";
        AppendJsonCells(out, result.Conflict());
        out += ",\"reason\":" + JsonString(result.Reason());
    }
    out += ",\"placements\":\"" + result.Placements().get_str() + '"';
    out += ",\"probabilities\":[";
    brenlow3::detail::ShortestDoubles doubles;
    for (std::int32_t y = 0; y < result.Rows(); ++y) {
        if (y > 0) out += ',';
        out += '[';
        for (std::int32_t x = 0; x < result.Columns(); ++x) {
            if (x > 0) out += ',';
            // Cells without a probability become null and are not skipped, so an index in the
            // array stays the column on the board.
            if (result.Consistent() && result.IsUnknown(y, x)) {
                // The shortest text that reads back as the same double.
                doubles.Append(out, result.Probability(y, x));
            } else {
                out += "null";
            }
        }
        out += ']';
        Flush(stream, out);
    }
    out += "],\"safe\":";
    // The closing bracket of the rows is still in the string here and goes out together with this
    // list.
    AppendJsonCells(out, result.SafeCells());
    Flush(stream, out);
    out += ",\"mines\":";
    AppendJsonCells(out, result.MineCells());
    out += "}\n";
    Flush(stream, out);
}

}  // namespace brenlow3_cli
