/*
 * Turns a stored block record into an editable copy, and that copy back into descriptors, a source
 * payload and an update. make() fills the editable fields from the record, which itself stays
 * unchanged as the baseline. The deriving methods compare the fields with that baseline and return
 * the stored descriptor or payload when both mean the same, so an edit to one setting does not
 * rewrite the others. update() and hasChanges() both build on these methods, so a rule changed in
 * one of them affects what is applied and what counts as a change.
 */
#include "blocks/BlockSettingsState.h"

#include <algorithm>

#include "document/BlockKinds.h"
#include "document/CompactBlockStyle.h"
#include "document/ExpandedBlockSettings.h"
#include "document/ExpandedBlockStyle.h"
#include "platform/foundation/Format.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {

// The grid's expanded presentation stands in for the older small grid.
BlockPresentationDescriptor expandedBase(const BlockRecord& record) {
    // The whole descriptor is replaced, so a column count stored with the small grid is dropped as
    // well.
    if (record.expandedPresentation.kind == BlockKinds::expandedSmallGrid) return BlockPresentationDescriptor::expandedGrid();
    return record.expandedPresentation;
}

// 1 for a list; a grid's stored column count when it reads, else 4; kept to 1…4.
std::int64_t effectiveColumns(const BlockPresentationDescriptor& expanded) {
    if (expanded.kind == BlockKinds::expandedList) return 1;
    const auto stored = ExpandedBlockSettings::fromPayload(expanded.configuration).columns;
    return std::clamp<std::int64_t>(stored.value_or(4), 1, 4);
}

CompactBlockSettings defaultCompactSettings() { return CompactBlockSettings{}; }

// Matches ASCII blanks only. Bytes of multi-byte UTF-8 characters are outside this set, so
// trimming cannot cut a character in half.
bool isSpace(char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; }

}  // namespace

std::string BlockSettingsState::displayTitle(const BlockRecord& record) {
    if (record.kind == BlockKinds::settings) return L10n::tr("Launch Settings");
    // A title on a manual block is shown exactly as stored, even if it reads "Recents"; only the
    // other sources go through the translation checks below.
    if (record.content.source.kind == BlockKinds::manualSource) return record.title;
    if (L10n::isKnownTranslation(record.title, "Recents")) return L10n::tr("Recents");
    if (L10n::isKnownTranslation(record.title, "All Applications")) return L10n::tr("All Applications");
    return record.title;
}

BlockSettingsState BlockSettingsState::make(const BlockRecord& record, GridSpan currentSpan) {
    BlockSettingsState state;
    state.record = record;
    state.currentSpan = currentSpan;
    state.title = displayTitle(record);
    state.columns = currentSpan.columns;
    state.rows = currentSpan.rows;
    const std::string& compact = record.compactPresentation.kind;
    // Any other stored kind is edited as a grid. It then differs from the stored kind, so
    // compactDescriptor() builds a new descriptor unless the block is 1 × 1.
    state.compactKind = compact == BlockKinds::compactGrid || compact == BlockKinds::compactList
                            ? compact
                            : std::string(BlockKinds::compactGrid);
    state.expandedKind = expandedBase(record).kind;
    state.compactSettings = CompactBlockSettings::fromPayload(record.compactPresentation.configuration);
    state.expandedColumns = effectiveColumns(expandedBase(record));
    state.contentKind = record.content.source.kind == BlockKinds::manualSource ? BlockContentKind::manual
                                                                               : BlockContentKind::allApplications;
    // Recents is edited as all applications, sorted by recent use with nothing hidden. Its source
    // kind still differs from allApplicationsSource, so sourceConfiguration() builds a new payload
    // for it.
    if (record.content.source.kind == BlockKinds::recentApplicationsSource)
        state.allApplicationsSettings = AllApplicationsBlockSettings(false, ApplicationBlockSortOrder::recentlyUsed, {});
    else
        state.allApplicationsSettings = AllApplicationsBlockSettings::resolve(record.content.source);
    return state;
}

void BlockSettingsState::setSize(std::int64_t newColumns, std::int64_t newRows) {
    // Must be read before the new size is stored. Going from 1 × 1 to 2 × 1 resets the appearance;
    // going on to 2 × 2 keeps whatever was chosen in between.
    const bool wasSingleCell = columns == 1 && rows == 1;
    columns = newColumns;
    rows = newRows;
    if (wasSingleCell && !(columns == 1 && rows == 1)) {
        compactKind = BlockKinds::compactGrid;
        compactSettings = defaultCompactSettings();
        expandedKind = BlockKinds::expandedGrid;
        expandedColumns = 4;
    }
}

void BlockSettingsState::setExpandedKind(std::string kind) {
    if (kind == BlockKinds::expandedGrid) expandedColumns = 4;
    else if (kind == BlockKinds::expandedList) expandedColumns = 1;
    // Moved last, because the comparisons above still read kind.
    expandedKind = std::move(kind);
}

void BlockSettingsState::showHiddenApplications() {
    allApplicationsSettings = AllApplicationsBlockSettings(allApplicationsSettings.hidesManuallyPlacedApplications,
                                                           allApplicationsSettings.sortOrder, {});
}

std::string BlockSettingsState::trimmedTitle() const {
    // A title of blanks only ends with begin equal to end and gives an empty string, which
    // validationMessage() reports as a missing name.
    std::size_t begin = 0, end = title.size();
    while (begin < end && isSpace(title[begin])) ++begin;
    while (end > begin && isSpace(title[end - 1])) --end;
    return title.substr(begin, end - begin);
}

BlockPresentationDescriptor BlockSettingsState::compactDescriptor() const {
    // A single cell has one fixed presentation, so the chosen kind and settings are ignored here
    // but stay in the working copy.
    if (columns == 1 && rows == 1) return BlockPresentationDescriptor::compactStandardGroup();
    const BlockPresentationDescriptor& stored = record.compactPresentation;
    if (compactKind == stored.kind && compactSettings == CompactBlockSettings::fromPayload(stored.configuration)) return stored;
    const auto style = compactBlockStyle(compactKind).value_or(CompactBlockStyle::grid);
    return compactSettings.descriptor(style);
}

BlockPresentationDescriptor BlockSettingsState::expandedDescriptor() const {
    const BlockPresentationDescriptor base = expandedBase(record);
    const auto style = expandedBlockStyle(expandedKind);
    // A kind with no known style keeps the base descriptor, whatever expandedColumns holds.
    if (!style) return base;
    // Compares the effective count, not the raw one: a stored 9 is edited as 4, so leaving it at 4
    // returns the stored descriptor untouched.
    if (expandedKind == base.kind && expandedColumns == effectiveColumns(base)) return base;
    return ExpandedBlockSettings{expandedColumns}.descriptor(*style);
}

BlockConfigurationPayload BlockSettingsState::sourceConfiguration() const {
    const BlockSourceDescriptor& source = record.content.source;
    if (contentKind == BlockContentKind::allApplications) {
        if (source.kind == BlockKinds::allApplicationsSource &&
            allApplicationsSettings == AllApplicationsBlockSettings::resolve(source))
            return source.configuration;
        return allApplicationsSettings.configuration();
    }
    if (source.kind == BlockKinds::manualSource) return source.configuration;
    // A block switched from applications to manual starts with no source settings, while one that
    // was already manual keeps its payload.
    return BlockConfigurationPayload::empty();
}

// Does no validation: a blank name or a size outside the grid is passed on as it stands, so check
// validationMessage() first.
BlockSettingsUpdate BlockSettingsState::update() const {
    return BlockSettingsUpdate{trimmedTitle(), GridSpan{columns, rows}, compactDescriptor(), expandedDescriptor(),
                               sourceConfiguration(), contentKind};
}

std::optional<std::string> BlockSettingsState::validationMessage(
    GridSize gridSize, const std::optional<std::string>& errorMessage,
    const std::function<std::optional<std::string>(GridSpan)>& validateResize) const {
    if (trimmedTitle().empty()) return L10n::tr("Enter a block name.");
    if (columns >= 1 && columns <= gridSize.columns && rows >= 1 && rows <= gridSize.rows) {
        if (validateResize)
            if (auto message = validateResize(GridSpan{columns, rows})) return message;
        return errorMessage;
    }
    return L10n::tr("Block size must be between 1 × 1 and %@ × %@.",
                    {std::to_string(gridSize.columns), std::to_string(gridSize.rows)});
}

bool BlockSettingsState::hasChanges() const {
    // Compared with the displayed title because make() started from it; a built-in name shown in
    // another language than the stored one is therefore not an edit.
    return trimmedTitle() != displayTitle(record) || GridSpan{columns, rows} != currentSpan ||
           compactDescriptor() != record.compactPresentation || expandedDescriptor() != record.expandedPresentation ||
           rawValue(contentKind) != record.content.source.kind || sourceConfiguration() != record.content.source.configuration;
}

}  // namespace vintrel
