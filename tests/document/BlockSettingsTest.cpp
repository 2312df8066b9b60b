// The per-kind block settings payloads: tolerant reading, the written form and the
// conversions of sources.
#include <gtest/gtest.h>

#include "DocumentTestSupport.h"
#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockCreationContentChoice.h"
#include "document/BlockSettingsUpdate.h"
#include "document/CompactBlockSettings.h"
#include "document/ExpandedBlockSettings.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using foundation::Data;

// Version 1 is the schema version that the settings readers here accept, so rows that test the
// contents leave it at its default.
BlockConfigurationPayload payload(std::string_view text, std::int64_t version = 1) {
    return BlockConfigurationPayload{version, Data::fromString(text)};
}

TEST(CompactBlockSettingsPayload, ReadsTolerantlyAndClampsThePreviewLimit) {
    const CompactBlockSettings defaults;
    CompactBlockSettings centered;
    centered.verticalLayout = CompactBlockVerticalLayout::centered;
    CompactBlockSettings noTitle;
    noTitle.showsTitle = false;
    // Differs from the defaults in the preview limit alone, so the comparison also proves that the
    // other fields were left untouched.
    auto limited = [](std::int64_t n) {
        CompactBlockSettings s;
        s.previewLimit = n;
        return s;
    };
    struct Row {
        BlockConfigurationPayload payload;
        CompactBlockSettings expected;
    };
    // Whole numbers outside 0 to 64 are clamped: -5 becomes 0, while 65 and the largest 64-bit
    // integer become 64. A number that does not fit, such as 1e40, is not clamped but counts as a
    // bad field, and the valid showsTitle beside it is lost as well. A null is the same as a
    // missing member. With version 2 even a readable payload is passed over in favour of the
    // defaults.
    const Row rows[] = {
        {payload(R"({"previewLimit":-5})"), limited(0)},
        {payload(R"({"previewLimit":65})"), limited(64)},
        {payload(R"({"previewLimit":64})"), limited(64)},
        {payload(R"({"previewLimit":9223372036854775807})"), limited(64)},
        {payload(R"({"previewLimit":null})"), defaults},
        {payload(R"({"showsTitle":false})"), noTitle},
        {payload(R"({"showsTitle":false,"previewLimit":"3"})"), defaults},  // one bad field discards all
        {payload(R"({"showsTitle":false,"previewLimit":1e40})"), defaults},
        {payload(R"({"verticalLayout":"middle"})"), defaults},
        {payload(R"({"verticalLayout":"centered"})"), centered},
        {payload(R"({"showsTitle":false})", 2), defaults},
        {payload("not json"), defaults},
        {payload("[]"), defaults},
        {payload(""), defaults},
        {payload("{\"showsTitle\":false,\"x\":\"\xff\"}"), defaults},
    };
    for (const auto& row : rows) {
        // The payload text names the row in a failure message, since the rows have no names.
        SCOPED_TRACE(row.payload.data.toString());
        EXPECT_EQ(CompactBlockSettings::fromPayload(row.payload), row.expected);
    }
}

TEST(CompactBlockSettingsPayload, DescriptorCarriesTheStyleAndReadsBack) {
    CompactBlockSettings s;
    s.showsApplicationCount = false;
    s.previewLimit = 12;
    s.verticalLayout = CompactBlockVerticalLayout::centered;
    // The style is carried by the descriptor's kind and the settings by its payload, so reading
    // the payload back restores the settings without the style.
    auto descriptor = s.descriptor(CompactBlockStyle::smallGrid);
    EXPECT_EQ(descriptor.kind, "builtin.compact-small-grid");
    EXPECT_EQ(descriptor.configuration.schemaVersion, 1);
    EXPECT_EQ(descriptor.configuration.data.toString().find(' '), std::string::npos);  // compact JSON
    EXPECT_EQ(CompactBlockSettings::fromPayload(descriptor.configuration), s);
    // Each style must survive the way to its stored text and back; a text that belongs to no style
    // gives an empty result rather than a substitute.
    for (auto style : kAllCompactBlockStyles) EXPECT_EQ(compactBlockStyle(rawValue(style)), style);
    EXPECT_FALSE(compactBlockStyle("builtin.compact-standard-group"));
}

TEST(ExpandedBlockSettingsPayload, ColumnsAreOptionalAndKeptAsRead) {
    // An unset column count is left out of the payload instead of being written as null, though
    // the reader takes both as unset.
    EXPECT_EQ(ExpandedBlockSettings{}.descriptor(ExpandedBlockStyle::list).configuration, payload("{}"));
    EXPECT_EQ(ExpandedBlockSettings{}.descriptor(ExpandedBlockStyle::list).kind, "builtin.expanded-list");
    EXPECT_EQ(ExpandedBlockSettings::fromPayload(payload("{}")).columns, std::nullopt);
    EXPECT_EQ(ExpandedBlockSettings::fromPayload(payload(R"({"columns":null})")).columns, std::nullopt);
    // Unlike the preview limit, the column count is not clamped, so code that uses it cannot rely
    // on a positive number.
    EXPECT_EQ(ExpandedBlockSettings::fromPayload(payload(R"({"columns":0})")).columns, 0);
    EXPECT_EQ(ExpandedBlockSettings::fromPayload(payload(R"({"columns":-3})")).columns, -3);
    // A count of the wrong type is read as unset, not converted.
    EXPECT_EQ(ExpandedBlockSettings::fromPayload(payload(R"({"columns":"4"})")).columns, std::nullopt);
    ExpandedBlockSettings four{4};
    EXPECT_EQ(four.descriptor(ExpandedBlockStyle::grid).configuration, payload(R"({"columns":4})"));
}

TEST(AllApplicationsBlockSettingsPayload, HiddenIdentifiersAreUniqueAndSorted) {
    // Repeated and out of order on purpose: 3, 1, 3, 2, 1 has to become 1, 2, 3.
    const std::vector<ApplicationID> messy = {appID(3), appID(1), appID(3), appID(2), appID(1)};
    const std::vector<ApplicationID> clean = {appID(1), appID(2), appID(3)};
    AllApplicationsBlockSettings made(true, ApplicationBlockSortOrder::recentlyInstalled, messy);
    EXPECT_EQ(made.hiddenApplicationIDs, clean);

    // The payload is put together by hand because the constructor already sorts. Writing it
    // through configuration() would hide a reader that does not tidy the list itself.
    std::string text = R"({"hiddenApplicationIDs":[)";
    for (std::size_t i = 0; i < messy.size(); ++i)
        text += (i ? "," : "") + DocumentJson::encode(messy[i]).dump();
    text += "]}";
    // The kind says manual, yet the settings are read: resolve goes by the configuration, as the
    // made-up kind "x" below shows too.
    auto decoded = AllApplicationsBlockSettings::resolve(BlockSourceDescriptor{"builtin.manual", payload(text)});
    EXPECT_EQ(decoded.hiddenApplicationIDs, clean);

    EXPECT_EQ(AllApplicationsBlockSettings::resolve(BlockSourceDescriptor{"x", made.configuration()}), made);
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(BlockSourceDescriptor::manual()), AllApplicationsBlockSettings());
    // One malformed identifier discards the whole payload, including the sort order beside it,
    // which is valid.
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(
                  BlockSourceDescriptor{"x", payload(R"({"hiddenApplicationIDs":[{"rawValue":"nope"}],"sortOrder":"recentlyUsed"})")}),
              AllApplicationsBlockSettings());
    // Pins the written bytes: members at their default values are still written, in alphabetical
    // order and without spaces.
    EXPECT_EQ(AllApplicationsBlockSettings().configuration().data.toString(),
              R"({"hiddenApplicationIDs":[],"hidesManuallyPlacedApplications":false,"sortOrder":"alphabetical"})");
}

TEST(BlockSourceConversions, LegacyRecentsAndCreationChoices) {
    // The form that both the migration and the creation choice must arrive at. Descriptors compare
    // with their payloads, so the two have to produce the same bytes.
    const BlockSourceDescriptor recentlyUsed{"builtin.all-applications",
                                             AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyUsed, {}).configuration()};
    EXPECT_EQ(BlockSourceDescriptor::recentApplications().migratingLegacyRecentApplications(), recentlyUsed);
    // The old kind alone triggers the migration. Its payload and version are dropped unread, so
    // garbage in them does no harm.
    EXPECT_EQ((BlockSourceDescriptor{"builtin.recent-applications", payload("garbage", 9)}.migratingLegacyRecentApplications()),
              recentlyUsed);
    // The extra spaces are deliberate: a migration that decoded and rewrote a current descriptor
    // would lose them and fail the comparison.
    const BlockSourceDescriptor all{"builtin.all-applications", payload(R"({ "sortOrder" : "recentlyInstalled" })")};
    EXPECT_EQ(all.migratingLegacyRecentApplications(), all);
    EXPECT_EQ(BlockSourceDescriptor::manual().migratingLegacyRecentApplications(), BlockSourceDescriptor::manual());

    EXPECT_EQ(source(BlockCreationContentChoice::manual), BlockSourceDescriptor::manual());
    EXPECT_EQ(source(BlockCreationContentChoice::recentlyUsed), recentlyUsed);
    auto installed = source(BlockCreationContentChoice::recentlyInstalled);
    EXPECT_EQ(installed.kind, "builtin.all-applications");
    // Compared after resolving, so this checks the meaning of the settings and not their exact
    // text.
    EXPECT_EQ(AllApplicationsBlockSettings::resolve(installed),
              AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyInstalled, {}));
}

TEST(BlockSettingsUpdateValue, ComparesPayloadBytesExactly) {
    BlockSettingsUpdate a{"Tools", {2, 2}, BlockPresentationDescriptor::compactGrid(), BlockPresentationDescriptor::expandedGrid(),
                          std::nullopt, std::nullopt};
    BlockSettingsUpdate b = a;
    EXPECT_EQ(a, b);
    // Nothing but the payload bytes differs between a and b here, so the inequality has to come
    // from them.
    b.compactPresentation.configuration.data = Data::fromString("{ }");
    EXPECT_NE(a, b);
    BlockSettingsUpdate c = a;
    // Setting the source kind is enough to make two updates differ, with all else equal.
    c.sourceKind = BlockContentKind::manual;
    EXPECT_NE(a, c);
}

}  // namespace
}  // namespace vintrel
