// Locale-free number conversions: std::to_chars (or printf) and strtod_l in the C locale.
#include "number_format.hpp"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <system_error>

namespace zentrivox {
namespace {

// Writes "+INF" and friends right-aligned to `width`; false for a finite value.
bool appendNonFinite(std::string& out, double value, int width) {
    if (std::isfinite(value)) return false;
    const char* text = std::isnan(value) ? (std::signbit(value) ? "-NAN" : "+NAN")
                                         : (std::signbit(value) ? "-INF" : "+INF");
    if (width > 4) out.append(static_cast<std::size_t>(width - 4), ' ');
    out.append(text);
    return true;
}

// "00" to "99", two characters each.
constexpr char kDigitPairs[] =
    "00010203040506070809101112131415161718192021222324252627282930313233343536373839"
    "40414243444546474849505152535455565758596061626364656667686970717273747576777879"
    "8081828384858687888990919293949596979899";

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

// Some standard libraries (the one WebAssembly builds use) have no floating-point std::to_chars.
// printf with the same precision rounds the exact binary value the same way, so it writes the
// same bytes, once the C locale is in force for the conversion.
#if defined(__cpp_lib_to_chars) && !defined(ZENTRIVOX_NUMBERS_BY_PRINTF)
char* writeGeneral(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::general, 6).ptr;
}
char* writeFixed2(char* first, char* last, double value) {
    return std::to_chars(first, last, value, std::chars_format::fixed, 2).ptr;
}
#else
char* writeInCLocale(char* first, char* last, const char* format, double value) {
    const locale_t previous = uselocale(cLocale());
    const int length = std::snprintf(first, static_cast<std::size_t>(last - first), format, value);
    uselocale(previous);
    return first + length;
}
char* writeGeneral(char* first, char* last, double value) {
    return writeInCLocale(first, last, "%g", value);
}
char* writeFixed2(char* first, char* last, double value) {
    return writeInCLocale(first, last, "%.2f", value);
}
#endif

}  // namespace

void appendGeneral(std::string& out, double value) {
    if (appendNonFinite(out, value, 0)) return;
    char buffer[32];
    out.append(buffer, writeGeneral(buffer, buffer + sizeof buffer, value));
}

char* writeCell(char* out, double value) {
    const double magnitude = std::fabs(value);
    // Below 1e6 the hundredths fit in 27 bits and every k + 1/2 is a double. Rounding is monotonic,
    // so magnitude * 100 rounded lies on the same side of k + 1/2 as the exact product, or on it:
    // only then does it take the exact expansion to round as printf does.
    if (magnitude < 1e6) {
        const double scaled = magnitude * 100;
        const auto whole = static_cast<std::uint32_t>(scaled);  // floor: scaled is not negative
        const double fraction = scaled - whole;  // exact: whole is the integer part of scaled
        if (fraction != 0.5) {
            const std::uint32_t hundredths = whole + (fraction > 0.5 ? 1 : 0);
            std::uint32_t integer = hundredths / 100;
            char digits[8];
            char* first = digits + sizeof digits;
            for (; integer >= 100; integer /= 100) {
                first -= 2;
                std::memcpy(first, kDigitPairs + 2 * (integer % 100), 2);
            }
            if (integer >= 10) {
                first -= 2;
                std::memcpy(first, kDigitPairs + 2 * integer, 2);
            } else {
                *--first = static_cast<char>('0' + integer);
            }
            const auto count = static_cast<std::size_t>(digits + sizeof digits - first);
            if (count == 1) *out++ = ' ';  // "+d.dd" is one short of the width
            *out++ = std::signbit(value) ? '-' : '+';
            std::memcpy(out, first, count);
            out += count;
            out[0] = '.';
            std::memcpy(out + 1, kDigitPairs + 2 * (hundredths % 100), 2);
            out[3] = ' ';
            return out + 4;
        }
    }
    std::string_view nonFinite;
    if (std::isnan(value)) {
        nonFinite = std::signbit(value) ? "  -NAN " : "  +NAN ";
    } else if (std::isinf(value)) {
        nonFinite = std::signbit(value) ? "  -INF " : "  +INF ";
    }
    if (!nonFinite.empty()) {
        std::memcpy(out, nonFinite.data(), nonFinite.size());
        return out + nonFinite.size();
    }
    // std::to_chars with a precision rounds the exact binary value as printf does.
    char buffer[kMaxCellLength + 1];  // printf's terminator too
    char* digits = buffer + 1;
    char* const end = writeFixed2(digits, buffer + sizeof buffer, value);
    char* first = digits;
    if (*digits != '-') *--first = '+';
    const auto length = static_cast<std::size_t>(end - first);
    if (length < 6) {
        std::memset(out, ' ', 6 - length);
        out += 6 - length;
    }
    std::memcpy(out, first, length);
    out += length;
    *out++ = ' ';
    return out;
}

void appendCell(std::string& out, double value) {
    char cell[kMaxCellLength];
    out.append(cell, writeCell(cell, value));
}

std::optional<double> readValue(const char* text, const char** end) {
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, cLocale());
    if (end != nullptr) *end = stop;
    if (stop == text) return std::nullopt;
    return value;
}

}  // namespace zentrivox
