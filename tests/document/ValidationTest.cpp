// The validation rules: one row per rule, breaking it on an otherwise valid document, and
// the cases where the order of the rules decides which error is reported.
#include <gtest/gtest.h>

#include <cmath>

#include "DocumentTestSupport.h"
#include "document/AllApplicationsBlockSettings.h"
#include "document/DashboardDocumentValidationError.h"

namespace vintrel {
namespace {

using namespace vintrel::testing;
using Case = DashboardDocumentValidationError::Case;

// Turns the exception into a value so that a table can compare it. Only validation errors are
// caught; another exception type would escape and fail the test.
std::optional<DashboardDocumentValidationError> validationError(const DashboardDocument& d) {
    try {
        d.validate();
        return std::nullopt;
    } catch (const DashboardDocumentValidationError& e) {
        return e;
    }
}

// An empty expected case means that the document must still be valid after the change. Those rows
// mark the permitted side of a rule.
struct Row {
    const char* name;
    std::function<void(DashboardDocument&)> change;
    std::optional<Case> expected;
};

// Every row starts from a new valid document, so changes do not add up and the order of rows does
// not matter.
void check(const std::vector<Row>& rows) {
    for (const auto& row : rows) {
        SCOPED_TRACE(row.name);
        DashboardDocument d = validDocument();
        row.change(d);
        auto error = validationError(d);
        // Comparing optionals reports both kinds of mismatch, a missing error and an unexpected
        // one, without reading an empty result.
        EXPECT_EQ(error ? std::optional(error->errorCase()) : std::nullopt, row.expected);
    }
}

// Indexes are not checked and follow the layout of validDocument(). Page 0 holds only the settings
// block. Page 1 holds application 1, application 2, the manual group and the standard group, in
// that order. Reordering them there changes what the rows below test.
GridPlacement& pagePlacement(DashboardDocument& d, int page, int index) { return d.pages[page].placements[index]; }

TEST(Validation, EachRuleOnItsOwn) {
    // Each change must leave the other rules intact, or a different error could come first. That
    // is why moved items go to free cells: origin column 8 with span 2 reaches column 10 of 9, in
    // row 3 where nothing else lies. In the row with the same cell on two pages, the settings
    // block at (4, 3) covers columns 4 to 6 and rows 3 to 5, so it includes (5, 5), and this is
    // allowed because overlaps count per page. NaN has a row because both of its comparisons with
    // a range's ends are false.
    check({
        {"valid", [](DashboardDocument&) {}, std::nullopt},
        {"version 0", [](DashboardDocument& d) { d.schemaVersion = 0; }, Case::unsupportedSchema},
        {"33 columns", [](DashboardDocument& d) { d.settings.gridSize = {33, 6}; }, Case::invalidGridSize},
        {"0 rows", [](DashboardDocument& d) { d.settings.gridSize = {9, 0}; }, Case::invalidGridSize},
        {"32 × 32", [](DashboardDocument& d) { d.settings.gridSize = {32, 32}; }, std::nullopt},
        {"invalid shortcut", [](DashboardDocument& d) { d.settings.shortcut = DashboardShortcut{1, DashboardShortcut::shift, "A"}; },
         Case::invalidTypography},
        {"cloudiness 5", [](DashboardDocument& d) { d.settings.glassCloudiness = 5; }, Case::invalidTypography},
        {"NaN darkness", [](DashboardDocument& d) { d.settings.glassDarkness = std::nan(""); }, Case::invalidTypography},
        {"infinite inset", [](DashboardDocument& d) { d.settings.pageGridBottomInset = INFINITY; }, Case::invalidTypography},
        {"last numeric field", [](DashboardDocument& d) { d.settings.compactListHeaderSpacing = 96.5; }, Case::invalidTypography},
        {"range ends are valid",
         [](DashboardDocument& d) {
             // Upper limits are inclusive. Walking numericFields() brings newly listed fields into
             // this row without an edit.
             for (const auto& field : DashboardSettings::numericFields()) d.settings.*(field.member) = field.maximum;
             // The least permitted toolbar height grows with the search font and icon sizes, which
             // the loop has just raised, so a height large enough for both is set afterwards.
             d.settings.toolbarHeight = 70;
         },
         std::nullopt},
        {"no pages", [](DashboardDocument& d) { d.pages.clear(); }, Case::missingPage},
        {"duplicate application", [](DashboardDocument& d) { d.applications.push_back(d.applications[0]); },
         Case::duplicateIdentifier},
        {"blank custom name", [](DashboardDocument& d) { d.applications[0].customName = " \n\t\u2028"; },
         Case::invalidApplicationReference},
        {"129-character name", [](DashboardDocument& d) { d.applications[0].customName = "  " + std::string(129, 'x') + " "; },
         Case::invalidApplicationReference},
        {"128 characters around spaces", [](DashboardDocument& d) { d.applications[0].customName = "  " + std::string(128, 'x') + " "; },
         std::nullopt},
        {"128 accented characters", [](DashboardDocument& d) {
             std::string name;
             // An e with a combining accent is one character but two code points and three bytes.
             // The name has 128 characters in 384 bytes and passes, so the limit counts
             // characters. The rows above show that spaces around the name are not counted.
             for (int i = 0; i < 128; ++i) name += "e\u0301";
             d.applications[0].customName = name;
         },
         std::nullopt},
        {"duplicate block", [](DashboardDocument& d) { d.blocks.push_back(d.blocks[2]); }, Case::duplicateIdentifier},
        {"setup names a standard group", [](DashboardDocument& d) { d.initialSetupBlockID = blockID(3); }, Case::invalidInitialSetup},
        {"setup names no block", [](DashboardDocument& d) { d.initialSetupBlockID = blockID(99); }, Case::invalidInitialSetup},
        {"duplicate page", [](DashboardDocument& d) { d.pages[1].id = d.pages[0].id; }, Case::duplicateIdentifier},
        {"item past the last column", [](DashboardDocument& d) { pagePlacement(d, 1, 0).origin = {8, 3}; pagePlacement(d, 1, 0).span = {2, 1}; },
         Case::itemOutsideGrid},
        {"negative row", [](DashboardDocument& d) { pagePlacement(d, 1, 0).origin = {0, -1}; }, Case::itemOutsideGrid},
        {"duplicate placement", [](DashboardDocument& d) { pagePlacement(d, 1, 1).id = pagePlacement(d, 0, 0).id; },
         Case::duplicateIdentifier},
        {"overlap", [](DashboardDocument& d) { pagePlacement(d, 1, 1).origin = {0, 0}; }, Case::overlappingPlacements},
        {"block overlapping an application", [](DashboardDocument& d) { pagePlacement(d, 1, 2).origin = {1, 0}; },
         Case::overlappingPlacements},
        {"same cell on two pages", [](DashboardDocument& d) { pagePlacement(d, 1, 0).origin = {5, 5}; pagePlacement(d, 0, 0).origin = {4, 3}; },
         std::nullopt},
        {"2 × 1 application", [](DashboardDocument& d) { pagePlacement(d, 1, 0).origin = {0, 3}; pagePlacement(d, 1, 0).span = {2, 1}; },
         Case::applicationHasInvalidSpan},
        {"unknown application", [](DashboardDocument& d) { pagePlacement(d, 1, 0).item = DashboardItemReference::application(appID(9)); },
         Case::missingApplication},
        {"unknown block", [](DashboardDocument& d) { pagePlacement(d, 1, 3).item = DashboardItemReference::block(blockID(9)); },
         Case::missingBlock},
        {"2 × 2 standard group", [](DashboardDocument& d) { pagePlacement(d, 1, 3).span = {2, 2}; },
         Case::standardGroupHasInvalidSpan},
        {"3 × 2 settings block", [](DashboardDocument& d) { pagePlacement(d, 0, 0).span = {3, 2}; },
         Case::settingsBlockHasInvalidSpan},
        {"manual group of any fitting span", [](DashboardDocument& d) { pagePlacement(d, 1, 2).span = {2, 6}; }, std::nullopt},
        {"block on two pages", [](DashboardDocument& d) { d.pages[0].placements.push_back(blockTile(9, 3, {5, 5}, {1, 1})); },
         Case::duplicateBlockPlacement},
        {"block on no page", [](DashboardDocument& d) { d.pages[1].placements.pop_back(); }, Case::missingBlockPlacement},
        {"settings block with a cell", [](DashboardDocument& d) {
             // The placement id is unused and the application exists, so the only thing wrong is
             // that a settings block owns a cell.
             d.blocks[0].content.placements.push_back(BlockApplicationPlacement{placementID(30), appID(1), {0, 0}});
         },
         Case::settingsBlockHasApplications},
        {"settings payload with a space", [](DashboardDocument& d) {
             // As JSON this is still an empty object, yet it is refused: the exact bytes of the
             // payload count, not its meaning. It shares its error case with the row above.
             d.blocks[0].content.source.configuration.data = foundation::Data::fromString("{ }");
         },
         Case::settingsBlockHasApplications},
        {"automatic block with a cell", [](DashboardDocument& d) { d.blocks[1].content.source = BlockSourceDescriptor::allApplications(); },
         Case::automaticBlockHasOwnedApplications},
        {"automatic block without cells", [](DashboardDocument& d) {
             // The whole content is replaced because changing only the source would keep the cell
             // of application 3, which is the error of the row above.
             d.blocks[1].content = BlockContent{BlockSourceDescriptor::allApplications(), {}};
         },
         std::nullopt},
        {"cell at column 40", [](DashboardDocument& d) { d.blocks[1].content.placements[0].origin = {40, 0}; }, std::nullopt},
        {"cell at row −1", [](DashboardDocument& d) { d.blocks[1].content.placements[0].origin = {0, -1}; }, Case::itemOutsideGrid},
        {"cell reusing a page placement id", [](DashboardDocument& d) { d.blocks[1].content.placements[0].id = placementID(2); },
         Case::duplicateIdentifier},
        {"cell of an unknown application", [](DashboardDocument& d) { d.blocks[1].content.placements[0].applicationID = appID(9); },
         Case::missingApplication},
        {"two cells on one origin", [](DashboardDocument& d) {
             // Identifier and application are both fine here. Only the origin clashes, with the
             // cell that validDocument() puts at (0, 0).
             d.blocks[1].content.placements.push_back(BlockApplicationPlacement{placementID(21), appID(1), {0, 0}});
         },
         Case::overlappingPlacements},
        {"recent twice", [](DashboardDocument& d) { d.recentApplicationIDs.push_back(appID(2)); }, Case::invalidRecentApplications},
        {"recent unknown", [](DashboardDocument& d) { d.recentApplicationIDs.push_back(appID(9)); }, Case::invalidRecentApplications},
        {"anything goes in titles, kinds and payloads", [](DashboardDocument& d) {
             // These values are stored without being judged, so a document with a block kind or
             // payload that is not recognized can still be saved.
             d.blocks[1].title = "";
             d.blocks[1].kind = "builtin.unknown";
             d.blocks[1].compactPresentation.configuration = {7, foundation::Data::fromString("not json")};
             d.applications[0].lastKnownName = "";
             // The initial layout is optional, and leaving it out is no error even while a setup
             // block is named.
             d.initialLayout.reset();
         },
         std::nullopt},
    });
}

// The search font and the icons each demand a minimum height, and the toolbar must meet both.
TEST(Validation, ToolbarRule) {
    struct Rule {
        double search, icons, toolbar;
        bool valid;
    };
    // A search font of 32 needs a height of 40, so 39.99 is refused. Icons of 32 need more: 43
    // passes and 42 does not. The last two rows keep both sizes small, and a height of 30 is then
    // enough.
    for (const Rule& r : {Rule{32, 14, 40, true}, Rule{32, 14, 39.99, false}, Rule{12, 32, 43, true}, Rule{12, 32, 42, false},
                          Rule{12, 14, 30, true}, Rule{7, 10, 30, true}}) {
        SCOPED_TRACE(::testing::Message() << r.search << " " << r.icons << " " << r.toolbar);
        DashboardDocument d = validDocument();
        d.settings.searchFontSize = r.search;
        d.settings.glassButtonIconSize = r.icons;
        d.settings.toolbarHeight = r.toolbar;
        // Only validity is compared, so a row expected to fail would also pass on a different
        // error. Keep the other settings valid when adding rows.
        EXPECT_EQ(!validationError(d).has_value(), r.valid);
    }
}

// Each document here breaks at least two rules, and the expected case fixes which is checked
// first. Moving a check inside validate() can break these rows while the single-rule table still
// passes.
TEST(Validation, FirstBrokenRuleWins) {
    check({
        {"version before everything", [](DashboardDocument& d) {
             // Three faults at once: the version has to be judged before the grid size and the
             // pages are looked at.
             d.schemaVersion = 0;
             d.settings.gridSize = {0, 0};
             d.pages.clear();
         },
         Case::unsupportedSchema},
        {"grid before appearance", [](DashboardDocument& d) { d.settings.gridSize = {40, 6}; d.settings.glassCloudiness = -1; },
         Case::invalidGridSize},
        {"pages before duplicate applications", [](DashboardDocument& d) {
             d.pages.clear();
             d.applications.push_back(d.applications[0]);
         },
         Case::missingPage},
        {"bounds on a later page before an overlap on an earlier one", [](DashboardDocument& d) {
             // The new tile at (1, 1) lies under the 3 × 3 settings block on page 0, while column
             // 9 on page 1 is outside columns 0 to 8. Checking each page completely in turn would
             // report the overlap, so bounds must be checked on all pages first.
             d.pages[0].placements.push_back(tile(9, 1, {1, 1}));
             pagePlacement(d, 1, 0).origin = {9, 0};
         },
         Case::itemOutsideGrid},
        {"span before the unknown application", [](DashboardDocument& d) {
             // The item is both 2 × 1 and an unknown application. Row 3 is free, so neither the
             // bounds nor an overlap gets in the way.
             pagePlacement(d, 1, 0).origin = {0, 3};
             pagePlacement(d, 1, 0).span = {2, 1};
             pagePlacement(d, 1, 0).item = DashboardItemReference::application(appID(9));
         },
         Case::applicationHasInvalidSpan},
        {"a placement's duplicate id before its overlap", [](DashboardDocument& d) {
             // An exact copy repeats both the identifier and the cell, so it breaks both rules
             // with a single placement.
             GridPlacement copy = pagePlacement(d, 1, 0);
             d.pages[1].placements.push_back(copy);
         },
         Case::duplicateIdentifier},
    });
}

TEST(Validation, MessagesAreTheSystemsOwnTexts) {
    struct Message {
        DashboardDocumentValidationError error;
        const char* english;
    };
    // Version 12345 shows that the number is inserted without digit grouping, so not as 12,345.
    const Message messages[] = {
        {DashboardDocumentValidationError::unsupportedSchema(0), "Unsupported document version: 0"},
        {DashboardDocumentValidationError::unsupportedSchema(12345), "Unsupported document version: 12345"},
        {DashboardDocumentValidationError(Case::settingsBlockHasInvalidSpan), "A settings block must occupy exactly 3 × 3 cells."},
        {DashboardDocumentValidationError(Case::overlappingPlacements), "Grid placements overlap."},
        {DashboardDocumentValidationError(Case::automaticBlockHasOwnedApplications),
         "Automatic blocks cannot contain saved application placements."},
    };
    for (const auto& m : messages) {
        EXPECT_EQ(m.error.errorDescription(), m.english);
        // what() must carry the same text as errorDescription(), so code that catches only
        // std::exception still shows the full message.
        EXPECT_STREQ(m.error.what(), m.english);
    }

    auto defaults = foundation::UserDefaults::standard();
    // The message language is read from the shared defaults, so this switch affects the whole
    // process until it is undone.
    defaults->setString("DashboardLanguage", "ru");
    EXPECT_EQ(DashboardDocumentValidationError::unsupportedSchema(2).errorDescription(),
              "Неподдерживаемая версия документа: 2");
    // Goes back to the language that EnglishEnvironment set. Without this, later tests that
    // compare English messages would fail.
    defaults->setString("DashboardLanguage", "en");
}

TEST(Validation, LargeValidDocumentPasses) {
    DashboardDocument d = validDocument();
    d.settings.gridSize = {32, 32};
    DashboardPage page{pageID(50), {}};
    // Fills all 32 × 32 = 1024 cells of one page row by row: i = 33 lands at column 1, row 1.
    // Numbers start at 100 to stay clear of the identifiers already used by validDocument().
    for (int i = 0; i < 1024; ++i) {
        d.applications.push_back(application(100 + i));
        page.placements.push_back(tile(100 + i, 100 + i, {i % 32, i / 32}));
    }
    d.pages.push_back(page);
    EXPECT_FALSE(validationError(d));
    // Moves the last tile from (31, 31) onto the first one. A single clash among 1024 placements
    // must still be found, even between the two ends of the list.
    d.pages.back().placements.back().origin = {0, 0};
    EXPECT_EQ(validationError(d)->errorCase(), Case::overlappingPlacements);
}

}  // namespace
}  // namespace vintrel
