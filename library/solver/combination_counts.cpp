// Listing the key points: the numbered cells whose combination count is the
// largest of the board (above 0), in reading order. Every contradicted
// numbered cell adds its message, in reading order, at every listing. The
// counts are kept per cell as the board changes, so a listing only sorts the
// cells of the largest count and of the contradicted ones.
#include <algorithm>

#include "board/board_file_io.hpp"
#include "solver/combination_rules.hpp"
#include "solver/solve_run.hpp"

namespace brenlow3::detail {

std::vector<std::int32_t> SolveRun::FindKeyPoints() {
    std::vector<std::int32_t> contradicted = board_.Bucket(kContradicted);
    std::sort(contradicted.begin(), contradicted.end());
    for (const std::int32_t index : contradicted) {
        const NumberedCell& n = board_.Numbered(index);
        board_.WriteMessage(ContradictionMessage(n.cell / board_.Columns(),
                                                 n.cell % board_.Columns(),
                                                 ListingReason(n.number, n.mines, n.unknowns, n.valid)));
    }
    for (std::uint8_t count = 70; count >= 1; --count) {
        const std::vector<std::int32_t>& members = board_.Bucket(count);
        if (!members.empty()) {
            std::vector<std::int32_t> keyPoints = members;
            std::sort(keyPoints.begin(), keyPoints.end());
            return keyPoints;
        }
    }
    return {};
}

void SolveRun::SaveProbBoard(const std::string& path) const {
    // Every numbered cell holds its count; every other cell counts 0.
    BoardFileWriter file(path);
    std::string line;
    for (std::int32_t y = 0; y < board_.Rows(); ++y) {
        line.clear();
        for (std::int32_t x = 0; x < board_.Columns(); ++x) {
            const std::int32_t index = board_.NumberedAt(y * board_.Columns() + x);
            line += index >= 0 ? board_.CountText(index) : std::string_view("0");
            line += ',';
        }
        line.pop_back();
        file.WriteLine(line);
    }
    file.Commit();
}

}  // namespace brenlow3::detail
