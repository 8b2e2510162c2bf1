// brenlow3.play: many whole games played by the library's player, the GIL
// released while they run; Ctrl+C stops them. The figures come back as a dict
// with the keys and values of `brenlow3 play --json`.
#include <pybind11/stl.h>

#include <algorithm>
#include <array>
#include <cstdint>
#include <limits>
#include <optional>
#include <stdexcept>
#include <string>
#include <string_view>
#include <tuple>
#include <utility>
#include <vector>

#include "brenlow3/play.hpp"
#include "common.hpp"
#include "play_report.hpp"

namespace brenlow3_python {
namespace {

// The parts of the player that `without` switches off, by the names the
// command line's --without takes.
struct PlayerPart {
    // Player compares each name in `without` with this text exactly, and lists all six of them in
    // the error for an unknown one.
    const char* name;      // as --without names it
    // The JSON spelling has underscores where the command line has hyphens; FromFigures looks the
    // part up by it.
    const char* jsonName;  // its key in "player"
    // A pointer to member lets one table row serve both directions: Player clears the flag through
    // it and FromFigures sets it from the figures.
    bool brenlow3::PlayerOptions::*flag;
};

// The length is written out, so a seventh row needs the 6 raised too. Fewer rows than the length
// would still compile and leave entries with null names, which the comparison in Player must never
// meet.
constexpr std::array<PlayerPart, 6> kPlayerParts{{
    {"probability-deduction", "probability_deduction", &brenlow3::PlayerOptions::ProbabilityDeduction},
    {"progress", "progress", &brenlow3::PlayerOptions::Progress},
    {"end-game", "end_game", &brenlow3::PlayerOptions::EndGameSearch},
    {"corners", "corners", &brenlow3::PlayerOptions::PreferCornersAndEdges},
    {"fifty-fifty", "fifty_fifty", &brenlow3::PlayerOptions::EarlyFiftyFifty},
    {"dead-cells", "dead_cells", &brenlow3::PlayerOptions::SkipDeadCells},
}};

// Used only for the wording of the error in Settings. LevelNamed decides which names count, so
// this list has to be kept in step with it by hand.
constexpr std::array<const char*, 3> kLevels{"beginner", "intermediate", "expert"};

// Takes any range whose elements can be appended to a string: here the array of C strings in
// kLevels and the vector of part names that Player builds for its error.
std::string Joined(auto names) {
    std::string out;
    for (const auto& name : names) {
        // The separator goes in front of a name once something has been written, so "a" and "b"
        // give "a, b" with nothing trailing.
        if (!out.empty()) out += ", ";
        out += name;
    }
    return out;
}

// The repr keeps the types apart in an error text: the int 5 shows as 5, the text as '5'. It runs
// Python code, so the GIL must be held.
std::string Quoted(const py::handle value) { return py::repr(value).cast<std::string>(); }

// A Python int in [low, high], else a ValueError (a TypeError when it is no
// int at all) that names the argument.
template <typename Int>
Int WholeNumber(const py::handle value, const char* what, Int low, Int high) {
    // In Python bool is a subclass of int, so without the first test True would pass as 1. Floats
    // such as 3.0 are refused as well, not rounded.
    if (py::isinstance<py::bool_>(value) || !py::isinstance<py::int_>(value)) {
        throw py::type_error(std::string(what) + " is a whole number, not " + Quoted(value));
    }
    const py::int_ number = py::reinterpret_borrow<py::int_>(value);
    // The comparison is made between Python ints, which have no size limit. A value such as 2**100
    // therefore gets the range message here instead of failing in the cast to Int below.
    if (number < py::int_(low) || number > py::int_(high)) {
        throw py::value_error(std::string(what) + " " + Quoted(number) + " is not between " +
                              std::to_string(low) + " and " + std::to_string(high));
    }
    // The value lies between low and high, both of type Int, so the cast can't overflow.
    return number.cast<Int>();
}

// "R,C" with both 1-based and decimal digits only, as --first takes it.
std::optional<std::pair<std::int64_t, std::int64_t>> RowAndColumn(std::string_view text) {
    // Only the first comma splits the text. In "3,4,5" the second one stays in the column part,
    // where it is no digit and makes the whole text invalid.
    const auto comma = text.find(',');
    if (comma == std::string_view::npos) return std::nullopt;
    auto number = [](std::string_view digits) -> std::optional<std::int64_t> {
        // Ten digits are enough for the largest 32-bit size, 2147483647, and the largest ten-digit
        // number, 9999999999, fits in 64 bits, so the sum below can't overflow. The empty test
        // refuses texts such as ",5".
        if (digits.empty() || digits.size() > 10) return std::nullopt;
        std::int64_t value = 0;
        for (const char c : digits) {
            // Signs and blanks fail here too, so "+3,4" and "3, 4" are no cells.
            if (c < '0' || c > '9') return std::nullopt;
            // Each digit shifts the earlier ones up by ten: "16" gives 1, then 1 * 10 + 6 = 16.
            value = value * 10 + (c - '0');
        }
        return value;
    };
    const auto row = number(text.substr(0, comma));
    const auto column = number(text.substr(comma + 1));
    if (!row || !column) return std::nullopt;
    return std::pair{*row, *column};
}

// Turns every form of the first click into a position counted from 0. The named places return at
// once; the other forms leave 1-based numbers in row and column, converted at the end. The caller
// must have settled the board's size before.
brenlow3::CellPosition FirstClick(const py::handle first, std::int32_t rows, std::int32_t columns) {
    std::int64_t row = 0;
    std::int64_t column = 0;
    if (py::isinstance<py::str>(first)) {
        const std::string text = first.cast<std::string>();
        if (text == "corner") return {0, 0};
        // An even size has two middle lines and the lower-numbered one is taken: 16 rows give 17 /
        // 2 - 1 = 7, the 8th row, and 30 columns give 31 / 2 - 1 = 14, the 15th. Nine rows give 4,
        // the true middle.
        if (text == "center") return {(rows + 1) / 2 - 1, (columns + 1) / 2 - 1};
        const auto cell = RowAndColumn(text);
        if (!cell) {
            throw py::value_error("first is \"corner\", \"center\" or \"ROW,COLUMN\" (1-based), not " + Quoted(first));
        }
        std::tie(row, column) = *cell;
    } else if (py::isinstance<py::tuple>(first) || py::isinstance<py::list>(first)) {
        const py::sequence pair = py::reinterpret_borrow<py::sequence>(first);
        if (pair.size() != 2) {
            throw py::value_error("first as a cell is a (row, column) pair, 1-based, not " + Quoted(first));
        }
        // The elements of a pair are range-checked here one by one, so the error names the row or
        // the column that is wrong.
        row = WholeNumber<std::int64_t>(pair[0], "the first click's row", 1, rows);
        column = WholeNumber<std::int64_t>(pair[1], "the first click's column", 1, columns);
    } else {
        throw py::type_error("first is \"corner\", \"center\", \"ROW,COLUMN\" or a (row, column) pair, not " +
                             Quoted(first));
    }
    // This check matters for the "ROW,COLUMN" text, since RowAndColumn knows nothing of the board
    // and lets "0,3" or "99,1" through. A pair has already passed the same limits.
    if (row < 1 || row > rows || column < 1 || column > columns) {
        throw py::value_error("the first click " + std::to_string(row) + "," + std::to_string(column) +
                              " is outside the board of " + std::to_string(rows) + " rows and " +
                              std::to_string(columns) + " columns");
    }
    // After the check both numbers are at most rows and columns, which are 32-bit, so narrowing
    // loses nothing.
    return {static_cast<std::int32_t>(row - 1), static_cast<std::int32_t>(column - 1)};
}

// Settles the size first, from the three numbers or from the level, and only then the first click,
// whose limits and center depend on it.
brenlow3::GameSettings Settings(const py::handle level, const py::handle rows, const py::handle columns,
                                const py::handle mines, const py::handle first, const py::handle rule) {
    brenlow3::GameSettings settings;
    // One of the three is enough to choose the sized branch. Giving only `mines` is thus an error
    // further down, not a change to the level's mine count.
    const bool sized = !rows.is_none() || !columns.is_none() || !mines.is_none();
    if (sized) {
        // The level keeps its default (or is None) when the size is given.
        if (!level.is_none() && !(py::isinstance<py::str>(level) && level.cast<std::string>() == "expert")) {
            throw py::value_error("give a level or rows, cols and mines, not both");
        }
        if (rows.is_none() || columns.is_none() || mines.is_none()) {
            throw py::value_error("a board of its own size needs rows, cols and mines, all three");
        }
        // Each side is limited to what a 32-bit number holds; there is no smaller limit here.
        constexpr auto kLargest = std::numeric_limits<std::int32_t>::max();
        settings.Rows = WholeNumber<std::int32_t>(rows, "rows", 1, kLargest);
        settings.Columns = WholeNumber<std::int32_t>(columns, "cols", 1, kLargest);
        // One factor is widened before the multiplication, which would otherwise be done in 32
        // bits and overflow from 65536 x 65536 and smaller boards on. In 64 bits even the two
        // largest sides fit.
        const std::int64_t cells = std::int64_t{settings.Rows} * settings.Columns;
        // The bounds include both ends: a 9x9 board takes 0 to 81 mines.
        settings.Mines = WholeNumber<std::int64_t>(mines, "mines", 0, cells);
    } else {
        // None stands for the default level here, so a caller may pass it whether or not a size is
        // given.
        const std::string name = level.is_none() ? std::string("expert") : FromPython(level);
        const auto standard = brenlow3::LevelNamed(name);
        if (!standard) {
            throw py::value_error("level " + Quoted(level) + " is none of " + Joined(kLevels));
        }
        settings = *standard;
    }
    settings.FirstClick = FirstClick(first, settings.Rows, settings.Columns);
    // A rule that is not a str is not cast at all; it matches neither name and ends in the
    // ValueError below, not in a TypeError.
    const std::string ruleName = py::isinstance<py::str>(rule) ? rule.cast<std::string>() : std::string();
    if (ruleName == "safe") {
        settings.Rule = brenlow3::FirstClickRule::Safe;
    } else if (ruleName == "zero") {
        settings.Rule = brenlow3::FirstClickRule::Zero;
    } else {
        throw py::value_error("rule is \"safe\" or \"zero\", not " + Quoted(rule));
    }
    return settings;
}

// The player named `player` ("strongest" or "fast", as --player takes
// them) without the parts of `without`: an iterable of part names, or one
// text of names joined by commas, as --without takes them.
brenlow3::PlayerOptions Player(const py::handle player, const py::handle without) {
    if (!py::isinstance<py::str>(player)) throw py::type_error("player is a name (str), not " + Quoted(player));
    const auto named = brenlow3::PlayerNamed(player.cast<std::string>());
    if (!named) throw py::value_error("player is \"strongest\" or \"fast\", not " + Quoted(player));
    std::vector<std::string> names;
    // The str case must come before the iterable one: a str is iterable too and would fall apart
    // into single letters.
    if (py::isinstance<py::str>(without)) {
        const std::string text = without.cast<std::string>();
        // With "progress,corners" (16 characters) the comma is at 8, giving "progress"; start
        // becomes 9, no comma follows, so the end 16 is used and gives "corners"; start 17 ends
        // the loop. The <= also yields the empty name after a trailing comma, which is then
        // refused as unknown.
        for (std::size_t start = 0; start <= text.size();) {
            // A search without a hit returns npos, the largest value; the minimum turns it into
            // the end of the text.
            const std::size_t comma = std::min(text.find(',', start), text.size());
            names.push_back(text.substr(start, comma - start));
            start = comma + 1;
        }
        // For an empty text the loop has run once and stored one empty name. Dropping it makes
        // such a text mean that nothing is switched off.
        if (text.empty()) names.clear();
    } else if (!without.is_none()) {
        // Takes lists, tuples, sets and generators alike; a value that can't be iterated raises
        // Python's own TypeError here.
        for (const py::handle name : without) {
            if (!py::isinstance<py::str>(name)) {
                throw py::type_error("without holds part names (str), not " + Quoted(name));
            }
            names.push_back(name.cast<std::string>());
        }
    }
    brenlow3::PlayerOptions options = *named;
    for (const std::string& name : names) {
        const auto part = std::find_if(kPlayerParts.begin(), kPlayerParts.end(),
                                       [&](const PlayerPart& p) { return name == p.name; });
        if (part == kPlayerParts.end()) {
            std::vector<std::string> known;
            for (const PlayerPart& p : kPlayerParts) known.emplace_back(p.name);
            throw py::value_error("the player has no part " + Quoted(py::str(name)) + "; its parts are " +
                                  Joined(known));
        }
        options.*(part->flag) = false;
    }
    return options;
}

// The figures as the command line's --json gives them, made by its own code
// and read back: the same keys in the same order, the same values.
py::dict Figures(const brenlow3::PlayOptions& options, const brenlow3::PlayResult& result) {
    const std::string json = brenlow3_cli::PlayJson(options, result).dump();
    return py::module_::import("json").attr("loads")(py::str(json)).cast<py::dict>();
}

// The arguments of play, as Python gives them; checked by Options.
struct PlayArguments {
    // Twelve members of one type, filled by position in BindPlay: a changed order here without the
    // same change there would still compile and swap arguments. As py::object each holds its own
    // reference.
    py::object level, rows, columns, mines, first, rule, games, seed, jobs, player, without, timeLimit;
};

// Reads and checks every argument while the GIL is held. Play and Totals both go through it, so
// they refuse the same values, and the order of the steps decides which of several wrong arguments
// is reported.
brenlow3::PlayOptions Options(const PlayArguments& arguments) {
    brenlow3::PlayOptions options;
    options.Game = Settings(arguments.level, arguments.rows, arguments.columns, arguments.mines, arguments.first,
                            arguments.rule);
    options.Player = Player(arguments.player, arguments.without);
    options.Games = WholeNumber<std::int64_t>(arguments.games, "games", 1, std::numeric_limits<std::int64_t>::max());
    // The seed has the full unsigned 64-bit range; a negative one is refused, not wrapped around.
    options.Seed = WholeNumber<std::uint64_t>(arguments.seed, "seed", 0, std::numeric_limits<std::uint64_t>::max());
    options.Jobs = WholeNumber<std::int32_t>(arguments.jobs, "jobs", 1, brenlow3::PlayOptions::kMaxJobs);
    if (!arguments.timeLimit.is_none()) {
        const py::handle limit = arguments.timeLimit;
        const bool number = py::isinstance<py::float_>(limit) || py::isinstance<py::int_>(limit);
        // True and False are instances of int, so they need a refusal of their own.
        if (!number || py::isinstance<py::bool_>(limit)) {
            throw py::type_error("time_limit is a number of seconds, or None, not " + Quoted(limit));
        }
        const double seconds = limit.cast<double>();
        // Written as a negated comparison so that NaN is refused too: every comparison with NaN is
        // false, and `seconds <= 0` would let it through. Infinity passes.
        if (!(seconds > 0)) throw py::value_error("time_limit is a number of seconds above 0, or None");
        options.TimeLimit = seconds;
    }
    return options;
}

py::dict Play(const PlayArguments& arguments) {
    // Must come before RunInterruptible, because it works on Python objects; the function that
    // runs without the GIL touches C++ values only.
    brenlow3::PlayOptions options = Options(arguments);
    std::stop_source stop;
    // The token and `stop` share one state, so a stop requested through the source handed to
    // RunInterruptible is visible to PlayGames.
    options.Cancellation = stop.get_token();
    brenlow3::PlayResult result;
    RunInterruptible([&] { result = brenlow3::PlayGames(options); }, stop);
    return Figures(options, result);
}

// The figures of a run made of parts, each a dict of Figures for the same
// settings and consecutive seeds: the counts summed, the win rate and its
// interval of the sums, the seconds the whole run's.
py::dict Totals(const py::iterable& parts, double seconds, const PlayArguments& arguments) {
    // Settings, seed and player come from the arguments and are not compared with those in the
    // parts. The game count of the result is the sum over the parts, not the `games` argument.
    const brenlow3::PlayOptions options = Options(arguments);
    brenlow3::PlayResult result;
    for (const py::handle part : parts) {
        const py::dict figures = part.cast<py::dict>();
        const py::dict losses = figures["losses"].cast<py::dict>();
        result.Games += figures["games"].cast<std::int64_t>();
        result.Wins += figures["wins"].cast<std::int64_t>();
        result.LossesAtFirstGuess += losses["first_guess"].cast<std::int64_t>();
        result.LossesAtFiftyFifty += losses["fifty_fifty"].cast<std::int64_t>();
        result.LossesElsewhere += losses["elsewhere"].cast<std::int64_t>();
    }
    // Parts can differ in size, so the rate is taken from the sums: 40 wins of 100 and 10 of 50
    // give 50 / 150 = 0.333, where the mean of the two rates would be 0.3. With no games it is 0
    // instead of a division by zero.
    result.WinRate = result.Games > 0 ? static_cast<double>(result.Wins) / static_cast<double>(result.Games) : 0.0;
    result.Interval = brenlow3::JeffreysInterval(result.Wins, result.Games);
    // The caller's time is used because the parts' own seconds can't simply be added: parts played
    // at the same time would sum to more than the time that passed.
    result.Seconds = seconds;
    result.GamesPerSecond = seconds > 0 ? static_cast<double>(result.Games) / seconds : 0.0;
    return Figures(options, result);
}

// The settings and the result that a dict of Figures holds, back again.
std::pair<brenlow3::PlayOptions, brenlow3::PlayResult> FromFigures(const py::dict& figures) {
    // Only what the figures hold is restored; fields such as Jobs and TimeLimit keep their
    // defaults. A missing key raises a KeyError, except in "player", where absent entries are
    // skipped.
    brenlow3::PlayOptions options;
    brenlow3::GameSettings& game = options.Game;
    game.Rows = figures["rows"].cast<std::int32_t>();
    game.Columns = figures["columns"].cast<std::int32_t>();
    game.Mines = figures["mines"].cast<std::int64_t>();
    const py::sequence first = figures["first"].cast<py::sequence>();
    // The figures count from 1 and the settings from 0: [1, 1] becomes {0, 0}.
    game.FirstClick = {first[0].cast<std::int32_t>() - 1, first[1].cast<std::int32_t>() - 1};
    game.Rule = figures["rule"].cast<std::string>() == "zero" ? brenlow3::FirstClickRule::Zero
                                                              : brenlow3::FirstClickRule::Safe;
    options.Seed = figures["seed"].cast<std::uint64_t>();
    const py::dict player = figures["player"].cast<py::dict>();
    // The name must be read before the flags, since it replaces all of the player's options. In
    // the other order it would overwrite the parts that were switched off.
    if (player.contains("name")) {
        if (const auto named = brenlow3::PlayerNamed(player["name"].cast<std::string>())) options.Player = *named;
    }
    for (const PlayerPart& part : kPlayerParts)
        if (player.contains(part.jsonName)) options.Player.*(part.flag) = player[part.jsonName].cast<bool>();

    brenlow3::PlayResult result;
    result.Games = figures["games"].cast<std::int64_t>();
    result.Wins = figures["wins"].cast<std::int64_t>();
    result.WinRate = figures["win_rate"].cast<double>();
    const py::sequence interval = figures["interval"].cast<py::sequence>();
    result.Interval = {interval[0].cast<double>(), interval[1].cast<double>()};
    result.Seconds = figures["seconds"].cast<double>();
    result.GamesPerSecond = figures["games_per_second"].cast<double>();
    const py::dict losses = figures["losses"].cast<py::dict>();
    result.LossesAtFirstGuess = losses["first_guess"].cast<std::int64_t>();
    result.LossesAtFiftyFifty = losses["fifty_fifty"].cast<std::int64_t>();
    result.LossesElsewhere = losses["elsewhere"].cast<std::int64_t>();
    return {options, result};
}

// What `brenlow3 play` prints for the figures: the JSON object on one line,
// or the text, which names the level ("custom" for a size of its own) and
// the parts switched off as they were given.
py::str Report(const py::dict& figures, const std::string& level, const std::vector<std::string>& without,
               bool json, bool interrupted) {
    auto [options, result] = FromFigures(figures);
    // The figures have no entry for an interruption, so FromFigures can't restore it and the
    // caller has to pass it.
    result.Cancelled = interrupted;
    // The JSON gets its line end here; the text below is returned just as PlayText builds it.
    if (json) return ToPython(brenlow3_cli::PlayJson(options, result).dump() + "\n");
    return ToPython(brenlow3_cli::PlayText(level, without, options, result));
}

constexpr const char* kPlayDoc = R"doc(
Plays `games` whole games with the library's player and returns their
figures as `brenlow3 play --json` gives them, in a dict with the same keys
and values: "rows", "columns", "mines", "first" ([row, column], 1-based),
"rule", "seed", "games", "wins", "win_rate", "interval" ([low, high], the
95 % Jeffreys interval), "seconds", "games_per_second", "losses"
({"first_guess", "fifty_fifty", "elsewhere"}) and "player" (which parts
played: {"probability_deduction", "progress", "end_game", "corners",
"fifty_fifty", "dead_cells"}, and "name", the player's setting).

The board is a level ("beginner" 9x9 with 10 mines, "intermediate" 16x16
with 40, "expert" 16 rows of 30 with 99, the default) or `rows`, `cols`
and `mines` together (the level then left at its default). `first` is the
first click: "corner" (1,1), "center", a (row, column) pair or a
"ROW,COLUMN" text, 1-based. `rule` "safe" keeps mines off the first click,
"zero" off it and its neighbours. Game i (from 0) is the game of seed
`seed` + i, whatever `jobs` (the threads that play): the figures depend on
the settings, `seed` and `games` alone. `player` is "strongest" (the
default) or "fast" (several times faster, a little weaker). `without` names
the parts of the player to switch off ("probability-deduction", "progress",
"end-game", "corners", "fifty-fifty", "dead-cells"), as a list or one text
joined by commas. After
`time_limit` seconds the games stop, and the figures are those of the games
ended by then ("games" says how many).

Runs with the GIL released; Ctrl+C stops the games with a
KeyboardInterrupt. Wrong arguments are a ValueError (a TypeError for a value
of the wrong type).
)doc";

}  // namespace

void BindPlay(py::module_& m) {
    // play and play_totals take the same arguments, all but the level by
    // keyword only, into one PlayArguments.
    using Object = py::object;
    // The one place that maps parameters to PlayArguments. The order has to match the struct's
    // members and the names below; since all are plain objects, the compiler would not notice a
    // mix-up.
    auto arguments = [](Object level, Object rows, Object cols, Object mines, Object first, Object rule, Object games,
                        Object seed, Object jobs, Object player, Object without, Object timeLimit) {
        return PlayArguments{std::move(level), std::move(rows),  std::move(cols),  std::move(mines),
                             std::move(first), std::move(rule),  std::move(games), std::move(seed),
                             std::move(jobs),  std::move(player), std::move(without), std::move(timeLimit)};
    };
    // `games` can lack a default after arguments that have one because everything behind kw_only
    // is passed by name. The entries must follow the parameter order of both functions below.
    const auto names = std::make_tuple(
        py::arg("level") = "expert", py::kw_only(), py::arg("rows") = py::none(), py::arg("cols") = py::none(),
        py::arg("mines") = py::none(), py::arg("first") = "corner", py::arg("rule") = "safe", py::arg("games"),
        py::arg("seed") = 1, py::arg("jobs") = 1, py::arg("player") = "strongest", py::arg("without") = py::tuple(),
        py::arg("time_limit") = py::none());

    // Unpacks the shared list into both definitions, so that play and play_totals can't drift
    // apart in names or defaults.
    std::apply(
        [&](const auto&... name) {
            m.def(
                "play",
                [arguments](Object level, Object rows, Object cols, Object mines, Object first, Object rule,
                            Object games, Object seed, Object jobs, Object player, Object without, Object timeLimit) {
                    return Play(arguments(level, rows, cols, mines, first, rule, games, seed, jobs, player, without,
                                          timeLimit));
                },
                name..., kPlayDoc);
            // `parts` and `seconds` stand in front of the shared names, so `level` is the third
            // positional argument here and the first one in play.
            m.def(
                "play_totals",
                [arguments](const py::iterable& parts, double seconds, Object level, Object rows, Object cols,
                            Object mines, Object first, Object rule, Object games, Object seed, Object jobs,
                            Object player, Object without, Object timeLimit) {
                    return Totals(parts, seconds, arguments(level, rows, cols, mines, first, rule, games, seed, jobs,
                                                            player, without, timeLimit));
                },
                py::arg("parts"), py::arg("seconds"), name...,
                "The figures of a run of play(...) with these arguments played in parts of consecutive "
                "seeds, from the parts' figures: their games, wins and losses summed, the win rate and its "
                "interval of the sums, `seconds` the whole run's time; the settings, seed and player from "
                "the arguments, which are checked as play checks them.");
        },
        names);

    // `level` and `without` are passed separately because the figures keep the size and the flags,
    // not the level's name or the wording the user chose.
    m.def("play_report", &Report, py::arg("figures"), py::arg("level"), py::arg("without"), py::arg("json"),
          py::arg("interrupted") = false,
          "What `brenlow3 play` prints for the figures (a dict of play()): with `json` the object on "
          "one line, else the text, naming `level` (\"custom\" for rows, cols and mines of one's own) "
          "and the parts in `without` as given; \"(interrupted)\" after the games when `interrupted`.");
}

}  // namespace brenlow3_python
