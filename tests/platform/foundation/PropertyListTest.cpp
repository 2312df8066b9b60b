/*
 * Feeds PropertyList sound, damaged and oversized input in both the XML and the binary form. Small
 * builders put binary files together object by object, so a case can state just the bytes it is
 * about, and others scale the nesting up to and past the parser's limits. Most tests parse bytes
 * in memory; the last one places files, a pipe and a link in a temporary folder to check what read
 * accepts. The random damage comes from fixed starting values, so a failing round repeats on the
 * next run.
 */
#include <gtest/gtest.h>

#include <sys/stat.h>
#include <unistd.h>

#include <cstdint>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "platform/foundation/PropertyList.h"
#include "support/FifoGuard.h"
#include "support/TemporaryFolder.h"

using namespace vintrel::foundation;

namespace {

constexpr char kXml[] = R"(<?xml version="1.0" encoding="UTF-8"?>
<plist version="1.0">
<dict>
	<key>Blob</key>
	<data>
	AAE=
	</data>
	<key>CFBundleExecutable</key>
	<string>Example</string>
	<key>CFBundleIdentifier</key>
	<string>com.example.app</string>
	<key>Count</key>
	<integer>3</integer>
	<key>Flag</key>
	<true/>
	<key>Items</key>
	<array>
		<string>a</string>
		<string>ü</string>
	</array>
	<key>Negative</key>
	<integer>-5</integer>
	<key>Ratio</key>
	<real>0.5</real>
</dict>
</plist>
)";

// The same dictionary in the binary form.
constexpr char kBinary[] =
    "\x62\x70\x6c\x69\x73\x74\x30\x30\xd8\x01\x02\x03\x04\x05\x06\x07\x08\x09\x0a\x0b"
    "\x0c\x0d\x0e\x11\x12\x54\x42\x6c\x6f\x62\x5f\x10\x12\x43\x46\x42\x75\x6e\x64\x6c"
    "\x65\x45\x78\x65\x63\x75\x74\x61\x62\x6c\x65\x5f\x10\x12\x43\x46\x42\x75\x6e\x64"
    "\x6c\x65\x49\x64\x65\x6e\x74\x69\x66\x69\x65\x72\x55\x43\x6f\x75\x6e\x74\x54\x46"
    "\x6c\x61\x67\x55\x49\x74\x65\x6d\x73\x58\x4e\x65\x67\x61\x74\x69\x76\x65\x55\x52"
    "\x61\x74\x69\x6f\x42\x00\x01\x57\x45\x78\x61\x6d\x70\x6c\x65\x5f\x10\x0f\x63\x6f"
    "\x6d\x2e\x65\x78\x61\x6d\x70\x6c\x65\x2e\x61\x70\x70\x10\x03\x09\xa2\x0f\x10\x51"
    "\x61\x61\x00\xfc\x13\xff\xff\xff\xff\xff\xff\xff\xfb\x23\x3f\xe0\x00\x00\x00\x00"
    "\x00\x00\x08\x19\x1e\x33\x48\x4e\x53\x59\x62\x68\x6b\x73\x85\x87\x88\x8b\x8d\x90"
    "\x99\x00\x00\x00\x00\x00\x00\x01\x01\x00\x00\x00\x00\x00\x00\x00\x13\x00\x00\x00"
    "\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\x00\xa2";

std::string_view xml() { return {kXml, sizeof kXml - 1}; }
// The length is given explicitly because the data holds zero bytes, at which a plain C string
// would end. The 1 taken off is the literal's closing NUL, which would otherwise shift the trailer
// away from the end of the data.
std::string_view binary() { return {kBinary, sizeof kBinary - 1}; }

// Writes the most significant byte first: 0x0102 with width 2 becomes 01 02. Bits above the width
// are dropped, so a value must fit it; at width 1 an offset of 256 would be written as 0.
void appendBigEndian(std::string& out, std::uint64_t value, int width) {
    for (int k = width - 1; k >= 0; --k) out += static_cast<char>((value >> (8 * k)) & 0xFF);
}

// A binary property list of `objects` (markers and contents, written in order), the first
// being the top; offsets and references are `width` bytes wide.
std::string binaryPlist(const std::vector<std::string>& objects, int width = 1) {
    std::string out = "bplist00";
    std::vector<std::uint64_t> offsets;
    for (const auto& object : objects) {
        // Taken before the object is appended, so it is the place of its marker. The first offset
        // is 8, just after the header.
        offsets.push_back(out.size());
        out += object;
    }
    const std::uint64_t table = out.size();
    for (auto offset : offsets) appendBigEndian(out, offset, width);
    // Starts the 32-byte trailer: six zero bytes, two one-byte widths and three 8-byte numbers.
    // Readers find it by counting back from the end, so nothing may follow it.
    out += std::string(6, '\0');
    out += static_cast<char>(width);  // offset size
    out += static_cast<char>(width);  // reference size
    // The three numbers in their required order: how many objects there are, the index of the top
    // one (0, the first), and where the offset table starts.
    appendBigEndian(out, offsets.size(), 8);
    appendBigEndian(out, 0, 8);
    appendBigEndian(out, table, 8);
    return out;
}

// A binary property list of `depth` arrays, each holding the next; with `cycle` the innermost
// array holds the outermost instead of nothing.
std::string nestedBinary(int depth, bool cycle = false) {
    std::vector<std::string> objects;
    for (int k = 0; k < depth; ++k) {
        const bool last = k == depth - 1;
        // 0xA0 marks an empty array and 0xA1 an array of one element, whose reference follows.
        // With depth 3 and cycle set, object 0 refers to 1, 1 to 2, and 2 back to 0.
        std::string array(1, last && !cycle ? '\xA0' : '\xA1');
        if (!last || cycle) appendBigEndian(array, last ? 0 : k + 1, 4);
        objects.push_back(std::move(array));
    }
    // Each array takes up to five bytes, so a hundred thousand of them reach offsets near 500,000,
    // and their indexes pass 65,535 as well. Four-byte widths hold both.
    return binaryPlist(objects, 4);
}

std::string bytes(std::initializer_list<int> values) {
    std::string out;
    for (int v : values) out += static_cast<char>(v);
    return out;
}

// `depth` arrays, each holding the next one twice: a few hundred bytes that a parser copying
// every reference expands to 2^depth values.
std::string doublingBinary(int depth) {
    std::vector<std::string> objects;
    // Object k names object k + 1 twice. References and offsets are one byte wide here, which
    // suits the depths used: at depth 40 the last object lies at offset 8 + 39 * 3 = 125.
    for (int k = 0; k + 1 < depth; ++k) objects.push_back(bytes({0xA2, k + 1, k + 1}));
    objects.push_back(bytes({0x09}));
    return binaryPlist(objects);
}

std::string nestedXml(int depth) {
    std::string out = "<?xml version=\"1.0\"?><plist version=\"1.0\">";
    for (int k = 0; k < depth; ++k) out += "<array>";
    for (int k = 0; k < depth; ++k) out += "</array>";
    return out + "</plist>";
}

// Counts arrays along the first elements only, which is enough for the builders above. An empty
// array counts 1 and a value of another kind 0, so three nested arrays give 3.
int nestingOf(const PropertyList& value) {
    const auto* items = value.arrayValue();
    if (!items) return 0;
    return 1 + (items->empty() ? 0 : nestingOf(items->front()));
}

TEST(PropertyListTest, XmlAndBinaryFormsReadAsTheSameValues) {
    auto fromXml = PropertyList::parse(xml());
    auto fromBinary = PropertyList::parse(binary());
    ASSERT_TRUE(fromXml);
    ASSERT_TRUE(fromBinary);
    EXPECT_EQ(*fromXml, *fromBinary);

    // Equality alone would also hold if both forms were misread in the same way, so each is
    // checked against the expected values too.
    for (const auto& value : {*fromXml, *fromBinary}) {
        ASSERT_NE(value.dictionaryValue(), nullptr);
        EXPECT_EQ(value.stringForKey("CFBundleIdentifier"), "com.example.app");
        EXPECT_EQ(value.stringForKey("CFBundleExecutable"), "Example");
        EXPECT_EQ(value.valueForKey("Count")->integerValue(), 3);
        EXPECT_EQ(value.valueForKey("Negative")->integerValue(), -5);
        EXPECT_EQ(value.valueForKey("Flag")->booleanValue(), true);
        EXPECT_EQ(value.valueForKey("Ratio")->realValue(), 0.5);
        EXPECT_EQ(*value.valueForKey("Blob")->dataValue(), Data(std::vector<std::uint8_t>{0, 1}));
        EXPECT_EQ(*value.valueForKey("Items"),
                  PropertyList::array({PropertyList::string("a"), PropertyList::string("ü")}));
        // Accessors never convert between kinds.
        EXPECT_EQ(value.stringForKey("Count"), std::nullopt);
        EXPECT_EQ(value.valueForKey("Count")->realValue(), std::nullopt);
        EXPECT_EQ(value.valueForKey("Missing"), nullptr);
    }
}

TEST(PropertyListTest, NestingUpToTheLimitReads) {
    for (const auto& bytes : {nestedXml(PropertyList::kMaxDepth), nestedBinary(PropertyList::kMaxDepth)}) {
        auto value = PropertyList::parse(bytes);
        ASSERT_TRUE(value);
        // Measuring the depth catches a parser that accepts the input but cuts off the inner
        // arrays.
        EXPECT_EQ(nestingOf(*value), PropertyList::kMaxDepth);
    }
}

TEST(PropertyListTest, DamagedOrHostileInputIsRefusedWithoutCrashing) {
    // With nine bytes gone, the last 32 bytes no longer line up with the trailer, so its fields
    // are read from the wrong places.
    const std::string truncatedBinary(binary().substr(0, binary().size() - 9));
    // Half of the text ends inside the dictionary, with elements still open.
    const std::string truncatedXml(xml().substr(0, xml().size() / 2));
    const struct {
        const char* what;
        std::string bytes;
    } cases[] = {
        {"empty", ""},
        {"plain text", "CFBundleIdentifier = com.example.app"},
        {"JSON", "{\"CFBundleIdentifier\": \"com.example.app\"}"},
        {"truncated XML", truncatedXml},
        {"truncated binary", truncatedBinary},
        {"binary header only", "bplist00"},
        {"binary header and zeros", "bplist00" + std::string(40, '\0')},
        {"XML nested past the limit", nestedXml(PropertyList::kMaxDepth + 1)},
        {"XML nested a hundred thousand deep", nestedXml(100000)},
        {"binary nested past the limit", nestedBinary(PropertyList::kMaxDepth + 1)},
        {"binary nested a hundred thousand deep", nestedBinary(100000)},
        {"binary array that holds itself", nestedBinary(3, true)},
    };
    for (const auto& c : cases) EXPECT_FALSE(PropertyList::parse(c.bytes)) << c.what;

    // Every single-byte corruption of both forms either parses or is refused; none may crash.
    for (std::string_view original : {xml(), binary()}) {
        std::uint32_t state = 12345;
        for (int round = 0; round < 3000; ++round) {
            // A fresh copy each round keeps the damage to one byte instead of letting it build up.
            std::string bytes(original);
            state = state * 1103515245 + 12345;
            bytes[(state >> 8) % bytes.size()] = static_cast<char>(state >> 24);
            (void)PropertyList::parse(bytes);
        }
    }
}

TEST(PropertyListTest, BinaryObjectTablesThatWouldAbortOrExhaustTheParserAreRefused) {
    // 0xD1 is a dictionary of one pair: its key is object 1, the bytes under test, and its value
    // is object 2, the boolean true (0x09).
    const auto dictionary = [](const std::string& key) { return binaryPlist({bytes({0xD1, 1, 2}), key, bytes({0x09})}); };
    // In a marker the high four bits give the kind and the low four a count or size. 0x53 is an
    // ASCII string of three characters, 0x61 a UTF-16 string of one unit, and 0x5E claims 14
    // characters where two follow. 0x5F says that the length follows as an integer object, but
    // 0x23 starts a real. 0x15 is an integer of 2^5 = 32 bytes.
    const struct {
        const char* what;
        std::string bytes;
    } refused[] = {
        {"UTF-16 key holding U+0000", dictionary(bytes({0x61, 0x00, 0x00}))},
        {"ASCII key holding NUL", dictionary(bytes({0x53, 'a', 0x00, 'b'}))},
        {"key that is a number", dictionary(bytes({0x10, 0x05}))},
        {"key that is an array", binaryPlist({bytes({0xD1, 0, 1}), bytes({0x09})})},
        {"UTF-16 key with a lone high surrogate", dictionary(bytes({0x61, 0xD8, 0x3D}))},
        {"UTF-16 key with a lone low surrogate", dictionary(bytes({0x62, 0xDE, 0x00, 0x00, 0x41}))},
        {"ASCII string with a byte above 127", binaryPlist({bytes({0xA1, 1}), bytes({0x52, 'a', 0xE9})})},
        {"reference past the object table", binaryPlist({bytes({0xA1, 7}), bytes({0x09})})},
        {"string longer than the object area", binaryPlist({bytes({0xA1, 1}), bytes({0x5E, 'a', 'b'})})},
        {"length that is no integer", binaryPlist({bytes({0xA1, 1}), bytes({0x5F, 0x23, 0, 0, 0, 0, 0, 0, 0, 2})})},
        {"integer of 32 bytes", binaryPlist({bytes({0xA1, 1}), bytes({0x15, 0x01})})},
        {"null, which the parser has no value for", binaryPlist({bytes({0xA1, 1}), bytes({0x00})})},
        {"unknown marker", binaryPlist({bytes({0xA1, 1}), bytes({0x90})})},
        {"shared references expanding to 2^40 values", doublingBinary(40)},
    };
    for (const auto& c : refused) EXPECT_FALSE(PropertyList::parse(c.bytes)) << c.what;

    // Sound files that come close stay readable.
    auto values = PropertyList::parse(binaryPlist({bytes({0xD2, 1, 2, 3, 4}), bytes({0x62, 0xD8, 0x3D, 0xDE, 0x00}),
                                                   bytes({0x51, 'k'}), bytes({0x53, 'a', 0x00, 'b'}),
                                                   bytes({0x62, 0x00, 0x00, 0x00, 0x41})}));
    // 0xD2 lists both key references before both value references, so object 1 goes with 3 and
    // object 2 with 4. The units D83D DE00 of the first key form one code point, looked up below
    // by its four UTF-8 bytes.
    ASSERT_TRUE(values);
    // A surrogate pair in a key, and U+0000 in values, which are only text (the parser may cut them there).
    EXPECT_TRUE(values->stringForKey("\xF0\x9F\x98\x80"));
    EXPECT_TRUE(values->stringForKey("k"));
    auto shared = PropertyList::parse(doublingBinary(16));
    ASSERT_TRUE(shared) << "2^16 values are within the limit";
    // The innermost of the 16 objects is a boolean, which leaves 15 arrays. Expanded, they make
    // 2^16 - 1 values, 2^15 of them booleans.
    EXPECT_EQ(nestingOf(*shared), 15);

    // Random damage to several bytes at once of a file with UTF-16 keys: refused or read,
    // never an abort.
    const std::string seed = binaryPlist({bytes({0xD2, 1, 2, 3, 4}), bytes({0x61, 0x00, 0x6B}), bytes({0x51, 'z'}),
                                          bytes({0xA2, 5, 6}), bytes({0x10, 0x05}), bytes({0x62, 0xD8, 0x3D, 0xDE, 0x00}),
                                          bytes({0x33, 0, 0, 0, 0, 0, 0, 0, 0})});
    // The undamaged file has to parse, or the rounds below would only test input that was refused
    // from the start.
    ASSERT_TRUE(PropertyList::parse(seed));
    std::uint32_t state = 2024;
    for (int round = 0; round < 20000; ++round) {
        std::string damaged = seed;
        // One to four bytes are damaged, by round number. The generator runs on from round to
        // round, so the places and values keep changing.
        for (int k = 0; k < 1 + round % 4; ++k) {
            state = state * 1103515245 + 12345;
            damaged[(state >> 8) % damaged.size()] = static_cast<char>(state >> 24);
        }
        (void)PropertyList::parse(damaged);
    }
}

TEST(PropertyListTest, OnlyRegularFilesAreRead) {
    const vintrel::test_support::TemporaryFolder temporary("vintrel-plist");
    ASSERT_TRUE(temporary.created());
    const std::string& folder = temporary.path();
    // The unnamed stream is destroyed at the end of the statement, so the file is complete and
    // closed before anything reads it.
    std::ofstream(folder + "/Info.plist") << xml();
    ASSERT_EQ(::mkfifo((folder + "/Pipe.plist").c_str(), 0600), 0);

    // The padding brings the file to kMaxFileSize + 1 bytes, one past the limit.
    std::ofstream(folder + "/Large.plist") << std::string(PropertyList::kMaxFileSize - xml().size() + 1, ' ') << xml();
    // The device behind the link never reaches an end, so reading until end of file would not
    // return. The link's target has to be judged, not its name.
    ASSERT_EQ(::symlink("/dev/zero", (folder + "/Zeros.plist").c_str()), 0);

    EXPECT_TRUE(PropertyList::read(folder + "/Info.plist"));
    // Opening a pipe for reading normally waits for a writer, and there is none here, so the call
    // runs under a guard that checks it returns.
    EXPECT_TRUE(vintrel::test_support::returnsWithoutWaitingOn(
        folder + "/Pipe.plist", [&] { EXPECT_FALSE(PropertyList::read(folder + "/Pipe.plist")); }));
    EXPECT_FALSE(PropertyList::read(folder + "/Zeros.plist"));
    EXPECT_FALSE(PropertyList::read(folder + "/Large.plist"));
    EXPECT_FALSE(PropertyList::read(folder));
    EXPECT_FALSE(PropertyList::read(folder + "/Missing.plist"));
}

}  // namespace
