// Statistics: the figures one solve run leaves behind, as one value. The
// Solver holds one and shows each field as a property of the same name; the
// in-memory result, the component interface and the command line's record
// read the same value.
//
// The names and types are those of the properties and of the command line's
// output (its table columns and JSON keys), so they stay as they are, odd
// spellings included ("KpCombosFailed" beside "KPCombosValidated"). The
// counters are 32-bit signed because the properties are: a count that would
// pass 2^31 - 1 ends the run with an OverflowError rather than wrapping. The
// three figures of combinations are doubles because 2 to the power of the
// unknown cells soon passes every integer type.
//
//   brenlow3::Solver solver;
//   solver.SolveBoard("in.csv", "out.csv", "counts.csv", brenlow3::SolveOptions());
//   std::cout << solver.Stats() << '\n';  // "CCounter=12 KPCounter=3 ..."
#pragma once

#include <cstdint>
#include <iosfwd>
#include <string>

#include "brenlow3/export.hpp"

namespace brenlow3 {

struct Statistics {
    // Combinations tried by the search, in either mode.
    std::int32_t CCounter = 0;
    // Key points handed to the key-point search.
    std::int32_t KPCounter = 0;
    // Cycles of the key-point search: listings of key points it went through.
    std::int32_t KPCycles = 0;
    // Whole seconds from the deduction pass to the end of the search, read
    // as times of day: a run that passes midnight gets a negative figure.
    std::int32_t RunTime = 0;
    // 2 to the power TotQCount: every way of filling the unknown cells.
    double MaxNPCombos = 0.0;
    // TotNumCount times 70, the largest combination count one cell can have.
    double MaxPCombos = 0.0;
    // The sum of the combination counts of the key points the key-point
    // search was handed.
    double MyMaxCombos = 0.0;
    // 100 - MyMaxCombos / MaxNPCombos * 100: the share of the fillings the
    // search did not need to look at; 0 when no key-point cycle ran.
    double ComboPercent = 0.0;
    // Numbered cells of the input board.
    std::int32_t TotNumCount = 0;
    // Mine cells ("M") of the input board.
    std::int32_t TotMineCount = 0;
    // Unknown cells ("?") of the input board.
    std::int32_t TotQCount = 0;
    // Validation search: combination paths that ended on a board without
    // key points.
    std::int32_t KPCombosValidated = 0;
    // Validation search: key points that failed.
    std::int32_t KpCombosFailed = 0;

    friend bool operator==(const Statistics&, const Statistics&) = default;
};

// The fields of Statistics as one table, X(type, name), in the order of the
// component interface's properties (RunTime before KPCycles, as the
// properties have always stood). Code that treats every field alike (the
// component's Get/Set pairs, the Solver's properties, the printer) is
// generated from it, so a field cannot be left out of one of them (the
// tests compare every field through ToString, which is built from it).
#define BRENLOW3_STATISTICS_FIELDS(X) \
    X(std::int32_t, CCounter)         \
    X(std::int32_t, KPCounter)        \
    X(std::int32_t, RunTime)          \
    X(std::int32_t, KPCycles)         \
    X(double, MaxNPCombos)            \
    X(double, MaxPCombos)             \
    X(double, MyMaxCombos)            \
    X(double, ComboPercent)           \
    X(std::int32_t, TotNumCount)      \
    X(std::int32_t, TotMineCount)     \
    X(std::int32_t, TotQCount)        \
    X(std::int32_t, KPCombosValidated) \
    X(std::int32_t, KpCombosFailed)

// One line "CCounter=0 KPCounter=0 ..." of every field, at full precision,
// for test output and logs.
[[nodiscard]] BRENLOW3_API std::string ToString(const Statistics& statistics);
BRENLOW3_API std::ostream& operator<<(std::ostream& out, const Statistics& statistics);

}  // namespace brenlow3
