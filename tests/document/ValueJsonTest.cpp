// Reading and writing the small values of the document: identifiers, grid values, item
// references, placements, pages, application references, payloads and block records.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "document/BlockContentKind.h"
#include "document/BlockCreationKind.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using foundation::Json;
using Kind = DocumentDecodingError::Kind;

// The wrapped UUID is spliced in as the "_0" value of a case. One row puts it under "block" as
// well, so the same text serves both kinds of identifier.
constexpr const char* kApp = R"({"rawValue":"00000000-0000-4000-8000-000000001001"})";

// Puts the item in verbatim and appends extra just after the origin, so extra has to start with
// its own comma. Without extra the object closes with no span at all, which is how the missing-key
// row is made.
std::string placementJson(std::string_view item, std::string_view extra = "") {
    return std::string(R"({"id":{"rawValue":"00000000-0000-4000-8000-000000003001"},"item":)") + std::string(item) +
           R"(,"origin":{"column":1,"row":2})" + std::string(extra) + "}";
}

// Turns a decode into a comparable value: nullopt when it succeeds, otherwise the error's kind.
// Only DocumentDecodingError is caught; another exception type leaves the helper and fails the
// calling test.
template <class T>
std::optional<Kind> failureKind(const std::string& text) {
    try {
        DocumentJson::decode<T>(parse(text));
        return std::nullopt;
    } catch (const DocumentDecodingError& e) {
        return e.kind();
    }
}

TEST(ValueJson, PlacementReadingIsStrictAboutKindsAndRequiredKeys) {
    const std::string span = R"(,"span":{"columns":1,"rows":1})";
    const std::string app = std::string(R"({"application":{"_0":)") + kApp + "}}";
    struct Row {
        const char* name;
        std::string json;
        std::optional<Kind> failure;
    };
    // The rows separate four outcomes. An absent key is keyNotFound, an explicit null is
    // valueNotFound, a wrong JSON type is typeMismatch, and a right type with an unusable value is
    // dataCorrupted. For whole numbers, 2.0 passes while 1.5 does not, and 9223372036854775808 is
    // one more than the largest signed 64-bit value, while its negative is exactly the smallest
    // and is accepted. An item needs exactly one known case: "tile" counts as none, and "future"
    // beside "application" is not counted.
    const Row rows[] = {
        {"valid", placementJson(app, span), std::nullopt},
        {"extra key beside the case is ignored",
         placementJson(std::string(R"({"application":{"_0":)") + kApp + R"(},"future":1})", span), std::nullopt},
        {"missing span", placementJson(app), Kind::keyNotFound},
        {"null span", placementJson(app, R"(,"span":null)"), Kind::valueNotFound},
        {"span as text", placementJson(app, R"(,"span":"1x1")"), Kind::typeMismatch},
        {"fractional column", placementJson(app, R"(,"span":{"columns":1.5,"rows":1})"), Kind::dataCorrupted},
        {"integral double column", placementJson(app, R"(,"span":{"columns":2.0,"rows":1})"), std::nullopt},
        {"column above 64 bits", placementJson(app, R"(,"span":{"columns":9223372036854775808,"rows":1})"),
         Kind::dataCorrupted},
        {"huge column", placementJson(app, R"(,"span":{"columns":1e300,"rows":1})"), Kind::dataCorrupted},
        {"most negative column", placementJson(app, R"(,"span":{"columns":-9223372036854775808,"rows":1})"),
         std::nullopt},
        {"case without _0", placementJson(R"({"application":{}})", span), Kind::keyNotFound},
        {"neither case", placementJson(R"({"tile":{}})", span), Kind::typeMismatch},
        {"both cases", placementJson(std::string(R"({"application":{"_0":)") + kApp + R"(},"block":{"_0":)" + kApp + "}}", span),
         Kind::typeMismatch},
        {"not a UUID", placementJson(R"({"block":{"_0":{"rawValue":"nope"}}})", span), Kind::dataCorrupted},
        {"UUID as number", placementJson(R"({"block":{"_0":{"rawValue":7}}})", span), Kind::typeMismatch},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        EXPECT_EQ(failureKind<GridPlacement>(row.json), row.failure);
    }
}

TEST(ValueJson, ItemReferenceWithOneCaseMissingOrTwoCasesGivesTheSystemMessage) {
    // A reading error's description is fixed text, whatever language the user chose.
    auto defaults = foundation::UserDefaults::standard();
    // The stored language is switched before each pair of decodes, so a message that followed the
    // setting would differ in at least one of the two runs.
    for (const char* language : {"en", "ru"}) {
        defaults->setString("DashboardLanguage", language);
        for (const char* text : {R"({})", R"({"application":{"_0":{"rawValue":"00000000-0000-4000-8000-000000001001"}},
                                           "block":{"_0":{"rawValue":"00000000-0000-4000-8000-000000001001"}}})"}) {
            SCOPED_TRACE(::testing::Message() << language << " " << text);
            try {
                DocumentJson::decode<DashboardItemReference>(parse(text));
                // Reached only when decoding returns normally; without it an accepted text would
                // pass unnoticed, because the expectations sit in the catch block.
                ADD_FAILURE();
            } catch (const DocumentDecodingError& e) {
                EXPECT_EQ(e.kind(), Kind::typeMismatch);
                EXPECT_EQ(e.debugDescription(), "Invalid number of keys found, expected one.");
            }
        }
    }
    // The standard defaults outlive this test, so the language is put back to English for those
    // that run after it.
    defaults->setString("DashboardLanguage", "en");
}

TEST(ValueJson, LowerCaseIdentifiersReadAsTheSameAndAreWrittenUpperCase) {
    auto lower = DocumentJson::decode<BlockID>(parse(R"({"rawValue":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f"})"));
    auto upper = DocumentJson::decode<BlockID>(parse(R"({"rawValue":"E621E1F8-C36C-495A-93FC-0C247A3E6E5F"})"));
    // Equality goes by the UUID's value, not by the spelling it was read from. The upper-case form
    // is produced on writing, so a document with lower-case identifiers changes its text when it
    // is saved again.
    EXPECT_EQ(lower, upper);
    EXPECT_EQ(DocumentJson::encode(lower)["rawValue"], "E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
}

TEST(ValueJson, ItemReferencesOfDifferentCasesWithTheSameUuidDiffer) {
    // Both references wrap the same UUID, so only the case can tell them apart.
    auto app = DashboardItemReference::application(ApplicationID(uuid(5)));
    auto blk = DashboardItemReference::block(BlockID(uuid(5)));
    EXPECT_NE(app, blk);
    // Unequal values may legally share a hash, so this asks for more than std::hash does: the case
    // has to take part in the hash, not the UUID alone.
    EXPECT_NE(std::hash<DashboardItemReference>()(app), std::hash<DashboardItemReference>()(blk));
    // Comparing the whole dump pins the exact shape: one key naming the case, then "_0", then the
    // wrapped raw value.
    EXPECT_EQ(DocumentJson::encode(blk).dump(),
              R"({"block":{"_0":{"rawValue":"00000000-0000-4000-8000-000000000005"}}})");
}

TEST(ValueJson, PageWithoutPlacementsRoundTripsAsAnEmptyList) {
    auto page = DocumentJson::decode<DashboardPage>(
        parse(R"({"id":{"rawValue":"00000000-0000-4000-8000-000000002001"},"placements":[]})"));
    EXPECT_TRUE(page.placements.empty());
    // The key has to be written even when there is nothing in it; the page is not shortened to its
    // identifier alone.
    EXPECT_EQ(DocumentJson::encode(page)["placements"], Json::array());
}

TEST(GridSizeContains, ChecksBoundsWithoutOverflow) {
    const GridSize grid{4, 3};
    constexpr auto max = std::numeric_limits<std::int64_t>::max();
    constexpr auto min = std::numeric_limits<std::int64_t>::min();
    struct Row {
        GridPoint origin;
        GridSpan span;
        bool contained;
    };
    // Columns run from 0 to 3 and rows from 0 to 2. An origin at (3, 2) with a 1 by 1 span ends
    // exactly on the edge and fits, while two columns from there would end at 5. Zero and negative
    // spans are refused even inside the grid. With origin and span both at max, adding them would
    // overflow a signed integer, which is undefined, so the check has to compare without forming
    // that sum.
    const Row rows[] = {
        {{3, 2}, {1, 1}, true},    {{3, 2}, {2, 1}, false},  {{-1, 0}, {1, 1}, false},
        {{0, 0}, {0, 1}, false},   {{0, 0}, {4, 3}, true},   {{0, 0}, {max, 1}, false},
        {{max, 0}, {max, 1}, false}, {{1, 1}, {min, 1}, false}, {{4, 0}, {1, 1}, false},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(::testing::Message() << row.origin.column << "," << row.origin.row << " " << row.span.columns);
        EXPECT_EQ(grid.contains(row.origin, row.span), row.contained);
    }
    // A grid with the smallest possible column count holds nothing, and subtracting a span of 1
    // from that count would overflow, so this covers the other direction of the arithmetic.
    EXPECT_FALSE((GridSize{min, 3}.contains({0, 0}, {1, 1})));
}

TEST(ApplicationReferenceJson, OptionalFieldsAreLenientAboutPresenceButStrictAboutKinds) {
    // The object is left open on purpose: each use adds its extra keys, starting with a comma, and
    // then the closing brace.
    const std::string base =
        R"({"id":{"rawValue":"00000000-0000-4000-8000-000000001001"},"lastKnownURL":"file:///Applications/Notes.app/","lastKnownName":"Notes")";
    auto read = [&](std::string_view extra) { return DocumentJson::decode<ApplicationReference>(parse(base + std::string(extra) + "}")); };

    auto minimal = read("");
    // In a condition an optional tells whether it holds a value, not what the value is, so a flag
    // stored as false would fail here too.
    EXPECT_FALSE(minimal.bundleIdentifier || minimal.customName || minimal.isHidden || minimal.isAutomaticallyPlaced ||
                 minimal.firstDiscoveredAt || minimal.firstDiscoveredAtIsEstimated);
    // Just the identifier, the URL and the name are written; absent optional fields leave no key
    // behind.
    EXPECT_EQ(DocumentJson::encode(minimal).size(), 3u);

    EXPECT_FALSE(read(R"(,"customName":null,"isHidden":null)").customName);
    // A null is read as absence and is not written back, so the key disappears after one round
    // trip.
    EXPECT_FALSE(DocumentJson::encode(read(R"(,"isHidden":null)")).contains("isHidden"));
    // An empty name is a value of its own and is not folded into "no custom name".
    EXPECT_EQ(read(R"(,"customName":"")").customName, std::optional<std::string>(""));
    auto placedFalse = read(R"(,"isAutomaticallyPlaced":false)");
    EXPECT_EQ(placedFalse.isAutomaticallyPlaced, std::optional<bool>(false));
    EXPECT_EQ(DocumentJson::encode(placedFalse)["isAutomaticallyPlaced"], false);
    // A stored false differs from a missing flag, and because it is also written out, the
    // difference survives saving.
    EXPECT_NE(placedFalse, minimal);
    // Dates are plain JSON numbers that may be negative or fractional; the bad rows below show
    // that a date given as text is refused.
    EXPECT_EQ(read(R"(,"firstDiscoveredAt":-12.5)").firstDiscoveredAt, foundation::Date(-12.5));

    struct Bad {
        const char* extra;
        Kind kind;
    };
    // Leniency ends at the type: a present value of the wrong kind is an error and is not treated
    // as absent.
    for (const Bad& bad : {Bad{R"(,"isHidden":"yes")", Kind::typeMismatch}, Bad{R"(,"customName":3)", Kind::typeMismatch},
                           Bad{R"(,"firstDiscoveredAt":"2020")", Kind::typeMismatch}}) {
        SCOPED_TRACE(bad.extra);
        EXPECT_EQ(failureKind<ApplicationReference>(base + bad.extra + "}"), bad.kind);
    }
    // A bundle identifier does not stand in for the URL, which stays required.
    EXPECT_EQ(failureKind<ApplicationReference>(
                  R"({"id":{"rawValue":"00000000-0000-4000-8000-000000001001"},"bundleIdentifier":"a.b","lastKnownName":"N"})"),
              Kind::keyNotFound);
    // The value is a string, as expected, so the failure concerns its content and is reported as
    // dataCorrupted, not as a type mismatch.
    EXPECT_EQ(failureKind<ApplicationReference>(
                  R"({"id":{"rawValue":"00000000-0000-4000-8000-000000001001"},"lastKnownURL":"not a url","lastKnownName":"N"})"),
              Kind::dataCorrupted);
}

TEST(ApplicationReferenceJson, AbsentAndFalseFlagsAreDifferentValues) {
    ApplicationReference a = application(1);
    ApplicationReference b = a;
    // The copy differs from the original in this one flag, so both the inequality and the
    // differing hashes below come from telling false apart from absent.
    b.firstDiscoveredAtIsEstimated = false;
    EXPECT_NE(a, b);
    EXPECT_NE(std::hash<ApplicationReference>()(a), std::hash<ApplicationReference>()(b));
}

TEST(BlockRecordJson, KindsSurviveUnchangedAndEveryKeyIsRequired) {
    // The kinds are carried as text, so a record with a made-up one has to come back equal instead
    // of being rejected or replaced.
    BlockRecord b = block(1, "builtin.future-kind");
    b.content.source = BlockSourceDescriptor::recentApplications();
    b.compactPresentation.kind = "builtin.expanded-small-grid";
    Json json = DocumentJson::encode(b);
    EXPECT_EQ(DocumentJson::decode<BlockRecord>(json), b);
    EXPECT_EQ(json["configuration"]["data"], "e30=");  // "{}" as Base64
    EXPECT_EQ(json["configuration"]["schemaVersion"], 1);

    for (const char* key : {"configuration", "title", "content", "compactPresentation"}) {
        SCOPED_TRACE(key);
        // Each pass erases one key from a fresh copy, so the error can be due to that key alone.
        Json missing = json;
        missing.erase(key);
        EXPECT_EQ(failureKind<BlockRecord>(missing.dump()), Kind::keyNotFound);
    }
    Json badData = json;
    // The characters are valid Base64, but the padding is gone; the reader refuses it instead of
    // filling it in.
    badData["configuration"]["data"] = "e30";  // unpadded
    try {
        DocumentJson::decode<BlockRecord>(badData);
        ADD_FAILURE();
    } catch (const DocumentDecodingError& e) {
        EXPECT_EQ(e.kind(), Kind::dataCorrupted);
        // The path joins the nested keys with a dot and leads to the value that failed, not just
        // to the object around it.
        EXPECT_EQ(e.codingPath(), "configuration.data");
    }
}

TEST(BlockPayload, PayloadsDifferingOnlyInWhiteSpaceAreDifferentValues) {
    BlockConfigurationPayload a{1, foundation::Data::fromString("{\"columns\":4}")};
    BlockConfigurationPayload b{1, foundation::Data::fromString("{ \"columns\": 4 }")};
    // Both texts mean the same JSON, but payloads are compared by their bytes and not parsed, so
    // rewriting one with other spacing makes a different value.
    EXPECT_NE(a, b);
}

TEST(BlockRecordAdaptToSpan, FollowsTheSpan) {
    BlockRecord manualList = block(1, BlockKinds::manualGroup);
    manualList.compactPresentation = BlockPresentationDescriptor{"builtin.compact-list", {1, foundation::Data::fromString("{\"previewLimit\":3}")}};
    manualList.expandedPresentation.kind = "builtin.expanded-list";

    BlockRecord standard = block(2, BlockKinds::standardGroup);
    standard.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
    standard.expandedPresentation = BlockPresentationDescriptor{"builtin.expanded-list", {1, foundation::Data::fromString("{\"columns\":2}")}};

    // The kind is already the manual one here and only the compact look belongs to a standard
    // group, so growing has to react to the look as well as to the kind.
    BlockRecord manualWithStandardLook = block(3, BlockKinds::manualGroup);
    manualWithStandardLook.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();

    BlockRecord smallGrid = block(4, BlockKinds::manualGroup);
    smallGrid.compactPresentation = BlockPresentationDescriptor{"builtin.compact-small-grid", {1, foundation::Data::fromString("{\"showsTitle\":false}")}};

    BlockRecord settings = block(5, BlockKinds::settings);

    // The record is taken by value, so each call adapts its own copy and the originals stay usable
    // for comparison.
    auto adapted = [](BlockRecord b, GridSpan span) {
        b.adaptToSpan(span);
        return b;
    };

    // Shrinking to a single cell changes the kind and the compact look but keeps the expanded
    // presentation, so the list chosen for the opened block is retained.
    auto one = adapted(manualList, {1, 1});
    EXPECT_EQ(one.kind, BlockKinds::standardGroup);
    EXPECT_EQ(one.compactPresentation, BlockPresentationDescriptor::compactStandardGroup());
    EXPECT_EQ(one.expandedPresentation, manualList.expandedPresentation);

    // Growing past one cell in either direction makes a manual group and resets both presentations
    // to grids, so the standard group's expanded list with its two columns is replaced. The title
    // is left alone.
    for (const auto& [record, span] : {std::pair{standard, GridSpan{2, 2}}, std::pair{manualWithStandardLook, GridSpan{2, 1}}}) {
        auto grown = adapted(record, span);
        EXPECT_EQ(grown.kind, BlockKinds::manualGroup);
        EXPECT_EQ(grown.compactPresentation, BlockPresentationDescriptor::compactGrid());
        EXPECT_EQ(grown.expandedPresentation, BlockPresentationDescriptor::expandedGrid());
        EXPECT_EQ(grown.title, record.title);
    }

    // A manual group whose compact look is not the standard one has nothing to convert at a larger
    // span, so even its payload stays as it was.
    EXPECT_EQ(adapted(smallGrid, {3, 2}), smallGrid);
    // Settings blocks are not groups and stay equal at one cell as well as at larger spans.
    for (GridSpan span : {GridSpan{1, 1}, GridSpan{2, 2}, GridSpan{3, 3}}) EXPECT_EQ(adapted(settings, span), settings);
}

TEST(BlockSource, SystemImagesAndContentKinds) {
    EXPECT_EQ(BlockSourceDescriptor::manual().systemImage(), "hand.draw");
    EXPECT_EQ(BlockSourceDescriptor::recentApplications().systemImage(), "clock.arrow.circlepath");
    // A source kind that is not known gets the same image as all applications, so a document with
    // such a block still has something to draw.
    EXPECT_EQ(BlockSourceDescriptor::allApplications().systemImage(),
              (BlockSourceDescriptor{"builtin.someday", BlockConfigurationPayload::empty()}.systemImage()));
    // Raw text and kind have to map back and forth for each listed kind. The lookup is by exact
    // spelling: a capital M in "builtin.Manual" finds nothing.
    for (auto kind : kAllBlockContentKinds) EXPECT_EQ(blockContentKind(rawValue(kind)), kind);
    EXPECT_FALSE(blockContentKind("builtin.Manual"));
    EXPECT_EQ(blockCreationKind("standardGroup"), BlockCreationKind::standardGroup);
    EXPECT_FALSE(blockCreationKind("Custom"));
}

}  // namespace
}  // namespace vintrel
