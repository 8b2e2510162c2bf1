// The options of a solve run in a test: the validation search when
// `validate`, the key-point search otherwise; no time limit, the Solver's
// own Cancellation token.
#pragma once

#include "brenlow3/solve_options.hpp"

namespace brenlow3::testing {

inline brenlow3::SolveOptions SearchOptions(bool validate) {
    brenlow3::SolveOptions options;
    options.Validate = validate;
    return options;
}

}  // namespace brenlow3::testing
