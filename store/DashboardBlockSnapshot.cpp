/*
 * Turns settings and a stored block record into what a block shows. The metrics are copied in
 * ahead of drawing, while the title and the removal target are worked out from the record on
 * request. Both of those depend on the record's content source, so a manual block and an automatic
 * one with the same title can behave differently.
 */
#include "store/DashboardBlockSnapshot.h"

#include "document/BlockContentKind.h"
#include "document/BlockKinds.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

// These are plain value copies, so a later change to the settings reaches the snapshot only
// through another call. Fields keep their names except two: compactTitleFontSize comes from
// compactBlockTitleFontSize, and blockApplicationTitleSpacing from minimumApplicationTitleSpacing.
void DashboardBlockSnapshot::copyMetrics(const DashboardSettings& s) {
    applicationTitleFontSize = s.applicationTitleFontSize;
    compactApplicationTitleFontSize = s.compactApplicationTitleFontSize;
    compactTitleFontSize = s.compactBlockTitleFontSize;
    tileIconTitleSpacing = s.tileIconTitleSpacing;
    compactListIconTitleSpacing = s.compactListIconTitleSpacing;
    expandedListIconTitleSpacing = s.expandedListIconTitleSpacing;
    tileContentInset = s.tileContentInset;
    showsCompactGridApplicationTitles = s.showsCompactGridApplicationTitles;
    compactGridContentInset = s.compactGridContentInset;
    compactListContentInset = s.compactListContentInset;
    compactGridItemSpacing = s.compactGridItemSpacing;
    compactGridVerticalItemSpacing = s.compactGridVerticalItemSpacing;
    compactListItemSpacing = s.compactListItemSpacing;
    applicationIconScale = s.applicationIconScale;
    compactGridIconScale = s.compactGridIconScale;
    compactSmallGridIconScale = s.compactSmallGridIconScale;
    compactListIconScale = s.compactListIconScale;
    expandedGridIconScale = s.expandedGridIconScale;
    expandedListIconScale = s.expandedListIconScale;
    compactSmallGridContentInset = s.compactSmallGridContentInset;
    compactSmallGridItemSpacing = s.compactSmallGridItemSpacing;
    compactSmallGridVerticalItemSpacing = s.compactSmallGridVerticalItemSpacing;
    compactGridIconTitleSpacing = s.compactGridIconTitleSpacing;
    expandedGridContentInset = s.expandedGridContentInset;
    expandedGridIconTitleSpacing = s.expandedGridIconTitleSpacing;
    compactGridReferenceIconSize = s.compactGridReferenceIconSize;
    blockApplicationTitleSpacing = s.minimumApplicationTitleSpacing;
    compactGridHeaderSpacing = s.compactGridHeaderSpacing;
    compactSmallGridHeaderSpacing = s.compactSmallGridHeaderSpacing;
    compactListHeaderSpacing = s.compactListHeaderSpacing;
}

std::string DashboardBlockSnapshot::displayTitle() const {
    if (record.kind == BlockKinds::settings) return L10n::tr("Launch Settings");
    // A default title is stored in the language in use when the block was made, so it is tested as
    // a known translation before being translated again. A manual block titled "Recents" skips
    // this and keeps its title as stored.
    if (record.content.source.kind != BlockKinds::manualSource) {
        if (L10n::isKnownTranslation(record.title, "Recents")) return L10n::tr("Recents");
        if (L10n::isKnownTranslation(record.title, "All Applications")) return L10n::tr("All Applications");
    }
    return record.title;
}

}  // namespace vintrel

namespace vintrel {

std::optional<DashboardRemovalTarget> DashboardBlockSnapshot::removalTarget(const ResolvedBlockApplication& application) const {
    const auto kind = blockContentKind(record.content.source.kind);
    if (!kind) return std::nullopt;
    switch (*kind) {
        // A manual block names the placement, which identifies this one cell; the automatic cases
        // below have to name the application instead.
        case BlockContentKind::manual: return DashboardRemovalTarget::applicationPlacement(application.placement.id);
        case BlockContentKind::recentApplications: return DashboardRemovalTarget::recentApplication(application.resolved.id);
        case BlockContentKind::allApplications:
            return DashboardRemovalTarget::automaticBlockApplication(record.id, application.resolved.id);
    }
    return std::nullopt;
}

}  // namespace vintrel
