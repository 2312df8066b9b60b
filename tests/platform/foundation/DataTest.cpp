#include <gtest/gtest.h>

#include "platform/foundation/Data.h"

using namespace vintrel::foundation;

namespace {

TEST(Base64, EncodesWithPaddingAndDecodesBack) {
    struct Case {
        std::string bytes;
        const char* text;
    };
    const Case cases[] = {
        {"", ""},
        {"f", "Zg=="},
        {"fo", "Zm8="},
        {"foo", "Zm9v"},
        {"foobar", "Zm9vYmFy"},
        {"{}", "e30="},
        {std::string("\xFB\xFF\x00", 3), "+/8A"},
    };
    for (const auto& c : cases) {
        Data data = Data::fromString(c.bytes);
        EXPECT_EQ(data.base64EncodedString(), c.text);
        EXPECT_EQ(Data::fromBase64(c.text), data) << c.text;
    }
}

TEST(Base64, RejectsAnythingNotStrictlyPadded) {
    const char* cases[] = {
        "Zg",         // padding missing
        "Zg=",        // padding short
        "Zm9",        // length not a multiple of 4
        "Zg==Zg==",   // padding in the middle
        "Z===",       // too much padding
        "====",
        "Zm9v\n",     // line break
        " Zm9v",      // white space
        "Zm9v YmFy",
        "Zm-v",       // URL-safe alphabet
        "Zm_v",
        "Zm=v",
    };
    for (const char* text : cases) EXPECT_FALSE(Data::fromBase64(text)) << text;
}

}  // namespace
