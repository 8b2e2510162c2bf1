#include "solver/number_reading.hpp"

#include <cmath>
#include <limits>

#include "brenlow3/errors.hpp"
#include "solver/double_chars.hpp"

namespace brenlow3::detail {

namespace {

bool IsDigit(char c) { return c >= '0' && c <= '9'; }

// A decimal number found at the start of `text` (after the sign has been
// taken off by the caller): where it ends, and its value.
struct Scanned {
    std::size_t length = 0;  // 0: no number
    double value = 0.0;
};

// Rough decimal exponent of a number that ReadDouble found out of range:
// positive for huge numbers, negative for tiny ones.
long long Magnitude(std::string_view whole, std::string_view fraction, std::string_view exponent) {
    long long magnitude = 0;
    const std::size_t firstWhole = whole.find_first_not_of('0');
    if (firstWhole != std::string_view::npos) {
        magnitude = static_cast<long long>(whole.size() - firstWhole) - 1;
    } else {
        const std::size_t firstFraction = fraction.find_first_not_of('0');
        magnitude = -static_cast<long long>(firstFraction == std::string_view::npos ? 0 : firstFraction) - 1;
    }
    if (!exponent.empty()) {
        const bool negative = exponent.front() == '-';
        long long value = 0;
        for (char c : exponent) {
            if (IsDigit(c) && value < 1000000000LL) {
                value = value * 10 + (c - '0');
            }
        }
        magnitude += negative ? -value : value;
    }
    return magnitude;
}

// Scans digits, optional fraction and optional exponent from the start of
// `text`. At least one digit must stand before or after the point; an
// exponent without digits is not part of the number.
Scanned ScanUnsigned(std::string_view text) {
    std::size_t i = 0;
    while (i < text.size() && IsDigit(text[i])) {
        ++i;
    }
    const std::string_view whole = text.substr(0, i);
    std::string_view fraction;
    if (i < text.size() && text[i] == '.') {
        std::size_t j = i + 1;
        while (j < text.size() && IsDigit(text[j])) {
            ++j;
        }
        fraction = text.substr(i + 1, j - i - 1);
        if (!whole.empty() || !fraction.empty()) {
            i = j;
        }
    }
    if (whole.empty() && fraction.empty()) {
        return {};
    }
    std::string_view exponent;  // sign and digits
    if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
        std::size_t j = i + 1;
        if (j < text.size() && (text[j] == '+' || text[j] == '-')) {
            ++j;
        }
        std::size_t k = j;
        while (k < text.size() && IsDigit(text[k])) {
            ++k;
        }
        if (k > j) {
            exponent = text.substr(i + 1, k - i - 1);
            i = k;
        }
    }
    // The number in the one form ReadDouble surely reads: digits, point, digits, e, exponent.
    std::string normal(whole.empty() ? std::string_view("0") : whole);
    if (!fraction.empty()) {
        normal += '.';
        normal += fraction;
    }
    if (!exponent.empty()) {
        normal += 'e';
        normal += exponent.front() == '+' ? exponent.substr(1) : exponent;
    }
    Scanned result;
    result.length = i;
    const DoubleRead read = ReadDouble(normal);
    result.value = read.value;
    if (read.outOfRange) {
        // Beyond the range of a double: tiny numbers are 0, huge ones infinite.
        result.value = Magnitude(whole, fraction, exponent) > 0
                           ? std::numeric_limits<double>::infinity()
                           : 0.0;
    }
    return result;
}

// Sign and number at the start of `text`; length 0 when there is no number.
Scanned ScanSigned(std::string_view text) {
    bool negative = false;
    std::size_t start = 0;
    if (!text.empty() && (text[0] == '+' || text[0] == '-')) {
        negative = text[0] == '-';
        start = 1;
    }
    Scanned number = ScanUnsigned(text.substr(start));
    if (number.length == 0) {
        return {};
    }
    number.length += start;
    if (negative) {
        number.value = -number.value;
    }
    return number;
}

std::size_t SkipSpaces(std::string_view text, std::size_t i) {
    while (i < text.size() && text[i] == ' ') {
        ++i;
    }
    return i;
}

std::int64_t RoundToWidth(double value, std::string_view text, std::int64_t low, std::int64_t high,
                          const char* width) {
    const double rounded = RoundHalfEven(value);
    if (!(rounded >= static_cast<double>(low) && rounded <= static_cast<double>(high))) {
        throw OverflowError(Quoted(text) + " does not fit a " + width + " number");
    }
    return static_cast<std::int64_t>(rounded);
}

}  // namespace

std::string Quoted(std::string_view text) {
    // Control bytes are written as \xNN (and a backslash or quote is escaped), so
    // that the error text stays one printable line: a NUL byte would otherwise
    // cut what() short.
    static constexpr char kHex[] = "0123456789ABCDEF";
    std::string quoted = "\"";
    for (const char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        if (byte < 0x20 || byte == 0x7F) {
            quoted += "\\x";
            quoted += kHex[byte >> 4];
            quoted += kHex[byte & 0xF];
        } else {
            if (c == '\\' || c == '"') {
                quoted += '\\';
            }
            quoted += c;
        }
    }
    quoted += '"';
    return quoted;
}

double RoundHalfEven(double value) {
    if (!std::isfinite(value)) {
        return value;
    }
    const double floor = std::floor(value);
    const double diff = value - floor;
    if (diff > 0.5) {
        return floor + 1.0;
    }
    if (diff < 0.5) {
        return floor;
    }
    return std::fmod(floor, 2.0) == 0.0 ? floor : floor + 1.0;
}

double LeadingNumberValue(std::string_view text) {
    const std::size_t start = SkipSpaces(text, 0);
    return ScanSigned(text.substr(start)).value;
}

std::optional<double> WholeNumberValue(std::string_view text) {
    const std::size_t start = SkipSpaces(text, 0);
    const Scanned number = ScanSigned(text.substr(start));
    if (number.length == 0) {
        return std::nullopt;
    }
    if (SkipSpaces(text, start + number.length) != text.size()) {
        return std::nullopt;
    }
    return number.value;
}

namespace {

// Plain texts of up to four digits, the texts of nearly every numbered cell,
// read at once: both readings give their value.
bool PlainDigits(std::string_view text, std::int16_t& value) {
    if (text.empty() || text.size() > 4) {
        return false;
    }
    int number = 0;
    for (const char c : text) {
        if (!IsDigit(c)) {
            return false;
        }
        number = number * 10 + (c - '0');
    }
    value = static_cast<std::int16_t>(number);
    return true;
}

}  // namespace

std::optional<std::int16_t> TryLeadingNumber16(std::string_view text) {
    std::int16_t plain = 0;
    if (PlainDigits(text, plain)) {
        return plain;
    }
    const double rounded = RoundHalfEven(LeadingNumberValue(text));
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        return std::nullopt;
    }
    return static_cast<std::int16_t>(rounded);
}

WholeReading TryWholeNumber16(std::string_view text, std::int16_t& value) {
    if (PlainDigits(text, value)) {
        return WholeReading::Ok;
    }
    const std::optional<double> number = WholeNumberValue(text);
    if (!number) {
        return WholeReading::NotANumber;
    }
    const double rounded = RoundHalfEven(*number);
    if (!(rounded >= -32768.0 && rounded <= 32767.0)) {
        return WholeReading::Overflow;
    }
    value = static_cast<std::int16_t>(rounded);
    return WholeReading::Ok;
}

std::int16_t LeadingNumber16(std::string_view text) {
    return static_cast<std::int16_t>(
        RoundToWidth(LeadingNumberValue(text), text, -32768, 32767, "16-bit"));
}

std::int16_t WholeNumber16(std::string_view text) {
    const std::optional<double> value = WholeNumberValue(text);
    if (!value) {
        throw ConversionError(Quoted(text) + " is not a number");
    }
    return static_cast<std::int16_t>(RoundToWidth(*value, text, -32768, 32767, "16-bit"));
}

std::int32_t WholeNumber32(std::string_view text) {
    const std::optional<double> value = WholeNumberValue(text);
    if (!value) {
        throw ConversionError(Quoted(text) + " is not a number");
    }
    return static_cast<std::int32_t>(
        RoundToWidth(*value, text, std::numeric_limits<std::int32_t>::min(),
                     std::numeric_limits<std::int32_t>::max(), "32-bit"));
}

double WholeNumberDouble(std::string_view text) {
    const std::optional<double> value = WholeNumberValue(text);
    if (!value) {
        throw ConversionError(Quoted(text) + " is not a number");
    }
    return *value;
}

}  // namespace brenlow3::detail
