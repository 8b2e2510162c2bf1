/*
 * Takes one position from board file to printed advice. RunAdviseCommand reads the board, copies
 * the command's options into those of the library, calls Advise, and prints the result either as
 * JSON or through WriteAdviceText. The text form is put together from small helpers that return
 * strings; cells are counted from 0 inside and printed from 1. Failures while advising leave as
 * exceptions that carry the board's label or, for a bad mine total, as a usage error.
 */
#include "advise_command.hpp"

#include <cstdio>
#include <iostream>
#include <new>
#include <string>

#include "brenlow3/board.hpp"
#include "brenlow3/errors.hpp"
#include "file_names.hpp"

namespace brenlow3_cli {
namespace {

using brenlow3::Advice;
using brenlow3::AdvisedMove;
using brenlow3::CellPosition;

// A cell as the messages name it: row,column from 1.
std::string Name(const CellPosition& cell) {
    return std::to_string(cell.Row + 1) + "," + std::to_string(cell.Column + 1);
}

std::string Names(const std::vector<CellPosition>& cells) {
    // The leading blank belongs to the result, so callers print their label up to the colon and
    // add no separator.
    if (cells.empty()) return " none";
    std::string text;
    for (const CellPosition& cell : cells) text.append(" ").append(Name(cell));
    return text;
}

std::string Fixed(double value) {
    char buffer[32];
    std::snprintf(buffer, sizeof buffer, "%.3f", value);
    return buffer;
}

std::string MoveLine(const AdvisedMove& move) {
    std::string line = Name(move.Cell) + "  safe " + Fixed(move.Safety) + "  progress " + Fixed(move.Progress) + "  win ";
    // WinChance may be missing, and then "-" holds its place; Exact is looked at only when there
    // is a chance to qualify.
    if (move.WinChance) {
        line += Fixed(*move.WinChance) + (move.Exact ? " (exact)" : " (estimate)");
    } else {
        line += "-";
    }
    return line;
}

}  // namespace

void WriteAdviceText(std::ostream& out, const Advice& advice) {
    // An inconsistent board has no moves or cell lists to show, so the reason and any conflicting
    // cells are the whole answer.
    if (!advice.Consistent) {
        out << "no consistent placement: " << advice.Reason << '\n';
        if (!advice.Conflict.empty()) out << "conflict:" << Names(advice.Conflict) << '\n';
        return;
    }
    if (advice.MineTotal) {
        out << "mine total: " << *advice.MineTotal << '\n';
    } else {
        out << "mine total: not given; every placement counts whatever its mines, and the win chance "
               "needs the total\n";
    }
    if (!advice.Best) {
        out << "nothing left to open: every covered cell is a mine\n";
    } else {
        out << "best: " << MoveLine(*advice.Best) << '\n';
        out << "moves:\n";
        for (const AdvisedMove& move : advice.Moves) out << "  " << MoveLine(move) << '\n';
    }
    out << "safe:" << Names(advice.Safe) << '\n';
    out << "mines certain:" << Names(advice.MinesCertain) << '\n';
    out << "dead:" << Names(advice.Dead) << '\n';
    out << "fifty-fifty:";
    if (advice.FiftyFifty.empty()) out << " none";
    for (const auto& [first, second] : advice.FiftyFifty) out << " " << Name(first) << "+" << Name(second);
    out << '\n';
}

int RunAdviseCommand(const AdviseOptions& options, const std::stop_token& stop) {
    const brenlow3::Board board = ReadNamedBoard(options.Board);
    brenlow3::AdviceOptions advice;
    advice.MineTotal = options.Mines;
    advice.Top = options.Top;
    advice.TimeLimit = options.TimeLimit;
    advice.Cancellation = stop;
    Advice result;
    try {
        result = brenlow3::Advise(board, advice);
    } catch (const brenlow3::ArgumentError& error) {
        // A total no board of this size holds, refused before any work.
        throw UsageError("advise", MinesOptionMistake(error));
    } catch (brenlow3::Error& error) {
        // The error is caught by reference and rethrown with a bare throw, so it keeps its own
        // derived type while gaining the board's label.
        error.SetFile(BoardLabel(options.Board));
        throw;
    } catch (const std::bad_alloc&) {
        // bad_alloc says nothing about the board, so it is replaced by an error that can name it.
        brenlow3::MemoryError error("out of memory while advising on the position");
        error.SetFile(BoardLabel(options.Board));
        throw error;
    }
    if (options.Json) {
        std::cout << brenlow3::AdviceJson(result, options.Board) << '\n';
    } else {
        WriteAdviceText(std::cout, result);
    }
    std::cout.flush();
    return 0;
}

}  // namespace brenlow3_cli
