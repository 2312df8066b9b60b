/*
 * Pins down the JSON that carries a dragged application, and the equality and hashing of drag
 * sources and removal targets. Payloads are written with pasteboardData and read with
 * fromPasteboardData, which gives an empty optional for input it refuses. Two fixed UUIDs supply
 * the identifiers, and one of them serves as placement, block and application alike, so that
 * values with the same UUID can differ only by their case.
 */
#include <gtest/gtest.h>

#include <string>
#include <unordered_set>

#include "store/ApplicationDragPayload.h"
#include "store/DashboardRemovalTarget.h"

namespace vintrel {
namespace {

// Dereferences the parse result unchecked, so the text must be a valid UUID.
foundation::Uuid uuidText(const char* text) { return *foundation::Uuid::parse(text); }

const char* kApp = "11111111-1111-4111-8111-111111111111";
const char* kOther = "22222222-2222-4222-8222-222222222222";

ApplicationID app() { return ApplicationID(uuidText(kApp)); }
PlacementID placement() { return PlacementID(uuidText(kOther)); }
BlockID block() { return BlockID(uuidText(kOther)); }

// Spelled out by hand instead of going through the encoder, so the expected bytes do not depend on
// the code under test.
std::string appJson() { return std::string("{\"rawValue\":\"") + kApp + "\"}"; }
std::string otherJson() { return std::string("{\"rawValue\":\"") + kOther + "\"}"; }

TEST(ApplicationDragPayloadTest, WritesTheWireFormatAndReadsItBack) {
    struct Case {
        std::optional<ApplicationDragSource> source;
        std::string bytes;
    };
    // The comparison is byte for byte, so key order and the lack of spaces count. A payload
    // without a source omits the key rather than writing null, and a source is an object keyed by
    // its case name, with the identifier under "_0".
    const Case cases[] = {
        {std::nullopt, "{\"applicationID\":" + appJson() + "}"},
        {ApplicationDragSource::placement(placement()),
         "{\"applicationID\":" + appJson() + ",\"source\":{\"placement\":{\"_0\":" + otherJson() + "}}}"},
        {ApplicationDragSource::automaticBlock(block()),
         "{\"applicationID\":" + appJson() + ",\"source\":{\"automaticBlock\":{\"_0\":" + otherJson() + "}}}"},
        {ApplicationDragSource::search(), "{\"applicationID\":" + appJson() + ",\"source\":{\"search\":{}}}"},
    };
    for (const auto& c : cases) {
        ApplicationDragPayload payload{app(), c.source};
        EXPECT_EQ(payload.pasteboardData(), c.bytes);
        EXPECT_EQ(ApplicationDragPayload::fromPasteboardData(c.bytes), payload) << c.bytes;
    }
}

TEST(ApplicationDragPayloadTest, ReadsLenientlyWhereTheFormatAllowsAndRefusesTheRest) {
    const std::string id = "\"applicationID\":" + appJson();
    struct Case {
        std::string bytes;
        std::optional<ApplicationDragSource> expected;  // ignored when refused
        bool accepted;
    };
    // Unknown keys are ignored at every level tried here, and a null source reads as no source. A
    // source object must still name exactly one known case, and that case's value must be an
    // object: {"search":{},"x":true} passes, while {}, {"search":null} and search beside placement
    // are refused. The last row holds the byte 0xFF, which cannot occur in UTF-8.
    const Case cases[] = {
        {"{" + id + ",\"source\":null}", std::nullopt, true},
        {"{" + id + ",\"extra\":[1,2]}", std::nullopt, true},
        {"{" + id + ",\"source\":{\"search\":{},\"x\":true}}", ApplicationDragSource::search(), true},
        {"{" + id + ",\"source\":{\"search\":{\"x\":1}}}", ApplicationDragSource::search(), true},
        {"{" + id + ",\"source\":{\"placement\":{\"_0\":" + otherJson() + ",\"_1\":0}}}",
         ApplicationDragSource::placement(placement()), true},
        // Refused.
        {"{\"source\":{\"search\":{}}}", std::nullopt, false},
        {"{\"applicationID\":null}", std::nullopt, false},
        {"{\"applicationID\":{\"rawValue\":\"not-a-uuid\"}}", std::nullopt, false},
        {"{\"applicationID\":\"" + std::string(kApp) + "\"}", std::nullopt, false},
        {"{" + id + ",\"source\":{}}", std::nullopt, false},
        {"{" + id + ",\"source\":{\"search\":{},\"placement\":{\"_0\":" + otherJson() + "}}}", std::nullopt, false},
        {"{" + id + ",\"source\":{\"search\":true}}", std::nullopt, false},
        {"{" + id + ",\"source\":{\"search\":null}}", std::nullopt, false},
        {"{" + id + ",\"source\":\"search\"}", std::nullopt, false},
        {"{" + id + ",\"source\":{\"placement\":{}}}", std::nullopt, false},
        {"{" + id + ",\"source\":{\"automaticBlock\":{\"_0\":{\"rawValue\":7}}}}", std::nullopt, false},
        {"[]", std::nullopt, false},
        {"", std::nullopt, false},
        {"{" + id, std::nullopt, false},
        {"{" + id + "} trailing", std::nullopt, false},
        {std::string("{\"applicationID\":{\"rawValue\":\"\xff\"}}"), std::nullopt, false},
    };
    for (const auto& c : cases) {
        auto payload = ApplicationDragPayload::fromPasteboardData(c.bytes);
        // Fatal, so the first row with the wrong verdict ends the test and prints its bytes.
        ASSERT_EQ(payload.has_value(), c.accepted) << c.bytes;
        if (payload) {
            EXPECT_EQ(payload->applicationID, app());
            EXPECT_EQ(payload->source, c.expected) << c.bytes;
        }
    }
    EXPECT_FALSE(ApplicationDragPayload::fromPasteboardData(std::nullopt));
}

TEST(ApplicationDragPayloadTest, RefusesDataOverTheSizeCapBeforeParsing) {
    std::string json = ApplicationDragPayload{app(), ApplicationDragSource::search()}.pasteboardData();
    // JSON allows trailing spaces, so the padded text stays valid and one more space makes 4097
    // bytes that only their length can disqualify. The unsigned subtraction relies on the unpadded
    // payload being shorter than the cap.
    std::string atCap = json + std::string(ApplicationDragPayload::maximumPasteboardDataSize - json.size(), ' ');
    ASSERT_EQ(atCap.size(), 4096u);
    EXPECT_TRUE(ApplicationDragPayload::fromPasteboardData(atCap));
    EXPECT_FALSE(ApplicationDragPayload::fromPasteboardData(atCap + " "));
}

TEST(ApplicationDragPayloadTest, SourcesCompareByCaseAndIdentifier) {
    // The same UUID as a placement and as a block are different sources.
    auto asPlacement = ApplicationDragSource::placement(placement());
    auto asBlock = ApplicationDragSource::automaticBlock(block());
    EXPECT_NE(asPlacement, asBlock);
    EXPECT_EQ(ApplicationDragSource::search(), ApplicationDragSource::search());

    std::unordered_set<ApplicationDragPayload> payloads{
        {app(), std::nullopt}, {app(), std::nullopt}, {app(), asPlacement}, {app(), asBlock},
        {app(), ApplicationDragSource::search()}};
    // Five entries go in and the two without a source collapse into one, leaving four.
    EXPECT_EQ(payloads.size(), 4u);
    // Equal payloads must hash alike. Unequal ones are not compared by hash, since collisions are
    // allowed.
    EXPECT_EQ(std::hash<ApplicationDragPayload>()({app(), std::nullopt}),
              std::hash<ApplicationDragPayload>()({app(), std::nullopt}));
}

TEST(DashboardRemovalTargetTest, ComparesAndHashesByCaseAndEveryIdentifier) {
    auto shared = uuidText(kOther);
    auto appA = ApplicationID(uuidText(kApp));
    auto appB = ApplicationID(shared);
    std::unordered_set<DashboardRemovalTarget> targets{
        DashboardRemovalTarget::applicationPlacement(PlacementID(shared)),
        DashboardRemovalTarget::block(BlockID(shared)),
        DashboardRemovalTarget::recentApplication(appB),
        DashboardRemovalTarget::automaticBlockApplication(BlockID(shared), appA),
        DashboardRemovalTarget::automaticBlockApplication(BlockID(shared), appB),
        DashboardRemovalTarget::automaticBlockApplication(BlockID(shared), appA),
    };
    // Six entries go in; the fourth and sixth agree in case, block and application, so five
    // remain. The fifth differs from them in the application alone, which shows that both
    // identifiers take part.
    EXPECT_EQ(targets.size(), 5u);

    auto target = DashboardRemovalTarget::automaticBlockApplication(BlockID(shared), appA);
    EXPECT_EQ(target.kind(), DashboardRemovalTarget::Case::automaticBlockApplication);
    EXPECT_EQ(target.blockID(), BlockID(shared));
    EXPECT_EQ(target.applicationID(), appA);
    // An identifier that the case does not carry reads as empty.
    EXPECT_FALSE(target.placementID());
}

}  // namespace
}  // namespace vintrel
