// Windows-1252 <-> UTF-8: ASCII and Latin-1 map straight, 0x80..0x9F through a table.
#include "text_encoding.hpp"

#include "windows1252_literal.hpp"

#include <array>
#include <cstdint>
#include <cstring>

namespace zentrivox {
namespace {

char32_t codePointOf(unsigned char byte) {
    return byte >= 0x80 && byte <= 0x9F ? kWindows1252High[byte - 0x80] : byte;
}

void appendCodePoint(std::string& out, char32_t cp) {
    if (cp < 0x80) {
        out.push_back(static_cast<char>(cp));
    } else if (cp < 0x800) {
        out.push_back(static_cast<char>(0xC0 | (cp >> 6)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    } else {
        out.push_back(static_cast<char>(0xE0 | (cp >> 12)));
        out.push_back(static_cast<char>(0x80 | ((cp >> 6) & 0x3F)));
        out.push_back(static_cast<char>(0x80 | (cp & 0x3F)));
    }
}

char windows1252Byte(char32_t cp) {
    const int byte = windows1252ByteOf(cp);
    return byte < 0 ? '?' : static_cast<char>(byte);
}

}  // namespace

void appendUtf8FromWindows1252(std::string& out, std::string_view text) {
    // Logs are nearly all ASCII: copy each ASCII run in one piece, found 32 bytes at a time.
    const char* next = text.data();
    const char* const end = next + text.size();
    while (next != end) {
        const char* run = next;
        for (std::uint64_t words[4]; end - next >= 32; next += 32) {
            std::memcpy(words, next, 32);
            if (((words[0] | words[1] | words[2] | words[3]) & 0x8080808080808080u) != 0) break;
        }
        while (next != end && static_cast<unsigned char>(*next) < 0x80)
            ++next;
        out.append(run, next);
        if (next == end) break;
        appendCodePoint(out, codePointOf(static_cast<unsigned char>(*next++)));
    }
}

std::string windows1252FromUtf8(std::string_view text) {
    std::string out;
    out.reserve(text.size());
    std::size_t i = 0;
    while (i < text.size()) {
        const auto lead = static_cast<unsigned char>(text[i]);
        int length = lead < 0x80           ? 1
                     : (lead >> 5) == 0x6  ? 2
                     : (lead >> 4) == 0xE  ? 3
                     : (lead >> 3) == 0x1E ? 4
                                           : 0;
        char32_t cp = length == 1   ? lead
                      : length == 2 ? (lead & 0x1F)
                      : length == 3 ? (lead & 0x0F)
                                    : (lead & 0x07);
        bool valid = length != 0 && i + static_cast<std::size_t>(length) <= text.size();
        for (int k = 1; valid && k < length; ++k) {
            const auto next = static_cast<unsigned char>(text[i + static_cast<std::size_t>(k)]);
            valid = (next & 0xC0) == 0x80;
            cp = (cp << 6) | (next & 0x3F);
        }
        if (!valid) {
            out.push_back('?');
            ++i;
            continue;
        }
        out.push_back(windows1252Byte(cp));
        i += static_cast<std::size_t>(length);
    }
    return out;
}

}  // namespace zentrivox
