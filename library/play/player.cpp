// The player: proven safe cells first, then the safest cell most likely to
// make progress (cells whose number would tell nothing waiting, the best
// guesses looked at two guesses ahead), forced 50/50s as soon as they show,
// and an exact search of the game tree near the end.
#include <algorithm>
#include <array>
#include <cmath>
#include <cstdint>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "brenlow3/play.hpp"
#include "end_game_search.hpp"
#include "end_game_view.hpp"
#include "enclosed_fifty_fifty.hpp"
#include "fifty_fifty.hpp"
#include "lookahead.hpp"
#include "lookahead_candidates.hpp"
#include "frontier_probabilities.hpp"
#include "position_knowledge.hpp"
#include "progress_chance.hpp"

namespace brenlow3 {
namespace {

using play::Certainty;
using play::FrontierProbabilities;
using play::Knowledge;
using play::PositionKnowledge;

// 2 for a corner, 1 for an edge, 0 inside.
int Border(std::int32_t cell, const PositionKnowledge& knowledge) {
    // Cells are numbered row by row from zero: on a board of 9 by 9, cell 17 is row 1, column 8,
    // which touches the right edge alone and gives 1. A board of one row counts its row edge once,
    // not twice.
    const std::int32_t row = cell / knowledge.Columns();
    const std::int32_t column = cell % knowledge.Columns();
    const int rowEdge = row == 0 || row == knowledge.Rows() - 1;
    const int columnEdge = column == 0 || column == knowledge.Columns() - 1;
    return rowEdge + columnEdge;
}

CellPosition PositionOf(std::int32_t cell, const PositionKnowledge& knowledge) {
    return {cell / knowledge.Columns(), cell % knowledge.Columns()};
}

}  // namespace

// The match is exact, case included, and any other name gives nullopt rather than a default
// player.
std::optional<PlayerOptions> PlayerNamed(std::string_view name) {
    if (name == "strongest") return PlayerOptions{};
    if (name == "fast") {
        // Starts from the defaults, so a changed default reaches this player too unless it is set
        // here. DeepCells of 0 turns off the three-guess look in Choose, which needs at least two
        // cells.
        PlayerOptions fast;
        fast.Name = "fast";
        fast.SkipDeadCells = false;
        fast.EndGamePlacements = 256;
        fast.DeepCells = 0;
        fast.LookaheadSafestCells = 0;
        return fast;
    }
    return std::nullopt;
}

// What one player keeps between moves. Only knowledge and lastCell carry the game forward; the
// probabilities are computed again for each move that needs them, and openable and candidates are
// members so that their storage is reused.
struct Player::State {
    explicit State(const PlayerOptions& chosen) : options(chosen) {
        endGameLimits.MaxUnknownCells = options.EndGameCells;
        endGameLimits.MaxPlacements = options.EndGamePlacements;
    }

    Move Next(const GameView& view);
    Move Choose();
    // Marks what the probabilities prove; true when a safe cell was found.
    bool MarkCertainties();
    // Every move goes out through here, because lastCell tells the next Update where to start
    // reading. A move built elsewhere would leave the flood of its opening unread.
    Move Take(std::int32_t cell, MoveKind kind, double probability) {
        lastCell = cell;
        return {PositionOf(cell, knowledge), kind, kind == MoveKind::Safe ? 0.0 : probability};
    }

    // The other cell of a two-cell component, or -1.
    std::int32_t PairedCell(std::int32_t cell) const;
    // Whether a guess at the cell is at a forced 50/50.
    bool AtFiftyFifty(std::int32_t cell) {
        // Reads the probabilities, so Compute must have succeeded for this position. PairedCell
        // may give -1 here, which IsForcedFiftyFifty has to accept.
        return play::IsForcedFiftyFifty(cell, PairedCell(cell), knowledge, probabilities) ||
               (options.EnclosedFiftyFifty && enclosed.Contains(cell, knowledge, probabilities));
    }

    // The score changes its meaning on the way through Choose: first the chance of surviving with
    // progress, then the result of SurvivesTwo, then that of SurvivesThree. Scores compare only
    // within one stage.
    struct Candidate {
        std::int32_t cell;
        double probability;
        double score;
        int border;
        std::array<double, 9> numbers;  // the chances of its numbers, when progress counts
        std::uint32_t proving;
    };
    // Boards up to this many cells look ahead (a look costs a solve of the
    // whole position).
    static constexpr std::int32_t kLookaheadCells = 20000;

    struct Openable {
        std::int32_t cell;
        double probability;
    };

    PlayerOptions options;
    std::vector<Openable> openable;
    std::vector<Candidate> candidates;
    std::vector<Candidate> scratch;
    play::Lookahead lookahead;
    play::EndGameLimits endGameLimits;
    play::EndGameView endGameView;
    PositionKnowledge knowledge;
    FrontierProbabilities probabilities;
    play::ProgressChance progress;
    play::EnclosedFiftyFifty enclosed;
    // -1 until a move was made, which makes Update read the whole view.
    std::int32_t lastCell = -1;
};

// Runs from cheap to costly and returns at the first step that yields a move: single-cell rules,
// probabilities, forced 50/50s, end-game search, then the ranking in Choose. The order matters, as
// the later steps read what the earlier ones left in knowledge and probabilities.
Move Player::State::Next(const GameView& view) {
    knowledge.Update(view, lastCell);
    knowledge.ApplySingleCellRules();
    if (const std::int32_t cell = knowledge.TakeSafeCell(view); cell >= 0) return Take(cell, MoveKind::Safe, 0.0);
    if (knowledge.UnknownCount() == 0) throw std::logic_error("the player has no unknown cell left to open");

    // On failure the probabilities must not be read, so this branch returns before anything below
    // does. An unknown cell exists, since the count was just checked, and 0.5 is a fixed figure,
    // not a computed chance.
    if (!probabilities.Compute(knowledge)) {
        // No placement fits what the view shows: open any unknown cell.
        for (std::int32_t cell = 0; cell < knowledge.CellCount(); ++cell)
            if (knowledge.State(cell) == Knowledge::Unknown) return Take(cell, MoveKind::Guess, 0.5);
    }
    // False also when only mines were proven. Those stay marked in knowledge, and Choose passes
    // over their groups by the same certainty.
    if (options.ProbabilityDeduction && MarkCertainties()) {
        // The new marks may let the numbers around them prove more. Safe cells beyond the one
        // taken stay listed and serve the next moves without another Compute.
        knowledge.ApplySingleCellRules();
        if (const std::int32_t cell = knowledge.TakeSafeCell(view); cell >= 0) return Take(cell, MoveKind::Safe, 0.0);
    }
    if (options.EarlyFiftyFifty) {
        if (const auto pair = play::FindForcedFiftyFifty(knowledge, probabilities))
            return Take(pair->first, MoveKind::FiftyFifty, probabilities.Probability(pair->first));
    }
    if (options.EnclosedFiftyFifty) {
        if (const auto cell = enclosed.Find(knowledge, probabilities))
            return Take(*cell, MoveKind::FiftyFifty, probabilities.Probability(*cell));
    }
    // The limit is tested twice: on the player's own count, which spares the reduction on a large
    // position, and on the count of the reduced view, which is the one searched. Without a choice
    // the move falls through to Choose.
    if (options.EndGameSearch && knowledge.UnknownCount() <= endGameLimits.MaxUnknownCells) {
        std::int32_t unknown = 0;
        const GameView reduced = endGameView.Reduce(view, knowledge, unknown);
        const auto choice = unknown <= endGameLimits.MaxUnknownCells ? play::SearchEndGame(reduced, endGameLimits)
                                                                     : std::nullopt;
        if (choice) {
            // Turned back into an index with the full board's column count, so the reduced view
            // has to keep the board's coordinates.
            const std::int32_t cell = choice->Cell.Row * knowledge.Columns() + choice->Cell.Column;
            const bool pair = choice->FiftyFifty || AtFiftyFifty(cell);
            return Take(cell, pair ? MoveKind::FiftyFifty : MoveKind::Guess, probabilities.Probability(cell));
        }
    }
    return Choose();
}

// Copies what is certain from the probabilities into knowledge. The cells of a group lie in one
// run of Cells(): CellBegin 4 and Size 3 mean entries 4, 5 and 6. Marking does not alter the
// probabilities, so the groups can be walked meanwhile.
bool Player::State::MarkCertainties() {
    bool safe = false;
    for (const play::FrontierGroup& group : probabilities.Groups()) {
        if (group.Certain == Certainty::None) continue;
        for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i) {
            const std::int32_t cell = probabilities.Cells()[static_cast<std::size_t>(i)];
            if (group.Certain == Certainty::Safe) {
                knowledge.MarkSafe(cell);
                safe = true;
            } else {
                knowledge.MarkMine(cell);
            }
        }
    }
    const Certainty off = probabilities.OffFrontierCertainty();
    // Cells in no group share one certainty and have no list of their own, so they are found by
    // scanning the board for a negative GroupOf. The scan is made only when it has something to
    // mark.
    if (off != Certainty::None && probabilities.OffFrontierCount() > 0) {
        for (std::int32_t cell = 0; cell < knowledge.CellCount(); ++cell) {
            if (knowledge.State(cell) != Knowledge::Unknown || probabilities.GroupOf(cell) >= 0) continue;
            if (off == Certainty::Safe) {
                knowledge.MarkSafe(cell);
                safe = true;
            } else {
                knowledge.MarkMine(cell);
            }
        }
    }
    return safe;
}

// Narrows the field in stages: all cells that may be safe, those close to the lowest risk, those
// looked at two guesses ahead, those looked at three ahead, then the best one. It needs the
// probabilities of a successful Compute.
Move Player::State::Choose() {
    // Every cell that may be safe, with its probability, safest first.
    openable.clear();
    for (const play::FrontierGroup& group : probabilities.Groups()) {
        if (group.Certain == Certainty::Mine) continue;
        for (std::int32_t i = group.CellBegin; i < group.CellBegin + group.Size; ++i)
            openable.push_back({probabilities.Cells()[static_cast<std::size_t>(i)], group.Probability});
    }
    if (probabilities.OffFrontierCount() > 0 && probabilities.OffFrontierCertainty() != Certainty::Mine) {
        for (std::int32_t cell = 0; cell < knowledge.CellCount(); ++cell)
            if (knowledge.State(cell) == Knowledge::Unknown && probabilities.GroupOf(cell) < 0)
                openable.push_back({cell, probabilities.OffFrontierProbability()});
    }
    if (openable.empty()) throw std::logic_error("the player found no cell to open");
    // Equal probabilities fall back on the cell's index, so the order does not depend on how the
    // sort treats ties. The scans below rely on rising probability.
    std::sort(openable.begin(), openable.end(), [](const Openable& a, const Openable& b) {
        return a.probability != b.probability ? a.probability < b.probability : a.cell < b.cell;
    });

    // The chance of progress of a cell, and whether its number is already
    // determined (then it waits: see SkipDeadCells).
    const bool measure = options.Progress || options.SkipDeadCells;
    // Of must run first, since Determined, Numbers and ProvingNumbers tell of the cell it measured
    // last. With both options off nothing is measured and the numbers mean nothing; the lookahead,
    // which needs Progress, then does not run.
    auto examine = [&](const Openable& entry) {
        const double chance = measure ? progress.Of(entry.cell, knowledge, probabilities) : 0.0;
        // A cell with probability 0.2 of a mine and chance 0.5 of progress scores 0.8 * 0.5 = 0.4.
        // Without Progress all scores are 0 and the later criteria decide.
        const double score = options.Progress ? (1.0 - entry.probability) * chance : 0.0;
        const int border = options.PreferCornersAndEdges ? Border(entry.cell, knowledge) : 0;
        const bool dead = options.SkipDeadCells && progress.Determined();
        return std::pair{Candidate{entry.cell, entry.probability, score, border, progress.Numbers(),
                                   progress.ProvingNumbers()},
                         dead};
    };
    // The lowest probability of a cell that may be safe (a live one, when
    // dead cells wait and there is one).
    std::size_t from = 0;
    bool live = true;  // some cell is not dead
    if (options.SkipDeadCells) {
        while (from < openable.size() && examine(openable[from]).second) ++from;
        // The loop stopped at the first cell that is not dead, or ran off the end because there
        // was none.
        live = from < openable.size();
        if (!live) from = 0;  // every cell is dead: any may go
    }
    const double lowest = openable[from].probability;
    // With lowest 0.2, Tolerance 0.01 and RelativeTolerance 0.1 the limit would be 0.2 + 0.01 +
    // 0.02 = 0.23. The last term keeps rounding from shutting out a cell that equals the limit.
    const double limit = lowest + options.Tolerance + options.RelativeTolerance * lowest + 1e-12;

    // The safest cells, each with its chance of progress.
    candidates.clear();
    for (std::size_t i = from; i < openable.size() && openable[i].probability <= limit; ++i) {
        auto [candidate, dead] = examine(openable[i]);
        // The cell at from is live whenever live is set, so skipping the dead ones still leaves a
        // candidate.
        if (dead && live) continue;
        candidates.push_back(candidate);
    }
    if (candidates.empty()) throw std::logic_error("the player found no cell to open");
    // Best first: the score, then corners and edges, then the lower
    // probability, then reading order.
    constexpr double kSame = 1e-9;
    // True when a goes before b. Scores 0.4 and 0.4000000001 count as equal, so the border decides
    // between them and not the rounding.
    auto before = [&](const Candidate& a, const Candidate& b) {
        if (std::abs(a.score - b.score) > kSame) return a.score > b.score;
        if (a.border != b.border) return a.border > b.border;
        if (std::abs(a.probability - b.probability) > kSame) return a.probability < b.probability;
        return a.cell < b.cell;
    };
    // A negative option is raised to 0 before the cast, which would otherwise make it a huge
    // count. The result is 0, for no lookahead, without Progress or on a board above
    // kLookaheadCells.
    const auto looked = std::min<std::size_t>(candidates.size(),
                                              options.Progress && knowledge.CellCount() <= kLookaheadCells
                                                  ? static_cast<std::size_t>(std::max(options.LookaheadCells, 0))
                                                  : 0);
    if (looked > 1) {
        // The chosen candidates have to end up in front, as the resize drops everything after the
        // first looked.
        play::ChooseLookedAt(candidates, looked, static_cast<std::size_t>(std::max(options.LookaheadSafestCells, 0)),
                             kSame, before, scratch);
        candidates.resize(looked);
        double best = 0.0;
        for (Candidate& candidate : candidates) {
            // Every remaining candidate gets a new score, so the two kinds never mix in before.
            // The best so far is handed to each call.
            candidate.score = lookahead.SurvivesTwo(candidate.cell, candidate.probability, candidate.numbers,
                                                    knowledge, candidate.proving, best);
            best = std::max(best, candidate.score);
        }
        const auto deep = std::min<std::size_t>(candidates.size(), static_cast<std::size_t>(std::max(options.DeepCells, 0)));
        if (deep > 1) {
            // Only the first deep places need sorting, as the rest are dropped.
            std::partial_sort(candidates.begin(), candidates.begin() + static_cast<std::ptrdiff_t>(deep),
                              candidates.end(), before);
            candidates.resize(deep);
            // Starts over, because a best from two guesses is no measure for survival over three.
            best = 0.0;
            for (Candidate& candidate : candidates) {
                candidate.score = lookahead.SurvivesThree(candidate.cell, candidate.probability, candidate.numbers,
                                                          knowledge, candidate.proving, best, options.DeepNextCells,
                                                          options.Tolerance);
                best = std::max(best, candidate.score);
            }
        }
    }
    // The smallest under before is the one that goes first, hence the best.
    const Candidate best = *std::min_element(candidates.begin(), candidates.end(), before);
    // This only names the kind of the move; the choice is already made.
    const bool pair = AtFiftyFifty(best.cell);
    return Take(best.cell, pair ? MoveKind::FiftyFifty : MoveKind::Guess, best.probability);
}

// Gives -1 for a cell off the frontier as well as for a component of another size.
std::int32_t Player::State::PairedCell(std::int32_t cell) const {
    const std::int32_t group = probabilities.GroupOf(cell);
    if (group < 0) return -1;
    const auto& record =
        probabilities.Components()[static_cast<std::size_t>(probabilities.Groups()[static_cast<std::size_t>(group)].Component)];
    if (record.CellCount != 2) return -1;
    // The two cells may form one group or two groups of one. Both cases read alike, as the
    // component's cells follow each other in Cells() from its first group on.
    const std::int32_t begin = probabilities.Groups()[static_cast<std::size_t>(record.GroupBegin)].CellBegin;
    const std::int32_t first = probabilities.Cells()[static_cast<std::size_t>(begin)];
    const std::int32_t second = probabilities.Cells()[static_cast<std::size_t>(begin + 1)];
    return first == cell ? second : first;
}

Player::Player(const PlayerOptions& options) : state_(std::make_unique<State>(options)) {}
// Defaulted here and not in the class, since destroying the unique_ptr needs the complete State.
Player::~Player() = default;
Player::Player(Player&&) noexcept = default;
Player& Player::operator=(Player&&) noexcept = default;

namespace {

// A player moved from has no state left to play with.
void RequireState(const void* state, const char* operation) {
    // The operation completes the message, as in "cannot choose a move: the player was moved
    // from".
    if (state == nullptr) {
        throw std::logic_error(std::string("cannot ") + operation + ": the player was moved from");
    }
}

}  // namespace

// An empty stop_token never asks to stop, so this move runs to its end.
Move Player::Next(const GameView& view) { return Next(view, {}); }

Move Player::Next(const GameView& view, const std::stop_token& stop) {
    RequireState(state_.get(), "choose a move");
    state_->knowledge.StopWith(stop);
    // The stop is the move's alone: the next move comes with its own.
    struct Forget {
        // The destructor also runs when Next throws, so a cancelled move leaves no stop behind.
        play::PositionKnowledge& knowledge;
        ~Forget() { knowledge.StopWith({}); }
    } forget{state_->knowledge};
    return state_->Next(view);
}

// The options stay. Knowledge only drops its started flag, and the next Update rebuilds the
// tables.
void Player::Reset() {
    RequireState(state_.get(), "reset the player");
    state_->knowledge.Reset();
    state_->lastCell = -1;
}

}  // namespace brenlow3
