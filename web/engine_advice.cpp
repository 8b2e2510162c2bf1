#include "engine_advice.hpp"

namespace brenlow3_web {

// The play library's advice is connected here once it is built (its JSON
// comes from the function the command line's `advise --json` writes with).
std::string AdviceJson(const brenlow3::BoardTexts& /*board*/, const std::string& /*name*/,
                       std::optional<std::int64_t> /*mines*/, std::optional<double> /*timeLimit*/) {
    return "null";
}

}  // namespace brenlow3_web
