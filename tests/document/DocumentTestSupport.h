#pragma once
// Builders for the document tests: a small valid document and the parts it is made of.
#include <gtest/gtest.h>

#include <string>

#include "document/BlockKinds.h"
#include "document/DashboardDocument.h"
#include "document/DocumentJson.h"
#include "platform/foundation/JsonValue.h"
#include "platform/foundation/UserDefaults.h"
#include "support/DocumentBuilders.h"

namespace vintrel::testing {

inline ApplicationReference application(int n) {
    ApplicationReference a;
    a.id = appID(n);
    a.lastKnownURL = foundation::FileUrl::fromPath("/Applications/App " + std::to_string(n) + ".app", true);
    a.lastKnownName = "App " + std::to_string(n);
    return a;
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
        DashboardPage{pageID(1), {blockTile(1, 1, {0, 0}, {3, 3})}},
        DashboardPage{pageID(2),
                      {tile(2, 1, {0, 0}), tile(3, 2, {1, 0}), blockTile(4, 2, {2, 0}, {2, 2}),
                       blockTile(5, 3, {4, 0}, {1, 1})}},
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
