// The definition itself, counted the slow way: every placement of mines on
// the "?" cells is tried and checked against every numbered cell.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

namespace brenlow3_probability_tests {

// A board as rows of cell texts (rows may differ in length; missing cells
// are blank, as in a board file).
using Texts = std::vector<std::vector<std::string>>;

struct BruteCount {
    std::uint64_t placements = 0;          // counted placements
    std::vector<std::uint64_t> minedAt;    // per "?" cell in reading order: those with a mine there
    std::vector<std::size_t> unknownCells; // row-major indexes of the "?" cells, on a board
                                           // as wide as its widest row and at least 2 columns
    std::int32_t columns = 0;
};

// Tries all 2^q placements (q = the "?" cells, at most 24). With
// `onlyNumbers` (row-major indexes), only those numbered cells are checked.
BruteCount CountByBruteForce(const Texts& board, std::optional<std::int64_t> mineTotal,
                             const std::vector<std::size_t>* onlyNumbers = nullptr);

// The board as a file's bytes: fields joined by ",", lines ended by CR LF.
std::string ToFileBytes(const Texts& board);

// A fresh folder under the system's temporary folder, removed with its
// contents when the object goes.
class ScratchFolder {
public:
    ScratchFolder();
    ~ScratchFolder();
    ScratchFolder(const ScratchFolder&) = delete;
    ScratchFolder& operator=(const ScratchFolder&) = delete;

    // Writes `bytes` to a file of that name in the folder; gives its path.
    std::string Write(const std::string& name, const std::string& bytes) const;
    const std::string& Path() const noexcept { return path_; }

private:
    std::string path_;
};

}  // namespace brenlow3_probability_tests
