#pragma once
// Helpers of the editing-operation tests: a store over a small document with its file
// already written, and a check that a refused edit left document, history and file alone.
#include <functional>
#include <string>

#include "StoreTestSupport.h"
#include "document/DashboardDocumentValidationError.h"
#include "store/DashboardStoreError.h"

namespace vintrel::testing {

// Installed applications 1 … n, named "App 1" … "App n", with their references.
inline std::vector<AppItem> installedApps(int n) {
    std::vector<AppItem> apps;
    for (int i = 1; i <= n; ++i) apps.push_back(installed("App " + std::to_string(i)));
    return apps;
}
inline std::vector<ApplicationReference> references(int n) {
    std::vector<ApplicationReference> refs;
    for (int i = 1; i <= n; ++i) refs.push_back(reference(i, "App " + std::to_string(i)));
    return refs;
}

inline BlockApplicationPlacement cell(int placement, int app, GridPoint origin) {
    return BlockApplicationPlacement{placementID(placement), appID(app), origin};
}
inline BlockContent manualContent(std::vector<BlockApplicationPlacement> cells) {
    return BlockContent{BlockSourceDescriptor::manual(), std::move(cells)};
}
inline BlockRecord manualGroup(int n, std::vector<BlockApplicationPlacement> cells) {
    return block(n, BlockKinds::manualGroup, manualContent(std::move(cells)));
}

inline std::vector<GridPoint> cellOrigins(const BlockRecord& b) {
    std::vector<GridPoint> origins;
    for (const auto& c : b.content.placements) origins.push_back(c.origin);
    return origins;
}
inline std::vector<PlacementID> cellIDs(const BlockRecord& b) {
    std::vector<PlacementID> ids;
    for (const auto& c : b.content.placements) ids.push_back(c.id);
    return ids;
}

inline const BlockRecord* findBlock(const DashboardDocument& d, const BlockID& id) {
    for (const auto& b : d.blocks)
        if (b.id == id) return &b;
    return nullptr;
}
// The placement with the identifier and the index of its page, or none.
inline std::optional<std::pair<std::size_t, GridPlacement>> findPlacement(const DashboardDocument& d,
                                                                          const PlacementID& id) {
    for (std::size_t p = 0; p < d.pages.size(); ++p)
        for (const auto& placement : d.pages[p].placements)
            if (placement.id == id) return std::make_pair(p, placement);
    return std::nullopt;
}
inline std::size_t tileCount(const DashboardDocument& d, const ApplicationID& id) {
    std::size_t n = 0;
    for (const auto& page : d.pages)
        for (const auto& placement : page.placements)
            if (placement.item == DashboardItemReference::application(id)) ++n;
    return n;
}

// What the error of `operation` was: a store case, "validation", "other" or "none".
inline std::string thrownCase(const std::function<void()>& operation) {
    try {
        operation();
    } catch (const DashboardStoreError& error) {
        return DashboardStoreError::messageKey(error.errorCase());
    } catch (const DashboardDocumentValidationError&) {
        return "validation";
    } catch (...) {
        return "other";
    }
    return "none";
}
inline std::string message(DashboardStoreError::Case c) { return DashboardStoreError::messageKey(c); }

class EditingTest : public StoreTest {
protected:
    // The store over `d`, with the start-up save already on disk.
    void start(const DashboardDocument& d, int installedCount) {
        makeStore(d, installedApps(installedCount));
        advance(1);
        events.clear();
    }
    void grantConsent(const char* answer = "granted") {
        foundation::UserDefaults::standard()->setString("tessival.vintrel.analytics.consent", answer);
    }

    // Runs an edit that must be refused with `expected` and checks that nothing moved:
    // document, both stacks and, after the debounce, the file.
    void expectRefused(const std::string& expected, const std::function<void()>& operation) {
        advance(1);  // earlier edits reach the disk first
        const DashboardDocument before = store->document();
        const auto undo = store->undoStack().size();
        const auto redo = store->redoStack().size();
        const std::string file = fileBytes();
        EXPECT_EQ(thrownCase(operation), expected);
        EXPECT_TRUE(store->document() == before) << "the document changed";
        EXPECT_EQ(store->undoStack().size(), undo);
        EXPECT_EQ(store->redoStack().size(), redo);
        advance(1);
        EXPECT_TRUE(fileBytes() == file) << "the file changed";
    }
};

}  // namespace vintrel::testing
