/*
 * Checks that Uuid turns hyphenated text into 16 bytes and back, refuses text of any other layout,
 * and marks random values as version 4.
 */
#include <gtest/gtest.h>

#include <set>

#include "platform/foundation/Uuid.h"

using namespace vintrel::foundation;

namespace {

TEST(Uuid, ParsesEitherCaseAndWritesUpperCase) {
    auto lower = Uuid::parse("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
    auto upper = Uuid::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    ASSERT_TRUE(lower && upper);
    EXPECT_EQ(*lower, *upper);
    EXPECT_EQ(lower->uuidString(), "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    EXPECT_EQ(lower->bytes()[0], 0xE6);
    EXPECT_EQ(lower->bytes()[15], 0x5F);
    EXPECT_EQ(Uuid().uuidString(), "00000000-0000-0000-0000-000000000000");
}

TEST(Uuid, RejectsMalformedText) {
    const char* cases[] = {
        "",
        "E621E1F8C36C495A93FC0C247A3E6E5F",        // no hyphens
        "{E621E1F8-C36C-495A-93FC-0C247A3E6E5F}",  // braces
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5",     // short
        "E621E1F8-C36C-495A-93FC-0C247A3E6E5F0",   // long
        "E621E1F8-C36C-495A-93FC_0C247A3E6E5F",    // wrong separator
        "E621E1F-8C36C-495A-93FC-0C247A3E6E5F",    // hyphen misplaced
        "G621E1F8-C36C-495A-93FC-0C247A3E6E5F",    // not hex
        " 621E1F8-C36C-495A-93FC-0C247A3E6E5F",
    };
    for (const char* text : cases) EXPECT_FALSE(Uuid::parse(text)) << text;
}

TEST(Uuid, RandomIsVersion4AndDistinct) {
    std::set<Uuid> seen;
    for (int i = 0; i < 200; ++i) {
        Uuid u = Uuid::random();
        // The high half of byte 6 holds the version, so the byte runs from 0x40 to 0x4F. The top
        // two bits of byte 8 are the variant, binary 10, so it runs from 0x80 to 0xBF.
        EXPECT_EQ(u.bytes()[6] >> 4, 4);
        EXPECT_EQ(u.bytes()[8] & 0xC0, 0x80);
        EXPECT_EQ(Uuid::parse(u.uuidString()), u);
        seen.insert(u);
    }
    // The set drops equal values, so one repeat among the 200 would leave 199.
    EXPECT_EQ(seen.size(), 200u);
}

}  // namespace
