// The two ways the solver reads the number of a numbered cell.
//
// The leading reading (deduction pass, combination counts) takes the decimal
// number a text begins with: spaces are skipped before it, then an optional
// sign (no space after it), digits with an optional fraction, and an optional
// exponent (e or E, optional sign, digits). A text that does not begin with a
// number reads as 0.
//
// The whole-text reading (the searches) takes the whole text as one number,
// allowing spaces around it and nothing else; any other text is a conversion
// failure.
//
// Both round halves to even when a whole number is wanted, and fail with an
// overflow when the result does not fit its width.
#pragma once

#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

namespace brenlow3::detail {

// Value of the number a text begins with, 0.0 when there is none; +-infinity
// for a number beyond the range of a double.
double LeadingNumberValue(std::string_view text);

// The whole text as a number, or nothing when it is not wholly a number.
std::optional<double> WholeNumberValue(std::string_view text);

// True when the whole text reads as a number.
inline bool HoldsNumber(std::string_view text) { return WholeNumberValue(text).has_value(); }

// Nearest whole number, halves to even.
double RoundHalfEven(double value);

// Leading reading as a 16-bit signed integer (OverflowError outside the range).
std::int16_t LeadingNumber16(std::string_view text);

// Whole-text reading as a 16-bit or 32-bit signed integer (ConversionError,
// OverflowError) and as a double (ConversionError).
std::int16_t WholeNumber16(std::string_view text);
std::int32_t WholeNumber32(std::string_view text);
double WholeNumberDouble(std::string_view text);

// The same readings without failing: nothing when the number does not fit
// (leading) or when the text is not wholly a number or does not fit (whole).
std::optional<std::int16_t> TryLeadingNumber16(std::string_view text);
enum class WholeReading { Ok, NotANumber, Overflow };
WholeReading TryWholeNumber16(std::string_view text, std::int16_t& value);

// Text of a number as the library writes numbers in quotes inside error texts:
// control bytes as \xNN, a backslash or quote escaped, other bytes unchanged.
std::string Quoted(std::string_view text);

}  // namespace brenlow3::detail
