#pragma once
#include <cstdint>
#include <functional>
#include <optional>
#include <string>

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockConfigurationPayload.h"
#include "document/BlockContentKind.h"
#include "document/BlockPresentationDescriptor.h"
#include "document/BlockRecord.h"
#include "document/BlockSettingsUpdate.h"
#include "document/CompactBlockSettings.h"
#include "document/GridSize.h"
#include "document/GridSpan.h"

namespace vintrel {

// The working copy the block settings sheet edits, with every rule of the sheet: how it
// starts from a stored block, the descriptors and source it hands back (stored bytes kept
// where nothing changed), the one message shown at a time, whether anything changed, and the
// reactions to edits. A plain value: the sheet binds its controls to it, tests use it bare.
struct BlockSettingsState {
    // What the sheet was opened for.
    BlockRecord record;
    GridSpan currentSpan;

    std::string title;
    std::int64_t columns = 1;
    std::int64_t rows = 1;
    std::string compactKind;  // "builtin.compact-grid" or "builtin.compact-list"
    std::string expandedKind;
    CompactBlockSettings compactSettings;
    std::int64_t expandedColumns = 4;
    BlockContentKind contentKind = BlockContentKind::manual;  // manual or allApplications
    AllApplicationsBlockSettings allApplicationsSettings;

    // The state a sheet opened for `record` at `currentSpan` starts in.
    static BlockSettingsState make(const BlockRecord& record, GridSpan currentSpan);
    // The title shown for a block, in the language now.
    static std::string displayTitle(const BlockRecord& record);

    // ---- Edits (with their reactions)
    // Changing the size away from 1 × 1 resets the page and expanded appearance to the grid
    // defaults; other changes leave them alone.
    void setSize(std::int64_t newColumns, std::int64_t newRows);
    void setColumns(std::int64_t value) { setSize(value, rows); }
    void setRows(std::int64_t value) { setSize(columns, value); }
    // The grid takes 4 columns, the list 1; another kind leaves the columns alone.
    void setExpandedKind(std::string kind);
    // Empties the hidden applications, keeping the other two settings.
    void showHiddenApplications();

    // ---- What the sheet derives
    std::string trimmedTitle() const;
    BlockPresentationDescriptor compactDescriptor() const;
    BlockPresentationDescriptor expandedDescriptor() const;
    BlockConfigurationPayload sourceConfiguration() const;
    BlockSettingsUpdate update() const;
    // The first that applies: an empty name; within the grid, the host's check of the size
    // or else its last error; outside it, the size message. validateResize is asked only for
    // sizes inside the grid.
    std::optional<std::string> validationMessage(
        GridSize gridSize, const std::optional<std::string>& errorMessage,
        const std::function<std::optional<std::string>(GridSpan)>& validateResize) const;
    bool hasChanges() const;

    friend bool operator==(const BlockSettingsState&, const BlockSettingsState&) = default;
};

}  // namespace vintrel
