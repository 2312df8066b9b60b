#pragma once
#include <optional>
#include <string>
#include <vector>

#include "document/BlockRecord.h"
#include "document/DashboardSettings.h"
#include "store/DashboardRemovalTarget.h"
#include "store/ResolvedBlockApplication.h"

namespace vintrel {

// A block as it is drawn: its record, its applications in display order (packed into a
// four-column grid), and the layout metrics of the settings at resolution time, so a block
// can be drawn from the snapshot alone.
struct DashboardBlockSnapshot {
    BlockRecord record;
    std::vector<ResolvedBlockApplication> applications;

    double applicationTitleFontSize = 0;
    double compactApplicationTitleFontSize = 0;
    double compactTitleFontSize = 0;
    double tileIconTitleSpacing = 0;
    double compactListIconTitleSpacing = 0;
    double expandedListIconTitleSpacing = 0;
    double tileContentInset = 0;
    bool showsCompactGridApplicationTitles = false;
    double compactGridContentInset = 0;
    double compactListContentInset = 0;
    double compactGridItemSpacing = 0;
    double compactGridVerticalItemSpacing = 0;
    double compactListItemSpacing = 0;
    double applicationIconScale = 0;
    double compactGridIconScale = 0;
    double compactSmallGridIconScale = 0;
    double compactListIconScale = 0;
    double expandedGridIconScale = 0;
    double expandedListIconScale = 0;
    double compactSmallGridContentInset = 0;
    double compactSmallGridItemSpacing = 0;
    double compactSmallGridVerticalItemSpacing = 0;
    double compactGridIconTitleSpacing = 0;
    double expandedGridContentInset = 0;
    double expandedGridIconTitleSpacing = 0;
    double compactGridReferenceIconSize = 0;
    double blockApplicationTitleSpacing = 0;
    double compactGridHeaderSpacing = 0;
    double compactSmallGridHeaderSpacing = 0;
    double compactListHeaderSpacing = 0;

    const BlockID& id() const { return record.id; }

    // Copies the metrics of `settings`.
    void copyMetrics(const DashboardSettings& settings);

    // The title to show: "Launch Settings" for the settings block; the default titles of
    // automatic blocks in the chosen language; any other title as stored.
    std::string displayTitle() const;

    // What a removal badge on one of this block's applications takes away, by the block's
    // content source: the application's placement in a manual block, the application in a
    // block of recent ones, block and application in a block of all applications; none for
    // any other source.
    std::optional<DashboardRemovalTarget> removalTarget(const ResolvedBlockApplication& application) const;
};

}  // namespace vintrel
