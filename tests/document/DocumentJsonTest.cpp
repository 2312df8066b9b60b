// The document's JSON form: the members, what older files hold, and input that must fail
// cleanly instead of crashing.
#include <gtest/gtest.h>

#include <fstream>
#include <sstream>

#include "DocumentTestSupport.h"
#include "document/CompactBlockSettings.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using foundation::Json;
using Kind = DocumentDecodingError::Kind;

// Reads in binary mode, so the bytes reach the decoder unchanged. A missing fixture gives an empty
// string, which decodeFile refuses, so the test fails instead of passing on nothing.
std::string fixture(const char* name) {
    std::ifstream in(std::string(VINTREL_TEST_DATA_DIR) + "/" + name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

// The file is written member by member, straight to text; its bytes must be those of the
// document's JSON value written whole, whichever optional members are present.
TEST(DocumentJson, FileTextIsTheDocumentValueWrittenWhole) {
    // The full document sets the optional members and uses text that needs care when written: a
    // slash, quotes, a tab and a letter outside ASCII. The bare one drops optional members and
    // empties its lists, where a writer that works member by member could misplace a comma.
    DashboardDocument full = validDocument();
    ApplicationReference& a = full.applications[0];
    a.bundleIdentifier = "tessival.example/one";
    a.customName = "Caf\u00e9 \"Quoted\"\t";
    a.isHidden = false;
    a.isAutomaticallyPlaced = true;
    a.firstDiscoveredAt = foundation::Date(123456.789);
    a.firstDiscoveredAtIsEstimated = true;
    full.blocks[1].configuration.data = foundation::Data::fromString("payload");

    DashboardDocument bare = validDocument();
    bare.initialLayout.reset();
    bare.initialSetupBlockID.reset();
    bare.recentApplicationIDs.clear();
    bare.blocks.clear();
    bare.pages = {DashboardPage{pageID(9), {}}};

    for (const DashboardDocument& d : {full, bare, DashboardDocument{}}) {
        foundation::JsonWriteOptions options;
        // The document file escapes slashes, so the reference text has to be written with the same
        // choice or the bytes would differ.
        options.withoutEscapingSlashes = false;
        EXPECT_EQ(DocumentJson::encodeFile(d), foundation::writeJson(DocumentJson::encode(d), options));
    }
}

TEST(DocumentJson, OlderFileReadsAsItIsAndWritesBackInCanonicalForm) {
    DashboardDocument d = DocumentJson::decodeFile(fixture("legacy-dashboard.json"));
    EXPECT_NO_THROW(d.validate());
    ASSERT_EQ(d.applications.size(), 2u);
    EXPECT_EQ(d.applications[0].firstDiscoveredAt, foundation::Date(0));
    // The spaces around the name are kept; reading does not trim.
    EXPECT_EQ(d.applications[1].customName, std::optional<std::string>("  Post  "));
    EXPECT_EQ(d.applications[1].lastKnownURL.path(), "/Applications/Mail Box.app");
    // Lower- and upper-case forms name the same application.
    EXPECT_EQ(d.pages[0].placements[0].item.applicationID(), d.applications[0].id);
    EXPECT_EQ(d.settings.tileContentInset, 16);
    EXPECT_EQ(d.settings.searchFontSize, 12);
    EXPECT_EQ(d.settings.compactGridIconScale, 80);
    EXPECT_EQ(d.settings.minimumApplicationTitleSpacing, 8);
    // Kinds are kept; migrating them is not the reader's job.
    EXPECT_EQ(d.blocks[0].content.source.kind, "builtin.recent-applications");
    EXPECT_EQ(d.blocks[0].expandedPresentation.kind, "builtin.expanded-small-grid");
    EXPECT_EQ(CompactBlockSettings::fromPayload(d.blocks[0].compactPresentation.configuration).previewLimit, 3);
    EXPECT_TRUE(d.recentApplicationIDs.empty());
    EXPECT_FALSE(d.initialSetupBlockID);
    EXPECT_FALSE(d.initialLayout);

    // Reading may normalise an older file, but what is written afterwards must be stable: decoding
    // and encoding it again gives the same bytes.
    std::string written = DocumentJson::encodeFile(d);
    EXPECT_EQ(DocumentJson::decodeFile(written), d);
    EXPECT_EQ(DocumentJson::encodeFile(DocumentJson::decodeFile(written)), written);
    Json canonical = parse(written);
    // Members the reader does not know are not carried over, so saving an older file drops them.
    EXPECT_FALSE(canonical.contains("futureTopLevelKey"));
    EXPECT_FALSE(canonical.contains("initialLayout"));
    EXPECT_FALSE(canonical.contains("initialSetupBlockID"));
    // The empty recent list is written as an empty array, whereas the unset optional members above
    // are left out altogether.
    EXPECT_EQ(canonical["recentApplicationIDs"], Json::array());
    EXPECT_EQ(canonical["settings"]["glassOpacity"], 0.5);
    EXPECT_FALSE(canonical["applications"][0].contains("isHidden"));
    EXPECT_FALSE(canonical["pages"][0]["placements"][0]["item"].contains("note"));
    // Identifiers are written in upper case, whatever case the file used.
    EXPECT_NE(written.find("6F9619FF-8B86-4D01-B42D-00CF4FC964FF"), std::string::npos);
    EXPECT_EQ(written.find("6f9619ff"), std::string::npos);
    EXPECT_NE(written.find(R"("file:\/\/\/Applications\/Notes.app\/")"), std::string::npos);
}

TEST(DocumentJson, MembersAreRequiredOrOptionalAsTheFormSays) {
    Json base = DocumentJson::encode(validDocument());
    struct Row {
        const char* name;
        std::function<void(Json&)> change;
        std::optional<Kind> failure;
    };
    // The four kinds are distinct: a missing required member is keyNotFound, a null in its place
    // valueNotFound, a value of the wrong JSON type typeMismatch, and a value of the right type
    // with unusable contents dataCorrupted. Optional members may be missing or null, but a wrong
    // value in them still fails. Schema version 2 decodes, so the reader does not judge the
    // version.
    const Row rows[] = {
        {"no blocks", [](Json& j) { j.erase("blocks"); }, Kind::keyNotFound},
        {"null pages", [](Json& j) { j["pages"] = nullptr; }, Kind::valueNotFound},
        {"no settings", [](Json& j) { j.erase("settings"); }, Kind::keyNotFound},
        {"applications as object", [](Json& j) { j["applications"] = Json::object(); }, Kind::typeMismatch},
        {"null element in pages", [](Json& j) { j["pages"].push_back(nullptr); }, Kind::valueNotFound},
        {"unknown initial layout", [](Json& j) { j["initialLayout"] = "blank"; }, Kind::dataCorrupted},
        {"initial layout as number", [](Json& j) { j["initialLayout"] = 1; }, Kind::typeMismatch},
        {"null initial layout", [](Json& j) { j["initialLayout"] = nullptr; }, std::nullopt},
        {"null recent list", [](Json& j) { j["recentApplicationIDs"] = nullptr; }, std::nullopt},
        {"missing setup block", [](Json& j) { j.erase("initialSetupBlockID"); }, std::nullopt},
        {"version 2", [](Json& j) { j["schemaVersion"] = 2; }, std::nullopt},
        {"version as text", [](Json& j) { j["schemaVersion"] = "1"; }, Kind::typeMismatch},
        {"bad UUID deep inside",
         [](Json& j) { j["blocks"][1]["content"]["placements"][0]["applicationID"]["rawValue"] = "X"; },
         Kind::dataCorrupted},
    };
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        // Each row starts from a fresh copy, so its failure comes from its own change.
        Json j = base;
        row.change(j);
        // Stays empty when decoding succeeds, which is what the rows with nullopt expect.
        std::optional<Kind> failure;
        try {
            DocumentJson::decode<DashboardDocument>(j);
        } catch (const DocumentDecodingError& e) {
            failure = e.kind();
        }
        EXPECT_EQ(failure, row.failure);
    }
}

TEST(DocumentJson, FailuresNameWhereTheyHappened) {
    Json j = DocumentJson::encode(validDocument());
    // Removes a member three levels down, so the path has to be built up through two arrays.
    j["pages"][1]["placements"][2].erase("span");
    try {
        DocumentJson::decode<DashboardDocument>(j);
        FAIL();
    } catch (const DocumentDecodingError& e) {
        EXPECT_EQ(e.kind(), Kind::keyNotFound);
        // The path, with indexes counted from zero, leads to the object that lacks the member; the
        // member's own name is in the message.
        EXPECT_EQ(e.codingPath(), "pages[1].placements[2]");
        EXPECT_NE(std::string(e.what()).find("span"), std::string::npos);
    }
}

TEST(DocumentJson, BadFilesGiveAnErrorAndNeverCrash) {
    const std::string valid = DocumentJson::encodeFile(validDocument());
    // The inputs include text that is not JSON and JSON that does not fit. Nesting is refused even
    // inside a member that would otherwise be ignored, so the depth limit covers the whole text.
    // In the UTF-8 case \xC3 opens a two-byte sequence that \x28 cannot continue. The NUL case
    // passes its length of 3, because a string made from the pointer alone would end after the
    // brace.
    std::vector<std::pair<std::string, std::string>> inputs = {
        {"empty", ""},
        {"white space", " \n "},
        {"truncated", valid.substr(0, valid.size() / 2)},
        {"one byte short", valid.substr(0, valid.size() - 1)},
        {"top-level array", "[]"},
        {"top-level string", "\"Dashboard\""},
        {"trailing garbage", valid + "x"},
        {"invalid UTF-8", std::string("{\"schemaVersion\":1,\"x\":\"\xC3\x28\"}")},
        {"deep nesting", std::string(100000, '[') + std::string(100000, ']')},
        {"deep nesting in an ignored member", "{\"x\":" + std::string(600, '[') + std::string(600, ']') + "}"},
        {"NUL byte", std::string("{\0}", 3)},
        {"huge integer", "{\"schemaVersion\":123456789012345678901234567890}"},
        {"huge exponent", "{\"schemaVersion\":1e999}"},
    };
    // The valid text must be longer than the largest cut, since substr would otherwise return it
    // whole and the decoder would rightly accept it.
    for (std::size_t cut : {1u, 17u, 100u, 400u}) inputs.push_back({"cut at " + std::to_string(cut), valid.substr(0, cut)});
    for (const auto& [name, bytes] : inputs) {
        SCOPED_TRACE(name);
        EXPECT_THROW(DocumentJson::decodeFile(bytes), DocumentDecodingError);
    }
}

TEST(DocumentValue, ManuallyPlacedApplicationsComeFromPagesAndManualBlocksOnly) {
    DashboardDocument d = validDocument();
    EXPECT_EQ(d.manuallyPlacedApplicationIDs(), (std::unordered_set<ApplicationID>{appID(1), appID(2), appID(3)}));

    // Application 1 already stands on a page, so placing it in the block too must not add a second
    // entry.
    d.blocks[1].content.placements.push_back(BlockApplicationPlacement{placementID(21), appID(1), {1, 0}});
    EXPECT_EQ(d.manuallyPlacedApplicationIDs().size(), 3u);  // on a page and in a block: once

    // Takes the two placements off the page, then changes the block's source. The block still
    // holds its placements, but they no longer count once its content is not manual, so the set
    // becomes empty.
    d.pages[1].placements.erase(d.pages[1].placements.begin(), d.pages[1].placements.begin() + 2);
    d.blocks[1].content.source = BlockSourceDescriptor::allApplications();
    EXPECT_TRUE(d.manuallyPlacedApplicationIDs().empty());
}

TEST(DocumentValue, OrderOfPagesAndBlocksMatters) {
    DashboardDocument a = validDocument();
    DashboardDocument b = a;
    std::swap(b.pages[0], b.pages[1]);
    EXPECT_NE(a, b);
    DashboardDocument c = a;
    std::swap(c.blocks[0], c.blocks[2]);
    EXPECT_NE(a, c);
    // The two documents are built separately, so equal hashes show that the hash depends on the
    // contents and not on the object's address.
    EXPECT_EQ(std::hash<DashboardDocument>()(a), std::hash<DashboardDocument>()(validDocument()));
}

}  // namespace
}  // namespace vintrel
