#pragma once
// Shared builders for the document tests: fixed identifiers and a small valid document.
#include <gtest/gtest.h>

#include <string>

#include "document/BlockKinds.h"
#include "document/DashboardDocument.h"
#include "document/DocumentJson.h"
#include "platform/foundation/UserDefaults.h"

namespace vintrel::testing {

inline foundation::Uuid uuid(int n) {
    char text[40];
    std::snprintf(text, sizeof text, "00000000-0000-4000-8000-%012d", n);
    return *foundation::Uuid::parse(text);
}
inline ApplicationID appID(int n) { return ApplicationID(uuid(1000 + n)); }
inline PageID pageID(int n) { return PageID(uuid(2000 + n)); }
inline PlacementID placementID(int n) { return PlacementID(uuid(3000 + n)); }
inline BlockID blockID(int n) { return BlockID(uuid(4000 + n)); }

inline ApplicationReference application(int n) {
    ApplicationReference a;
    a.id = appID(n);
    a.lastKnownURL = foundation::FileUrl::fromPath("/Applications/App " + std::to_string(n) + ".app", true);
    a.lastKnownName = "App " + std::to_string(n);
    return a;
}

inline GridPlacement appPlacement(int placement, int app, GridPoint origin) {
    return GridPlacement{placementID(placement), DashboardItemReference::application(appID(app)), origin, {1, 1}};
}

inline GridPlacement blockPlacement(int placement, int block, GridPoint origin, GridSpan span) {
    return GridPlacement{placementID(placement), DashboardItemReference::block(blockID(block)), origin, span};
}

inline BlockRecord block(int n, std::string_view kind, BlockContent content = BlockContent::manual()) {
    BlockRecord b;
    b.id = blockID(n);
    b.kind = std::string(kind);
    b.title = "Block " + std::to_string(n);
    b.content = std::move(content);
    b.compactPresentation = BlockPresentationDescriptor::compactGrid();
    b.expandedPresentation = BlockPresentationDescriptor::expandedGrid();
    b.configuration = BlockConfigurationPayload::empty();
    return b;
}

// A valid document on the default 9 × 6 grid: three applications, a settings block on the
// first page, a manual group holding application 3 and a standard group on the second.
inline DashboardDocument validDocument() {
    DashboardDocument d;
    d.settings = DashboardSettings::defaults();
    d.applications = {application(1), application(2), application(3)};
    BlockRecord settingsBlock = block(1, BlockKinds::settings);
    settingsBlock.compactPresentation.kind = std::string(BlockKinds::compactSettings);
    BlockRecord group = block(2, BlockKinds::manualGroup);
    group.content.placements = {BlockApplicationPlacement{placementID(20), appID(3), {0, 0}}};
    BlockRecord standard = block(3, BlockKinds::standardGroup);
    standard.compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
    d.blocks = {settingsBlock, group, standard};
    d.pages = {
        DashboardPage{pageID(1), {blockPlacement(1, 1, {0, 0}, {3, 3})}},
        DashboardPage{pageID(2),
                      {appPlacement(2, 1, {0, 0}), appPlacement(3, 2, {1, 0}), blockPlacement(4, 2, {2, 0}, {2, 2}),
                       blockPlacement(5, 3, {4, 0}, {1, 1})}},
    };
    d.recentApplicationIDs = {appID(2), appID(1)};
    d.initialSetupBlockID = blockID(1);
    d.initialLayout = DashboardInitialLayout::standard;
    return d;
}

inline foundation::Json parse(std::string_view text) { return foundation::parseJson(text); }

// Messages are checked in English unless a test asks for another language.
class EnglishEnvironment : public ::testing::Environment {
public:
    void SetUp() override {
        auto defaults = foundation::UserDefaults::inMemory();
        defaults->setString("DashboardLanguage", "en");
        foundation::UserDefaults::setStandard(defaults);
    }
};

}  // namespace vintrel::testing
