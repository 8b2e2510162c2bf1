// The advice layer of the web engine: the JSON of `brenlow3 advise --json`
// for a board, from the play library's Advise. Where the play library has
// no advice yet (brenlow3/advice.hpp missing), the layer answers null, and
// the page shows no advice.
#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "brenlow3/board_file.hpp"

namespace brenlow3_web {

// The advice for `board` (named `name`) with the mine total `mines`, as one
// JSON text; "null" when this build has no advice.
std::string AdviceJson(const brenlow3::BoardTexts& board, const std::string& name,
                       std::optional<std::int64_t> mines, std::optional<double> timeLimit);

}  // namespace brenlow3_web
