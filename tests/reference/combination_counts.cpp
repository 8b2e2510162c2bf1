// Combination counts and key points. A numbered cell's count is the number of
// ways to place the mines it still lacks among its unknown neighbours; the
// key points are the cells whose count is the largest of the board (above 0),
// listed in row-major order as "Y:X" entries joined by "::".
#include <charconv>

#include "brenlow3/errors.hpp"
#include "reference_solver.hpp"
#include "solver/cell_texts.hpp"
#include "solver/number_reading.hpp"
#include "solver/public_domain.hpp"

namespace brenlow3 {

using detail::ContradictionMessage;

namespace {

// Shortest text that reads back as the same double ("1", "28", "70").
std::string ShortestText(double value) {
    char buffer[64];
    const auto result = std::to_chars(buffer, buffer + sizeof buffer, value);
    return std::string(buffer, result.ptr);
}

}  // namespace

void ReferenceSolver::CalcCellCombos(Board& workBoard, Board& probBoard, std::int32_t Y,
                            std::int32_t X) const {
    const std::string t = workBoard.Value(Y, X);
    if (!detail::IsNumberedText(t)) {
        return;
    }
    std::int16_t n = 0;
    try {
        n = detail::LeadingNumber16(t);
    } catch (Error& error) {
        error.SetCell(Y + 1, X + 1);
        throw;
    }
    NeighbourArray labels;
    const Census c = SurveyNeighbours(workBoard, Y, X, labels);
    const int m = c.MineCount;
    const int q = c.QCount;
    const int v = c.ValidCount;
    std::string_view reason;
    if (m > n) {
        reason = detail::kSurroundedReason;
    } else if (n > v) {
        reason = detail::kBoardPositionReason;
    } else if (m + q < n) {
        reason = detail::kOtherCalcsReason;
    } else if (m + q > n) {
        probBoard.Value(Y, X,
                        ShortestText(PublicDomain::Combin(static_cast<std::int16_t>(q),
                                                          static_cast<std::int16_t>(n - m))));
        return;
    } else {
        probBoard.Value(Y, X, "0");
        return;
    }
    probBoard.Value(Y, X, "0");
    workBoard.WriteMessage(ContradictionMessage(Y, X, reason));
}

std::string ReferenceSolver::FindKeyPoints(Board& workBoard, Board& probBoard) const {
    std::string keyList;
    std::int32_t best = 0;
    const std::int32_t rows = workBoard.SizeOfY();
    for (std::int32_t Y = 0; Y <= rows; ++Y) {
        const std::int32_t columns = workBoard.SizeOfX();
        for (std::int32_t X = 0; X <= columns; ++X) {
            CalcCellCombos(workBoard, probBoard, Y, X);
            const double c = detail::LeadingNumberValue(probBoard.Value(Y, X));
            if (c > static_cast<double>(best)) {
                best = static_cast<std::int32_t>(c);
                keyList = std::to_string(Y) + ":" + std::to_string(X);
            } else if (c == static_cast<double>(best) && best > 0) {
                keyList += "::";
                keyList += std::to_string(Y);
                keyList += ':';
                keyList += std::to_string(X);
            }
        }
    }
    return keyList;
}

}  // namespace brenlow3
