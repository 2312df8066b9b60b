/*
 * Holds two copies of the settings, the one being edited and the one it was last filled from, and
 * decides when an edit may leave. Edits enter through `write`, which may raise the toolbar height,
 * and leave through `handOver`, which validates first and then compares with the owner's current
 * value. Settings coming back pass through `adopt`, which replaces both copies unless they equal
 * the proposal.
 */
#include "settings/DashboardSettingsDraft.h"

#include <algorithm>
#include <cmath>

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {
bool within(double value, double lowest, double highest) {
    // A value that is not a number fails both comparisons.
    return value >= lowest && value <= highest;
}
}  // namespace

DashboardSettingsDraft DashboardSettingsDraft::filledFrom(const DashboardSettings& settings) {
    return {settings, settings};
}

DashboardSettings DashboardSettingsDraft::proposedSettings() const {
    DashboardSettings proposed = working;
    // These two come from the last fill, so whatever the working copy holds for them can neither
    // reach the owner nor make the proposal look changed.
    proposed.blocksSpaceSwipesDuringPinch = original.blocksSpaceSwipesDuringPinch;
    proposed.compactGridReferenceIconSize = original.compactGridReferenceIconSize;
    return proposed;
}

double DashboardSettingsDraft::minimumToolbarHeight() const {
    return std::max(working.minimumToolbarHeight(), 30.0);
}

// The first broken rule wins, so the order matters: with 0 columns and a minimum of 4, the message
// is the 1 to 32 one, not the minimum size.
std::optional<std::string> DashboardSettingsDraft::validationMessage(const GridSize& minimumGridSize) const {
    const GridSize& grid = working.gridSize;
    if (grid.columns < 1 || grid.columns > 32 || grid.rows < 1 || grid.rows > 32)
        return L10n::tr("Each dimension must be from 1 to 32.");
    if (grid.columns < minimumGridSize.columns || grid.rows < minimumGridSize.rows)
        return L10n::tr("Minimum size is %@ × %@ to fit the existing blocks.",
                        {minimumGridSize.columns, minimumGridSize.rows});
    const std::string rangeMessage = L10n::tr("Appearance values must be within the specified ranges.");
    if (working.shortcut && !working.shortcut->isValid()) return rangeMessage;
    for (const auto& field : DashboardSettings::numericFields()) {
        // No control edits the reference icon size; it passes through from `original`.
        if (field.member == &DashboardSettings::compactGridReferenceIconSize) continue;
        double lowest = field.minimum;
        // The toolbar's floor moves with the other sizes: if they call for 44, a height of 40 is
        // refused even where the field's own minimum is lower.
        if (field.member == &DashboardSettings::toolbarHeight) lowest = std::max(lowest, minimumToolbarHeight());
        if (!within(working.*(field.member), lowest, field.maximum)) return rangeMessage;
    }
    return std::nullopt;
}

void DashboardSettingsDraft::synchronize(const DashboardSettings& settings) {
    working = settings;
    original = settings;
}

void DashboardSettingsDraft::write(DashboardSettings edited) {
    // NaN never equals itself, so a NaN size counts as changed; the max below then keeps the
    // toolbar height as it was.
    const bool sizesChanged = edited.searchFontSize != working.searchFontSize ||
                              edited.glassButtonIconSize != working.glassButtonIconSize;
    working = std::move(edited);
    // Must follow the assignment, because the minimum is computed from the new `working`. A height
    // of 40 with a new minimum of 48 becomes 48.
    if (sizesChanged) working.toolbarHeight = std::max(working.toolbarHeight, minimumToolbarHeight());
}

DashboardSettings DashboardSettingsDraft::appearanceReset() const {
    const DashboardSettings proposed = proposedSettings();
    // Starting from the defaults means a setting is reset unless it is copied back below.
    DashboardSettings reset = DashboardSettings::defaults();
    reset.gridSize = proposed.gridSize;
    reset.automaticallyAddsNewApplications = proposed.automaticallyAddsNewApplications;
    reset.shortcut = proposed.shortcut;
    reset.opensWithTrackpadGesture = proposed.opensWithTrackpadGesture;
    reset.blocksSpaceSwipesDuringPinch = proposed.blocksSpaceSwipesDuringPinch;
    reset.pageGridTopInset = proposed.pageGridTopInset;
    reset.pageGridBottomInset = proposed.pageGridBottomInset;
    return reset;
}

std::optional<DashboardSettings> DashboardSettingsDraft::handOver(const DashboardSettings& current,
                                                                  const GridSize& minimumGridSize) const {
    // None therefore has two meanings, an invalid copy or nothing new; a caller that must tell
    // them apart asks `validationMessage`.
    if (validationMessage(minimumGridSize)) return std::nullopt;
    DashboardSettings proposed = proposedSettings();
    if (proposed == current) return std::nullopt;
    return proposed;
}

bool DashboardSettingsDraft::adopt(const DashboardSettings& current) {
    // On a match `original` is left as it was. Otherwise unsaved edits, including invalid ones,
    // are replaced.
    if (current == proposedSettings()) return false;
    synchronize(current);
    return true;
}

}  // namespace vintrel
