// Whether a key point has combinations to try: k mines still to place among
// q unknown neighbours, 1 <= k <= q. With k = 0 its mines are all in place;
// k < 0 or q < k would mean a contradicted neighbourhood.
#pragma once

#include <cstdint>

namespace brenlow3::detail {

inline bool HasCombosToTry(std::int32_t k, std::int32_t q) { return k >= 1 && k <= q; }

}  // namespace brenlow3::detail
