/*
 * Counts mine placements by exhaustive search, and writes boards to files in a temporary folder.
 * The count scans the board once to number the "?" cells and collect the numbers, turns each
 * number into a bit mask with a required mine count, then tests every bit pattern against those
 * masks. Bit i of a pattern, unknownCells[i] and minedAt[i] all mean the same cell, so the scan
 * order must stay row-major throughout.
 */
#include "brute_force.hpp"

#include <algorithm>
#include <filesystem>
#include <fstream>
#include <random>
#include <stdexcept>

#include "solver/number_reading.hpp"

namespace brenlow3_probability_tests {

BruteCount CountByBruteForce(const Texts& board, std::optional<std::int64_t> mineTotal,
                             const std::vector<std::size_t>* onlyNumbers) {
    const auto rows = static_cast<std::int32_t>(board.size());
    std::int32_t columns = 2;
    for (const auto& row : board) columns = std::max(columns, static_cast<std::int32_t>(row.size()));
    auto text = [&](std::int32_t y, std::int32_t x) -> std::string {
        const auto& row = board[static_cast<std::size_t>(y)];
        return x < static_cast<std::int32_t>(row.size()) ? row[static_cast<std::size_t>(x)] : std::string();
    };

    BruteCount count;
    count.columns = columns;
    // Maps a board index back to its bit position. The -1 entries belong to cells that are not
    // "?", and the mask code below looks up "?" cells only, so -1 never reaches the shift.
    std::vector<std::int32_t> unknownAt(static_cast<std::size_t>(rows * columns), -1);
    std::int64_t marked = 0;
    struct Number {
        std::int32_t y, x, value;
    };
    std::vector<Number> numbers;
    for (std::int32_t y = 0; y < rows; ++y) {
        for (std::int32_t x = 0; x < columns; ++x) {
            const std::string t = text(y, x);
            if (t == "?") {
                unknownAt[static_cast<std::size_t>(y * columns + x)] = static_cast<std::int32_t>(count.unknownCells.size());
                count.unknownCells.push_back(static_cast<std::size_t>(y * columns + x));
            } else if (t == "M") {
                ++marked;
            } else if (!t.empty() && t != "N") {
                // Any text other than "?", "M", "N" or a blank is read as a number. The index uses
                // the padded width, so `onlyNumbers` must be computed with the same `columns`.
                const auto index = static_cast<std::size_t>(y * columns + x);
                if (onlyNumbers == nullptr ||
                    std::find(onlyNumbers->begin(), onlyNumbers->end(), index) != onlyNumbers->end()) {
                    numbers.push_back({y, x, brenlow3::detail::LeadingNumber16(t)});
                }
            }
        }
    }
    const std::size_t q = count.unknownCells.size();
    // Thrown before any shift by q: at 24 cells there are 16,777,216 patterns, and the loop bound
    // still fits 32 bits.
    if (q > 24) throw std::invalid_argument("too many unknown cells to try every placement");
    count.minedAt.assign(q, 0);

    // Each number as the unknown cells it sees (a bit mask) and the mines
    // they must hold besides the marked ones it sees.
    struct Check {
        std::uint32_t unknown = 0;
        std::int32_t need = 0;
    };
    std::vector<Check> checks;
    for (const Number& n : numbers) {
        Check check;
        check.need = n.value;
        for (std::int32_t y = n.y - 1; y <= n.y + 1; ++y) {
            for (std::int32_t x = n.x - 1; x <= n.x + 1; ++x) {
                if (y < 0 || y >= rows || x < 0 || x >= columns || (y == n.y && x == n.x)) continue;
                const std::string t = text(y, x);
                if (t == "M") {
                    // May drop below zero: a 1 beside two "M" cells needs -1, which no bit count
                    // equals, so no placement is counted.
                    --check.need;
                } else if (t == "?") {
                    check.unknown |= std::uint32_t{1} << unknownAt[static_cast<std::size_t>(y * columns + x)];
                }
            }
        }
        checks.push_back(check);
    }
    // With no "?" cells this runs once, for the empty placement, so a fully known board counts 1
    // or 0.
    for (std::uint32_t placement = 0; placement < (std::uint32_t{1} << q); ++placement) {
        if (mineTotal && marked + __builtin_popcount(placement) != *mineTotal) continue;
        bool ok = true;
        for (const Check& check : checks) {
            // For mask 0110 and need 1, placement 0101 leaves 0100 and passes, while 0111 leaves
            // 0110 and fails.
            if (__builtin_popcount(placement & check.unknown) != check.need) {
                ok = false;
                break;
            }
        }
        if (!ok) continue;
        ++count.placements;
        for (std::size_t i = 0; i < q; ++i) count.minedAt[i] += (placement >> i) & 1U;
    }
    return count;
}

std::string ToFileBytes(const Texts& board) {
    std::string bytes;
    for (const auto& row : board) {
        for (std::size_t x = 0; x < row.size(); ++x) {
            if (x > 0) bytes += ',';
            bytes += row[x];
        }
        bytes += "\r\n";
    }
    return bytes;
}

ScratchFolder::ScratchFolder() {
    std::random_device entropy;
    const auto base = std::filesystem::temp_directory_path();
    for (;;) {
        const auto candidate = base / ("brenlow3-probability-" + std::to_string(entropy()) + std::to_string(entropy()));
        // Gives false when the folder already exists, and another name is drawn; other failures
        // throw, so the loop does not spin on them.
        if (std::filesystem::create_directory(candidate)) {
            path_ = candidate.string();
            return;
        }
    }
}

ScratchFolder::~ScratchFolder() {
    // Takes the error of a failed removal, which would otherwise be thrown out of the destructor.
    std::error_code ec;
    std::filesystem::remove_all(path_, ec);
}

std::string ScratchFolder::Write(const std::string& name, const std::string& bytes) const {
    const std::string path = (std::filesystem::path(path_) / name).string();
    // Binary mode keeps the CR LF pairs as given on platforms that translate line ends.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    out << bytes;
    // Closing flushes the buffer, so a failure that only shows then is still seen by the check
    // below.
    out.close();
    if (!out) throw std::runtime_error("cannot write " + path);
    return path;
}

}  // namespace brenlow3_probability_tests
