/*
 * Checks the JSON layer from text to value and back, along with the strict readers that take typed
 * values out of a document. Parsing must throw JsonError for malformed, badly encoded or too
 * deeply nested text. Writing must give the same bytes for the same value, with sorted keys,
 * whether the value is written whole or streamed call by call. Numbers and strings are also
 * written and parsed again, so that the two halves are held to each other.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <string>

#include "platform/foundation/JsonValue.h"

using namespace vintrel::foundation;

namespace {

// Builds properly closed arrays, so nested(3) is "[[[]]]". Depth is then the only reason such a
// text can be refused.
std::string nested(int depth) { return std::string(depth, '[') + std::string(depth, ']'); }

TEST(JsonParse, RejectsMalformedInput) {
    struct Case {
        const char* name;
        std::string text;
    };
    // The byte rows each break UTF-8 in a different way: C3 28 is a lead byte without its
    // continuation, C0 AF spells a slash in two bytes where one is required, and ED A0 80 encodes
    // a surrogate. "1e400" is well formed but above the largest double, about 1.8e308. The last
    // row must end in JsonError even though 100000 brackets are opened and none is closed.
    const Case cases[] = {
        {"empty", ""},
        {"only white space", " \n\t "},
        {"truncated object", R"({"a": [1, 2)"},
        {"truncated string", R"({"a": "abc)"},
        {"truncated literal", "tru"},
        {"trailing garbage", R"({"a": 1} x)"},
        {"two values", "1 2"},
        {"trailing comma", "[1, 2,]"},
        {"single quotes", "{'a': 1}"},
        {"invalid UTF-8 byte", "\"\xC3\x28\""},
        {"overlong encoding", "\"\xC0\xAF\""},
        {"encoded surrogate", "\"\xED\xA0\x80\""},
        {"lone escaped surrogate", R"("\ud800")"},
        {"raw control character", "\"a\x01b\""},
        {"number overflow", "1e400"},
        {"leading zero", "01"},
        {"NaN literal", "NaN"},
        {"too deep", nested(kMaxJsonDepth + 1)},
        {"too deep, unterminated", std::string(100000, '[')},
    };
    for (const auto& c : cases) {
        EXPECT_THROW(parseJson(c.text), JsonError) << c.name;
    }
}

// The limit is inclusive: kMaxJsonDepth levels parse, and one more is refused by the test above.
TEST(JsonParse, AcceptsDepthAtLimitAndBracketsInsideStrings) {
    EXPECT_NO_THROW(parseJson(nested(kMaxJsonDepth)));
    // Brackets inside strings, and escaped quotes before them, are not nesting.
    std::string text = R"(["\"[[[[", ")" + std::string(kMaxJsonDepth * 2, '[') + R"("])";
    // Two elements show that the escaped quote did not end the first string early and that the
    // second, with twice the permitted number of brackets, was read as plain text.
    EXPECT_EQ(parseJson(text).size(), 2u);
}

TEST(JsonParse, ReadsValuesExactly) {
    // Escapes, including a surrogate pair, decode to UTF-8.
    EXPECT_EQ(parseJson(R"("a\u00e9\ud83d\ude00\n\/")").get<std::string>(), "a\xC3\xA9\xF0\x9F\x98\x80\n/");
    // A byte-order mark before the value is tolerated; a repeated key keeps its last value.
    EXPECT_EQ(parseJson("\xEF\xBB\xBF[1]").size(), 1u);
    EXPECT_EQ(parseJson(R"({"k": 1, "k": 2})")["k"].get<int>(), 2);
    // Number kinds: integers stay integers over the whole 64-bit range, -0 and fractions are doubles,
    // and an underflowing exponent reads as zero rather than failing.
    EXPECT_TRUE(parseJson("-9223372036854775808").is_number_integer());
    EXPECT_EQ(parseJson("-9223372036854775808").get<std::int64_t>(), std::numeric_limits<std::int64_t>::min());
    // This is 2^64 - 1, too large for a signed 64-bit integer, so it must be kept as unsigned and
    // not rounded to a double.
    EXPECT_TRUE(parseJson("18446744073709551615").is_number_unsigned());
    const Json negativeZero = parseJson("-0.0");
    EXPECT_TRUE(negativeZero.is_number_float());
    // The sign has to be tested by itself because -0.0 == 0.0 is true.
    EXPECT_TRUE(std::signbit(negativeZero.get<double>()));
    EXPECT_EQ(parseJson("1e-400").get<double>(), 0.0);
    EXPECT_EQ(parseJson("0.1").get<double>(), 0.1);
}

// A member can be absent or present with null, and the two helpers treat this differently.
// json::optional gives a null pointer in both cases, so its caller cannot tell them apart.
// json::require throws only for the absent member and hands back a null value as it is.
TEST(JsonParse, KeepsMissingDistinctFromNull) {
    Json doc = parseJson(R"({"a": null, "b": 1})");
    EXPECT_TRUE(doc.contains("a"));
    EXPECT_TRUE(doc["a"].is_null());
    EXPECT_FALSE(doc.contains("c"));
    EXPECT_EQ(json::optional(doc, "a"), nullptr);
    EXPECT_EQ(json::optional(doc, "c"), nullptr);
    ASSERT_NE(json::optional(doc, "b"), nullptr);
    EXPECT_THROW(json::require(doc, "c", "doc"), JsonError);
    EXPECT_TRUE(json::require(doc, "a").is_null());
}

TEST(JsonWrite, PrettySortedDeterministicForm) {
    // The members are given out of order on purpose, at the top level and in the nested object, so
    // the expected text proves sorting at both depths. Empty containers stay on one line, and the
    // colon has a space on each side.
    Json value = parseJson(R"({"zeta": [1, {"b": true, "a": null}], "alpha": {}, "mid": [], "s": "x"})");
    const char* expected =
        "{\n"
        "  \"alpha\" : {},\n"
        "  \"mid\" : [],\n"
        "  \"s\" : \"x\",\n"
        "  \"zeta\" : [\n"
        "    1,\n"
        "    {\n"
        "      \"a\" : null,\n"
        "      \"b\" : true\n"
        "    }\n"
        "  ]\n"
        "}";
    EXPECT_EQ(writeJson(value), expected);
    // Insertion order never shows: the same members built the other way round give the same bytes.
    Json reversed = Json::object();
    reversed["s"] = "x";
    reversed["mid"] = Json::array();
    reversed["alpha"] = Json::object();
    // The inner braces become an object because each element is a pair starting with a string;
    // Json::array is spelled out so that the outer list cannot be read in another way.
    reversed["zeta"] = Json::array({1, Json{{"b", true}, {"a", nullptr}}});
    EXPECT_EQ(writeJson(reversed), expected);
    EXPECT_EQ(writeJson(value, {.prettyPrinted = false}), R"({"alpha":{},"mid":[],"s":"x","zeta":[1,{"a":null,"b":true}]})");
}

// Text written value by value is the text of the same value written whole, in both layouts;
// calls out of order are refused rather than written as broken JSON.
TEST(JsonWrite, StreamedTextMatchesTheWholeValue) {
    // Holds one of each awkward case: empty containers, a nested object, a slash, a line break, a
    // fraction and the largest unsigned integer. The calls below must follow the same sorted key
    // order as writeJson, or the texts would differ.
    const Json value = Json{{"alpha", Json::object()},
                            {"list", Json::array({1, -2.5, "a/b", nullptr, Json::array(), Json{{"k", false}}})},
                            {"n", std::uint64_t(18446744073709551615ull)},
                            {"text", "line\nbreak \u00e9"}};
    for (const bool pretty : {true, false}) {
        // The same options go to both writers, so layout and slash escaping cannot account for a
        // difference.
        JsonWriteOptions options{.prettyPrinted = pretty};
        JsonTextWriter writer(options);
        writer.beginObject();
        writer.key("alpha");
        writer.beginObject();
        writer.endObject();
        writer.key("list");
        writer.beginArray();
        writer.value(std::int64_t(1));
        writer.value(-2.5);
        writer.value("a/b");
        writer.null();
        writer.beginArray();
        writer.endArray();
        // A complete value may be handed over in the middle of a stream, and in the pretty layout
        // its lines must be indented for the depth at which it lands.
        writer.value(Json{{"k", false}});
        writer.endArray();
        writer.key("n");
        writer.value(std::uint64_t(18446744073709551615ull));
        writer.key("text");
        writer.value(std::string("line\nbreak \u00e9"));
        writer.endObject();
        EXPECT_EQ(writer.finish(), writeJson(value, options)) << (pretty ? "pretty" : "compact");
    }

    // Gives every sequence a fresh writer, so one refused call cannot affect the next. The check
    // passes if any step throws, which is why each sequence is kept to the few calls needed to
    // reach the bad one.
    auto refused = [](auto&& steps) {
        JsonTextWriter writer;
        EXPECT_THROW(steps(writer), JsonError);
    };
    refused([](JsonTextWriter& w) { w.beginObject(); w.value(true); });          // a member without its key
    refused([](JsonTextWriter& w) { w.beginArray(); w.key("k"); });              // a key in an array
    refused([](JsonTextWriter& w) { w.beginObject(); w.endArray(); });           // closed as the wrong kind
    refused([](JsonTextWriter& w) { w.beginObject(); w.key("k"); w.endObject(); });  // a key without a value
    refused([](JsonTextWriter& w) { w.beginArray(); w.finish(); });              // left open
    refused([](JsonTextWriter& w) { w.value(std::nan("")); });
}

TEST(JsonWrite, EscapesStrings) {
    struct Case {
        std::string input;
        bool withoutEscapingSlashes;
        std::string expected;
    };
    const Case cases[] = {
        {"file:///Applications/A.app/", false, R"("file:\/\/\/Applications\/A.app\/")"},
        {"file:///Applications/A.app/", true, R"("file:///Applications/A.app/")"},
        {"quote \" backslash \\", false, R"("quote \" backslash \\")"},
        {"\n\r\t\b\f\x01\x1f", false, R"("\n\r\t\b\f\u0001\u001f")"},
        {"Привет ✓ 😀", false, "\"Привет ✓ 😀\""},
        {std::string("nul\0in", 6), false, R"("nul\u0000in")"},
    };
    for (const auto& c : cases) {
        std::string text = writeJson(Json(c.input), {.withoutEscapingSlashes = c.withoutEscapingSlashes});
        EXPECT_EQ(text, c.expected);
        EXPECT_EQ(parseJson(text).get<std::string>(), c.input) << "must read back";
    }
    // FF can never occur in UTF-8, and a lone C3 is an unfinished sequence. Writing throws for
    // both and does not substitute a replacement character.
    EXPECT_THROW(writeJson(Json(std::string("bad \xFF byte"))), JsonError);
    EXPECT_THROW(writeJson(Json{{std::string("\xC3"), 1}}), JsonError) << "keys are strings too";
}

TEST(JsonWrite, NumbersInShortestRoundTripForm) {
    struct Case {
        Json value;
        const char* expected;
    };
    // A whole double loses its fraction in the text, so 1.0 is written "1" and would be read back
    // as an integer kind; its value is kept, its kind is not. Negative zero keeps its sign, and
    // exponents have at least two digits, as in "1e-07".
    const Case cases[] = {
        {Json(0), "0"},
        {Json(-42), "-42"},
        {Json(std::numeric_limits<std::int64_t>::min()), "-9223372036854775808"},
        {Json(std::numeric_limits<std::uint64_t>::max()), "18446744073709551615"},
        {Json(1.0), "1"},
        {Json(0.5), "0.5"},
        {Json(0.1), "0.1"},
        {Json(1e100), "1e+100"},
        {Json(1e-7), "1e-07"},
        {Json(-0.0), "-0"},
        {Json(123456789.123456), "123456789.123456"},
    };
    for (const auto& c : cases) EXPECT_EQ(writeJson(c.value), c.expected);

    // Compared exactly and without a tolerance. The list includes 5e-324, the smallest positive
    // double, and the largest finite one, where a digit too few would change the value.
    for (double d : {0.1, 1.0 / 3.0, 2.0 / 3.0 * 1e300, 5e-324, std::numeric_limits<double>::max(), 765432198.375}) {
        EXPECT_EQ(parseJson(writeJson(Json(d))).get<double>(), d) << writeJson(Json(d));
    }
}

// JSON has no spelling for these values. The second check puts the number inside an array inside
// an object, so testing only the outermost value would not be enough.
TEST(JsonWrite, RejectsNonFiniteNumbersAnywhere) {
    for (double d : {std::nan(""), std::numeric_limits<double>::infinity(), -std::numeric_limits<double>::infinity()}) {
        EXPECT_THROW(writeJson(Json(d)), JsonError);
        EXPECT_THROW(writeJson(Json{{"a", {1, d}}}), JsonError);
    }
}

TEST(JsonReaders, ReadIntegersStrictly) {
    struct Case {
        const char* text;
        bool ok;
        std::int64_t expected;
    };
    // What counts is the value, not the spelling: "1e3" and "1.0" are whole numbers and pass. The
    // limits are tight for doubles too. -2^63 is exactly representable and fits, while 2^63 is one
    // above the largest signed value. -9223372036854777856 is the next double below -2^63, 2048
    // further down, and must fail. A cast made before the range check would be undefined for such
    // values.
    const Case cases[] = {
        {"1", true, 1},
        {"1.0", true, 1},
        {"-0.0", true, 0},
        {"1e3", true, 1000},
        {"9223372036854775807", true, std::numeric_limits<std::int64_t>::max()},
        {"-9223372036854775808", true, std::numeric_limits<std::int64_t>::min()},
        {"-9223372036854775808.0", true, std::numeric_limits<std::int64_t>::min()},
        {"1.5", false, 0},
        {"9223372036854775808", false, 0},
        {"9223372036854775808.0", false, 0},
        {"18446744073709551616", false, 0},
        {"-9223372036854777856.0", false, 0},
        {"1e300", false, 0},
        {"\"1\"", false, 0},
        {"true", false, 0},
        {"null", false, 0},
        {"[1]", false, 0},
    };
    for (const auto& c : cases) {
        // Parsed outside the expectation, so a refusal must come from json::asInt64 and not from
        // the parser.
        Json value = parseJson(c.text);
        if (c.ok) {
            EXPECT_EQ(json::asInt64(value, "n"), c.expected) << c.text;
        } else {
            EXPECT_THROW(json::asInt64(value, "n"), JsonError) << c.text;
        }
    }
}

TEST(JsonReaders, RequireTheExactKind) {
    Json doc = parseJson(R"({"s": "text", "b": false, "n": 2.5, "i": 3, "o": {}, "a": [], "z": null})");
    // One member of each kind, so that every reader can be given a value of the wrong kind. The
    // only widening shown is json::asDouble accepting the integer 3 as 3.0.
    EXPECT_EQ(json::asString(doc["s"]), "text");
    EXPECT_FALSE(json::asBool(doc["b"]));
    EXPECT_EQ(json::asDouble(doc["n"]), 2.5);
    EXPECT_EQ(json::asDouble(doc["i"]), 3.0);
    EXPECT_NO_THROW(json::asObject(doc["o"]));
    EXPECT_NO_THROW(json::asArray(doc["a"]));

    EXPECT_THROW(json::asString(doc["i"]), JsonError);
    EXPECT_THROW(json::asBool(doc["i"]), JsonError) << "no number-to-bool coercion";
    EXPECT_THROW(json::asBool(doc["z"]), JsonError);
    EXPECT_THROW(json::asDouble(doc["s"]), JsonError);
    EXPECT_THROW(json::asObject(doc["a"]), JsonError);
    EXPECT_THROW(json::asArray(doc["o"]), JsonError);
    EXPECT_THROW(json::require(doc["a"], "x"), JsonError) << "require on a non-object";

    // Written as a try block because the message has to be inspected: it must contain the location
    // given by the caller, so that a bad setting can be found in a large document. FAIL() is
    // reached only if nothing was thrown.
    try {
        json::asString(doc["i"], "settings.gridSize.columns");
        FAIL();
    } catch (const JsonError& e) {
        EXPECT_NE(std::string(e.what()).find("settings.gridSize.columns"), std::string::npos) << e.what();
    }
}

}  // namespace
