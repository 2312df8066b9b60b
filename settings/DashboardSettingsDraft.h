#pragma once
#include <optional>
#include <string>

#include "document/DashboardSettings.h"
#include "document/GridSize.h"

namespace vintrel {

// The settings overlay's working copy as a plain value: what its controls wrote, valid or not,
// and the settings it was last filled from. The overlay owns one and never writes the document;
// it hands over only what `handOver` answers.
struct DashboardSettingsDraft {
    // The controls' values. `gridSize` holds the typed columns and rows unclamped; the two
    // settings no control edits (`blocksSpaceSwipesDuringPinch`, `compactGridReferenceIconSize`)
    // are never read from here but from `original`.
    DashboardSettings working;
    DashboardSettings original;

    static DashboardSettingsDraft filledFrom(const DashboardSettings& settings);

    // The working copy as settings, field by field, nothing clamped or rounded.
    DashboardSettings proposedSettings() const;
    // The first rule the working copy breaks, in the chosen language; none when it is valid.
    std::optional<std::string> validationMessage(const GridSize& minimumGridSize) const;
    // The lowest toolbar the working copy's search font and button icons allow (at least 30).
    double minimumToolbarHeight() const;

    // Overwrites the working copy and `original` from `settings`.
    void synchronize(const DashboardSettings& settings);
    // Takes what a control wrote. A changed search font or button icon size raises the toolbar
    // height to its new minimum in the same edit; nothing here ever lowers it.
    void write(DashboardSettings edited);
    // What "Restore default appearance" hands over, unvalidated: the appearance fields from the
    // defaults, the grid, shortcut, gesture, automatic adding and the main grid's insets kept.
    DashboardSettings appearanceReset() const;

    // The value to hand the owner now: the proposal when it is valid and differs from `current`.
    std::optional<DashboardSettings> handOver(const DashboardSettings& current, const GridSize& minimumGridSize) const;
    // New settings from the owner: the copy takes them unless they are what it proposes
    // already (the owner applied it). True when it took them.
    bool adopt(const DashboardSettings& current);

    friend bool operator==(const DashboardSettingsDraft&, const DashboardSettingsDraft&) = default;
};

}  // namespace vintrel
