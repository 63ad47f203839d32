// Windows-1252 to UTF-8: the code page's table, and the ASCII runs copied in blocks.
#include <gtest/gtest.h>

#include <string>

#include "text_encoding.hpp"

namespace zentrivox::test {
namespace {

std::string utf8Of(std::string_view windows1252) {
    std::string out;
    appendUtf8FromWindows1252(out, windows1252);
    return out;
}

TEST(TextEncoding, CodePageBytes) {
    const struct {
        const char* windows1252;
        const char* utf8;
    } cases[] = {
        {"Tens\xE3o", "Tens\xC3\xA3o"},  // Latin-1 range
        {"\x80", "\xE2\x82\xAC"},        // euro sign
        {"\x81", "\xC2\x81"},            // undefined: the C1 control of the same value
        {"\x9F", "\xC5\xB8"},            // Y with diaeresis
        {"\xA0\xFF", "\xC2\xA0\xC3\xBF"},
        {"a\x7F", "a\x7F"},
        {"", ""},
    };
    for (const auto& c : cases)
        EXPECT_EQ(utf8Of(c.windows1252), c.utf8) << c.windows1252;
    std::string appended = "x";
    appendUtf8FromWindows1252(appended, "\xE9");
    EXPECT_EQ(appended, "x\xC3\xA9");
}

TEST(TextEncoding, BlocksGiveWhatByteByByteGives) {
    // High bytes at every position of texts around the block size, alone and in runs, against
    // the conversion of each byte on its own.
    for (std::size_t length = 0; length <= 100; ++length) {
        for (std::size_t at = 0; at <= length; ++at) {
            for (const std::size_t run : {1, 2, 40}) {
                std::string text(length, 'a');
                for (std::size_t k = at; k < at + run && k < length; ++k)
                    text[k] = static_cast<char>(0x80 + (k * 7) % 128);
                std::string expected;
                for (const char ch : text)
                    expected += utf8Of(std::string_view(&ch, 1));
                ASSERT_EQ(utf8Of(text), expected) << length << " " << at << " " << run;
            }
        }
    }
}

TEST(TextEncoding, BackToWindows1252) {
    EXPECT_EQ(windows1252FromUtf8("Tens\xC3\xA3o \xE2\x82\xAC"), "Tens\xE3o \x80");
    EXPECT_EQ(windows1252FromUtf8("\xE4\xB8\xAD"), "?");  // not in the code page
    EXPECT_EQ(windows1252FromUtf8("\xC3"), "?");          // cut short
}

}  // namespace
}  // namespace zentrivox::test
