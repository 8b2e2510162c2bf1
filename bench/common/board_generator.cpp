#include "board_generator.hpp"

#include <algorithm>
#include <fstream>
#include <random>
#include <stdexcept>
#include <vector>

namespace brenlow3::bench {

namespace {

// A mine layout with the cells a player has opened.
class Game {
public:
    explicit Game(const GameParameters& p)
        : rows_(p.rows), columns_(p.columns), mine_(Cells(), 0), open_(Cells(), 0),
          random_(p.seed) {
        // The start and its neighbours stay free of mines, as a first click is.
        const std::int32_t startY = rows_ / 2;
        const std::int32_t startX = columns_ / 2;
        std::bernoulli_distribution mine(p.density);
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                const bool nearStart = std::abs(y - startY) <= 1 && std::abs(x - startX) <= 1;
                mine_[Index(y, x)] = !nearStart && mine(random_);
            }
        }
        for (std::int32_t c = 0; c < Cells(); ++c) {
            safe_ += !mine_[static_cast<std::size_t>(c)];
        }
        const auto wanted = static_cast<std::int64_t>(p.openShare * static_cast<double>(safe_));
        std::vector<std::int32_t> order;
        for (std::int32_t c = 0; c < Cells(); ++c) {
            if (!mine_[static_cast<std::size_t>(c)]) {
                order.push_back(c);
            }
        }
        std::shuffle(order.begin(), order.end(), random_);
        if (!p.floodFill) {
            // The first safe cells of the shuffled order, each alone.
            for (std::int64_t i = 0; i < wanted; ++i) {
                open_[static_cast<std::size_t>(order[static_cast<std::size_t>(i)])] = 1;
            }
            opened_ = wanted;
            return;
        }
        Open(startY, startX);
        // Further clicks beside the open area, in the shuffled order of the
        // safe cells, round after round, until the share is reached.
        bool opening = true;
        while (opened_ < wanted && opening) {
            opening = false;
            for (const std::int32_t c : order) {
                if (opened_ >= wanted) {
                    break;
                }
                if (!open_[static_cast<std::size_t>(c)] && BesideOpen(c) &&
                    random_() % 8 == 0) {
                    Open(c / columns_, c % columns_);
                    opening = true;
                }
            }
        }
    }

    std::int32_t Cells() const { return rows_ * columns_; }
    std::size_t Index(std::int32_t y, std::int32_t x) const {
        return static_cast<std::size_t>(y) * static_cast<std::size_t>(columns_) +
               static_cast<std::size_t>(x);
    }
    bool IsOpen(std::int32_t c) const { return open_[static_cast<std::size_t>(c)]; }
    bool IsMine(std::int32_t c) const { return mine_[static_cast<std::size_t>(c)]; }

    int Around(std::int32_t y, std::int32_t x) const {
        int n = 0;
        ForNeighbours(y, x, [&](std::int32_t ny, std::int32_t nx) { n += mine_[Index(ny, nx)]; });
        return n;
    }

    template <typename F>
    void ForNeighbours(std::int32_t y, std::int32_t x, F&& f) const {
        for (std::int32_t dy = -1; dy <= 1; ++dy) {
            for (std::int32_t dx = -1; dx <= 1; ++dx) {
                const std::int32_t ny = y + dy;
                const std::int32_t nx = x + dx;
                if ((dy != 0 || dx != 0) && ny >= 0 && ny < rows_ && nx >= 0 && nx < columns_) {
                    f(ny, nx);
                }
            }
        }
    }

    // Opens a safe cell; blank cells open their neighbours too.
    void Open(std::int32_t y, std::int32_t x) {
        std::vector<std::pair<std::int32_t, std::int32_t>> stack{{y, x}};
        while (!stack.empty()) {
            const auto [cy, cx] = stack.back();
            stack.pop_back();
            const std::size_t c = Index(cy, cx);
            if (open_[c] || mine_[c]) {
                continue;
            }
            open_[c] = 1;
            ++opened_;
            if (Around(cy, cx) == 0) {
                ForNeighbours(cy, cx, [&](std::int32_t ny, std::int32_t nx) {
                    stack.emplace_back(ny, nx);
                });
            }
        }
    }

    bool BesideOpen(std::int32_t c) const {
        bool beside = false;
        ForNeighbours(c / columns_, c % columns_,
                      [&](std::int32_t ny, std::int32_t nx) { beside |= open_[Index(ny, nx)] != 0; });
        return beside;
    }

    // The unknown cells that single numbered cells cannot settle, after
    // settling all they can (mines and safe cells found are left unknown on
    // the board: the solver has to find them itself).
    std::vector<std::int32_t> Undeduced() const {
        std::vector<std::uint8_t> state(static_cast<std::size_t>(Cells()), 0);  // 0 unknown, 1 safe, 2 mine
        for (std::int32_t c = 0; c < Cells(); ++c) {
            if (open_[static_cast<std::size_t>(c)]) {
                state[static_cast<std::size_t>(c)] = 1;
            }
        }
        // Work list of opened cells to look at again.
        std::vector<std::int32_t> work;
        std::vector<std::uint8_t> queued(static_cast<std::size_t>(Cells()), 0);
        for (std::int32_t c = 0; c < Cells(); ++c) {
            if (open_[static_cast<std::size_t>(c)]) {
                work.push_back(c);
                queued[static_cast<std::size_t>(c)] = 1;
            }
        }
        while (!work.empty()) {
            const std::int32_t c = work.back();
            work.pop_back();
            queued[static_cast<std::size_t>(c)] = 0;
            const std::int32_t y = c / columns_;
            const std::int32_t x = c % columns_;
            int mines = 0;
            int unknowns = 0;
            ForNeighbours(y, x, [&](std::int32_t ny, std::int32_t nx) {
                mines += state[Index(ny, nx)] == 2;
                unknowns += state[Index(ny, nx)] == 0;
            });
            const int n = Around(y, x);
            if (unknowns == 0 || (mines != n && mines + unknowns != n)) {
                continue;
            }
            const std::uint8_t to = mines == n ? 1 : 2;
            ForNeighbours(y, x, [&](std::int32_t ny, std::int32_t nx) {
                if (state[Index(ny, nx)] != 0) {
                    return;
                }
                state[Index(ny, nx)] = to;
                // The opened cells around the settled one may settle now.
                ForNeighbours(ny, nx, [&](std::int32_t my, std::int32_t mx) {
                    const std::size_t m = Index(my, mx);
                    if (open_[m] && !queued[m]) {
                        queued[m] = 1;
                        work.push_back(static_cast<std::int32_t>(m));
                    }
                });
            });
        }
        std::vector<std::int32_t> left;
        for (std::int32_t c = 0; c < Cells(); ++c) {
            if (state[static_cast<std::size_t>(c)] == 0) {
                left.push_back(c);
            }
        }
        return left;
    }

    std::string Text() const {
        std::string text;
        text.reserve(static_cast<std::size_t>(Cells()) * 2 + static_cast<std::size_t>(rows_) * 2);
        for (std::int32_t y = 0; y < rows_; ++y) {
            for (std::int32_t x = 0; x < columns_; ++x) {
                if (x > 0) {
                    text += ',';
                }
                if (open_[Index(y, x)]) {
                    const int n = Around(y, x);
                    if (n > 0) {
                        text += static_cast<char>('0' + n);
                    }
                } else {
                    text += '?';
                }
            }
            text += "\r\n";
        }
        return text;
    }

    std::mt19937_64& Random() { return random_; }

private:
    std::int32_t rows_;
    std::int32_t columns_;
    std::vector<std::uint8_t> mine_;
    std::vector<std::uint8_t> open_;
    std::int64_t safe_ = 0;
    std::int64_t opened_ = 0;
    std::mt19937_64 random_;
};

}  // namespace

std::string GameState(const GameParameters& parameters) { return Game(parameters).Text(); }

std::string DeductionSolvable(const GameParameters& parameters) {
    Game game(parameters);
    // Open safe cells that deduction leaves, a share at a time, until none is left.
    while (true) {
        std::vector<std::int32_t> left = game.Undeduced();
        std::vector<std::int32_t> safe;
        for (const std::int32_t c : left) {
            if (!game.IsMine(c)) {
                safe.push_back(c);
            }
        }
        if (safe.empty()) {
            // Mines that no number reaches cannot be deduced: open around them.
            bool opened = false;
            for (const std::int32_t c : left) {
                game.ForNeighbours(c / parameters.columns, c % parameters.columns,
                                   [&](std::int32_t ny, std::int32_t nx) {
                                       const auto n = static_cast<std::int32_t>(game.Index(ny, nx));
                                       if (!game.IsMine(n) && !game.IsOpen(n)) {
                                           game.Open(ny, nx);
                                           opened = true;
                                       }
                                   });
            }
            if (!opened) {
                break;
            }
            continue;
        }
        std::shuffle(safe.begin(), safe.end(), game.Random());
        const std::size_t opens = std::max<std::size_t>(1, safe.size() / 4);
        for (std::size_t i = 0; i < opens; ++i) {
            game.Open(safe[i] / parameters.columns, safe[i] % parameters.columns);
        }
    }
    return game.Text();
}

std::string GuessChain(std::int32_t gadgets, std::int32_t perRow) {
    // One gadget, with its separating row and column:
    //   b 1 a 1 c N      a..e unknown. The key point is the middle 1 of the
    //   N N 1 N 1 N      second row (3 placements: a, d or e); only e
    //   N e N d N N      survives deduction, which then settles the gadget.
    //   N N N N N N
    static const char* kRows[4][6] = {{"?", "1", "?", "1", "?", "N"},
                                      {"N", "N", "1", "N", "1", "N"},
                                      {"N", "?", "N", "?", "N", "N"},
                                      {"N", "N", "N", "N", "N", "N"}};
    const std::int32_t bands = (gadgets + perRow - 1) / perRow;
    std::string text;
    for (std::int32_t band = 0; band < bands; ++band) {
        const std::int32_t here = std::min(perRow, gadgets - band * perRow);
        for (const auto& row : kRows) {
            for (std::int32_t g = 0; g < perRow; ++g) {
                for (std::int32_t x = 0; x < 6; ++x) {
                    if (g > 0 || x > 0) {
                        text += ',';
                    }
                    text += g < here ? row[x] : "N";
                }
            }
            text += "\r\n";
        }
    }
    return text;
}

void WriteFile(const std::string& path, const std::string& text) {
    std::ofstream out(path, std::ios::binary);
    out << text;
    if (!out) {
        throw std::runtime_error("cannot write " + path);
    }
}

}  // namespace brenlow3::bench
