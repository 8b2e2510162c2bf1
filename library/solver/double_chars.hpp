// Doubles to and from decimal text as std::to_chars and std::from_chars give
// them, also where the standard library lacks their floating-point forms
// (the libc++ of the WebAssembly toolchain). There the same results come
// from the C library's correctly rounded printf and strtod (the "C" locale,
// the only one such a build has); the portable forms are compiled
// everywhere, so that the native tests can compare them with the standard's.
#pragma once

#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <limits>
#include <string>
#include <system_error>
#include <version>

namespace brenlow3::detail {

// A double read from text, and whether the text lies beyond the range of a
// double (too large, or too small to be told from 0).
struct DoubleRead {
    double value = 0.0;
    bool outOfRange = false;
};

// `text` must be a plain decimal number: digits, an optional point and
// digits, and an optional exponent (e, an optional "-", digits); no sign,
// no blanks.
inline DoubleRead ReadDoublePortable(const std::string& text) {
    errno = 0;
    DoubleRead read;
    read.value = std::strtod(text.c_str(), nullptr);
    // strtod also says ERANGE for a subnormal result, which from_chars reads.
    read.outOfRange = errno == ERANGE && (read.value == 0.0 || std::isinf(read.value));
    return read;
}

inline DoubleRead ReadDouble(const std::string& text) {
#if defined(__cpp_lib_to_chars)
    DoubleRead read;
    const auto [ptr, ec] =
        std::from_chars(text.data(), text.data() + text.size(), read.value, std::chars_format::general);
    (void)ptr;
    read.outOfRange = ec == std::errc::result_out_of_range;
    return read;
#else
    return ReadDoublePortable(text);
#endif
}

// The shortest text that reads back as `value`, in fixed or scientific
// notation, whichever is shorter (fixed on a tie), as std::to_chars(value).
inline void AppendShortestPortable(std::string& out, double value) {
    if (std::isnan(value)) {
        out += std::signbit(value) ? "-nan" : "nan";
        return;
    }
    if (std::signbit(value)) out += '-';
    value = std::fabs(value);
    if (std::isinf(value)) {
        out += "inf";
        return;
    }
    if (value == 0.0) {
        out += '0';
        return;
    }
    // The fewest significant digits that read back as the value. A decimal
    // of at most 15 significant digits survives the trip through a double
    // (DBL_DIG), so when the value's 15 digits, correctly rounded by
    // printf, read back as it, the shortest digits are those with their
    // trailing zeros dropped; otherwise 16 or 17 digits are needed. Two
    // conversions for most values instead of one for each precision. A
    // subnormal value has fewer bits, and every precision is tried.
    char buffer[40];
    int length = 0;
    const int fewest = value < std::numeric_limits<double>::min() ? 0 : 14;
    for (int precision = fewest; precision < 17; ++precision) {
        length = std::snprintf(buffer, sizeof buffer, "%.*e", precision, value);
        if (std::strtod(buffer, nullptr) == value) break;
    }
    const std::string scientific(buffer, static_cast<std::size_t>(length));
    const std::size_t e = scientific.find('e');
    std::string digits;
    for (std::size_t i = 0; i < e; ++i) {
        if (scientific[i] != '.') digits += scientific[i];
    }
    while (digits.size() > 1 && digits.back() == '0') digits.pop_back();
    const int exponent = std::atoi(scientific.c_str() + e + 1);
    const int count = static_cast<int>(digits.size());

    std::string sci(1, digits[0]);
    if (count > 1) sci += '.' + digits.substr(1);
    sci += exponent < 0 ? "e-" : "e+";
    const int magnitude = exponent < 0 ? -exponent : exponent;
    if (magnitude < 10) sci += '0';
    sci += std::to_string(magnitude);

    std::string fixed;
    if (exponent >= count - 1) {
        // A whole number in fixed notation is written with all its digits,
        // as printf writes it, not with the shortest digits and zeros.
        fixed.resize(static_cast<std::size_t>(exponent) + 2);
        std::snprintf(fixed.data(), fixed.size(), "%.0f", value);
        fixed.pop_back();
    } else if (exponent >= 0) {
        fixed = digits.substr(0, static_cast<std::size_t>(exponent + 1)) + '.' +
                digits.substr(static_cast<std::size_t>(exponent + 1));
    } else {
        fixed = "0." + std::string(static_cast<std::size_t>(-exponent - 1), '0') + digits;
    }
    out += fixed.size() <= sci.size() ? fixed : sci;
}

inline void AppendShortest(std::string& out, double value) {
#if defined(__cpp_lib_to_chars)
    char buffer[32];
    const auto [end, ec] = std::to_chars(buffer, buffer + sizeof buffer, value);
    (void)ec;
    out.append(buffer, end);
#else
    AppendShortestPortable(out, value);
#endif
}

// AppendShortest for a run of values, such as a board's probabilities,
// where the same value often comes again: without the standard to_chars, the
// texts of the last few values are kept (a small table by the value's bits)
// and written again without converting.
class ShortestDoubles {
public:
    void Append(std::string& out, double value) {
#if defined(__cpp_lib_to_chars)
        AppendShortest(out, value);
#else
        std::uint64_t bits = 0;
        std::memcpy(&bits, &value, sizeof bits);
        Entry& entry = entries_[(bits ^ (bits >> 29) ^ (bits >> 47)) % kEntries];
        if (!entry.used || entry.bits != bits) {
            entry.text.clear();
            AppendShortestPortable(entry.text, value);
            entry.bits = bits;
            entry.used = true;
        }
        out += entry.text;
#endif
    }

private:
    struct Entry {
        std::uint64_t bits = 0;
        bool used = false;
        std::string text;
    };
    static constexpr std::size_t kEntries = 64;
    Entry entries_[kEntries];
};

}  // namespace brenlow3::detail
