// Locale-free number conversions: std::to_chars and strtod_l in the C locale.
#include "number_format.hpp"

#include <locale.h>
#include <charconv>
#include <clocale>
#include <cmath>
#include <cstdlib>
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

locale_t cLocale() {
    static const locale_t locale = newlocale(LC_ALL_MASK, "C", static_cast<locale_t>(0));
    return locale;
}

}  // namespace

void appendGeneral(std::string& out, double value) {
    if (appendNonFinite(out, value, 0)) return;
    char buffer[32];
    const auto result =
        std::to_chars(buffer, buffer + sizeof buffer, value, std::chars_format::general, 6);
    out.append(buffer, result.ptr);
}

void appendCell(std::string& out, double value) {
    if (!appendNonFinite(out, value, 6)) {
        // Room for the sign, 309 integer digits of DBL_MAX, the point and two decimals.
        char buffer[320];
        char* digits = buffer + 1;
        const auto result =
            std::to_chars(digits, buffer + sizeof buffer, value, std::chars_format::fixed, 2);
        char* first = digits;
        if (*digits != '-') *--first = '+';
        const auto length = static_cast<std::size_t>(result.ptr - first);
        if (length < 6) out.append(6 - length, ' ');
        out.append(first, length);
    }
    out.push_back(' ');
}

std::optional<double> readValue(const char* text, const char** end) {
    char* stop = nullptr;
    const double value = strtod_l(text, &stop, cLocale());
    if (end != nullptr) *end = stop;
    if (stop == text) return std::nullopt;
    return value;
}

}  // namespace zentrivox
