// The cell vocabulary: "M" a mine, "?" an unknown cell, "N" a safe cell, ""
// a blank cell; any other text is a numbered cell. Texts compare exactly.
#pragma once

#include <cstdint>
#include <string>
#include <string_view>

namespace brenlow3::detail {

inline bool IsNumberedText(std::string_view t) {
    return !(t == "N" || t.empty() || t == "?" || t == "M");
}

// The reason texts of the contradiction messages, each with its leading blank.
inline constexpr std::string_view kSurroundedReason = " is surrounded by more mines than indicated";
inline constexpr std::string_view kBoardPositionReason =
    " cannot have indicated number of mines based on board position";
inline constexpr std::string_view kOtherCalcsReason =
    " cannot have indicated number of mines based on other calcs";

// "Cell " + (Y+1) + "," + (X+1) + reason: cells are named from 1.
inline std::string ContradictionMessage(std::int32_t y, std::int32_t x, std::string_view reason) {
    std::string text = "Cell ";
    text += std::to_string(static_cast<std::int64_t>(y) + 1);
    text += ',';
    text += std::to_string(static_cast<std::int64_t>(x) + 1);
    text += reason;
    return text;
}

}  // namespace brenlow3::detail
