/*
 * Builds the render snapshot for a list of found applications as though they were a small
 * dashboard of their own. The identifiers are laid out into pages, and the placements on those
 * pages are then paired with the applications by position to give the items to draw. Alongside, a
 * document made of mostly fixed settings, application references and the same pages goes into the
 * signature, together with the catalogue revision. The order of the input list ties these parts
 * together, so it must not change between the steps.
 */
#include "store/ApplicationSearchSnapshot.h"

#include <algorithm>

namespace vintrel::ApplicationSearch {

namespace {

// Settings of the search document: only the tile metrics vary; every other value is fixed so
// the signature depends on nothing else.
DashboardSettings searchSettings(const GridSize& gridSize, double titleFontSize, double iconTitleSpacing,
                                 double contentInset, double iconScale, double pageTitleSpacing) {
    DashboardSettings s;
    // A setting that is not assigned here keeps its default from DashboardSettings, so a new one
    // that must stay fixed needs a line of its own.
    s.gridSize = gridSize;
    s.automaticallyAddsNewApplications = false;
    s.opensWithTrackpadGesture = false;
    s.blocksSpaceSwipesDuringPinch = false;
    s.hidesApplicationTitles = false;
    s.showsCompactGridApplicationTitles = false;
    s.shortcut.reset();
    s.backgroundStyle = DashboardBackgroundStyle::wallpaper;
    s.glassCloudiness = 0;
    s.glassDarkness = 0.45;
    s.blockGlassBlur = 0.65;
    s.blockGlassDarkness = 0.42;
    s.applicationTitleFontSize = titleFontSize;
    // One parameter feeds all three title sizes, so a change of it shows up in each of them.
    s.searchFontSize = titleFontSize;
    s.compactApplicationTitleFontSize = titleFontSize;
    s.glassButtonIconSize = 16;
    s.toolbarHeight = 35;
    s.compactBlockTitleFontSize = 17;
    s.tileIconTitleSpacing = iconTitleSpacing;
    s.compactGridIconTitleSpacing = iconTitleSpacing;
    s.expandedGridIconTitleSpacing = iconTitleSpacing;
    s.compactListIconTitleSpacing = 8;
    s.expandedListIconTitleSpacing = 12;
    // Stored as given, although the reference icon size below counts a negative inset as 0. With
    // inset 10 and spacing 6 that size is 126 - 28 - 6 - 20 = 72, and it is held at 1 or more.
    s.tileContentInset = contentInset;
    s.expandedGridContentInset = contentInset;
    s.compactGridContentInset = 12;
    s.compactListContentInset = 12;
    s.compactSmallGridContentInset = 12;
    s.compactGridItemSpacing = 4;
    s.compactGridVerticalItemSpacing = 4;
    s.compactSmallGridItemSpacing = 4;
    s.compactSmallGridVerticalItemSpacing = 4;
    s.compactListItemSpacing = 0;
    s.applicationIconScale = iconScale;
    s.compactGridIconScale = 100;
    s.compactSmallGridIconScale = 100;
    s.compactListIconScale = 100;
    s.expandedGridIconScale = 100;
    s.expandedListIconScale = 100;
    // 126 and 28: the tile height and the height of its caption rectangle.
    s.compactGridReferenceIconSize = std::max(1.0, 126 - 28 - iconTitleSpacing - 2 * std::max(0.0, contentInset));
    s.minimumApplicationTitleSpacing = pageTitleSpacing;
    s.pageGridTopInset = 14;
    s.pageGridBottomInset = 28;
    s.compactGridHeaderSpacing = 0;
    s.compactSmallGridHeaderSpacing = 0;
    s.compactListHeaderSpacing = 0;
    return s;
}

}  // namespace

DashboardRenderSnapshot snapshot(const std::vector<ResolvedDashboardApplication>& applications, const GridSize& gridSize,
                                 double applicationTitleFontSize, double tileIconTitleSpacing, double tileContentInset,
                                 double applicationIconScale, double pageApplicationTitleSpacing,
                                 std::uint64_t catalogRevision, std::uint64_t dynamicArtworkRevision) {
    std::vector<ApplicationID> ids;
    ids.reserve(applications.size());
    for (const auto& application : applications) ids.push_back(application.id);
    // The pairing below needs one placement for each identifier, in the order of `ids`.
    std::vector<DashboardPage> pages = resultPages(ids, gridSize);

    DashboardRenderSnapshot result;
    result.gridSize = gridSize;
    // Kept on the snapshot and not written into the signature, unlike the catalogue revision, so a
    // change of this number alone leaves the signature's contents as they were.
    result.dynamicArtworkRevision = dynamicArtworkRevision;

    // Runs on across pages and is not reset for each one: if the first page holds 12 placements,
    // the second starts with applications[12].
    std::size_t position = 0;
    for (const auto& page : pages) {
        DashboardPageSnapshot pageSnapshot{page.id, {}};
        pageSnapshot.items.reserve(page.placements.size());
        for (const auto& placement : page.placements)
            pageSnapshot.items.push_back({placement, DashboardGridItemContent::application(applications[position++])});
        result.pages.push_back(std::move(pageSnapshot));
    }

    // A reference into the result, so the assignments below fill the signature directly.
    DashboardDocument& document = result.signature.document;
    document.schemaVersion = DashboardDocument::currentSchemaVersion;
    document.settings = searchSettings(gridSize, applicationTitleFontSize, tileIconTitleSpacing, tileContentInset,
                                       applicationIconScale, pageApplicationTitleSpacing);
    document.applications.reserve(applications.size());
    result.signature.resolvedApplications.reserve(applications.size());
    for (const auto& application : applications) {
        ApplicationReference reference;
        reference.id = application.id;
        reference.bundleIdentifier = application.application.bundleIdentifier;
        reference.lastKnownURL = application.application.url;
        reference.lastKnownName = application.application.name;
        document.applications.push_back(std::move(reference));
        // Holds only the identifier, URL and name, so a change in another field of the resolved
        // application does not show in this list.
        result.signature.resolvedApplications.push_back(
            {application.id, application.application.url, application.application.name});
    }
    // Moved only now because the item loop above reads these pages; moving them earlier would
    // leave it no placements to go through.
    document.pages = std::move(pages);
    result.signature.catalogRevision = catalogRevision;
    return result;
}

}  // namespace vintrel::ApplicationSearch
