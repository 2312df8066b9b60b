/*
 * Checks a whole dashboard document against its layout rules, collects the applications placed by
 * hand and hashes the document. Validation stops at the first broken rule, in a fixed order:
 * version, grid size, settings, the identifier tables, page placements, block contents and recent
 * applications. Later steps lean on earlier ones: the cell map is indexed unchecked because grid
 * size and bounds have already passed, and references are looked up in tables built before them.
 */
#include "document/DashboardDocument.h"

#include <unordered_map>

#include "document/BlockKinds.h"
#include "document/DashboardDocumentValidationError.h"
#include "platform/foundation/TextServices.h"

namespace vintrel {

using Error = DashboardDocumentValidationError;
using Case = DashboardDocumentValidationError::Case;

// The result is a set, so an application that is both on a page and in a manual block appears
// once.
std::unordered_set<ApplicationID> DashboardDocument::manuallyPlacedApplicationIDs() const {
    std::unordered_set<ApplicationID> ids;
    for (const auto& page : pages)
        for (const auto& placement : page.placements)
            if (auto id = placement.item.applicationID()) ids.insert(*id);
    for (const auto& block : blocks) {
        if (block.content.source.kind != BlockKinds::manualSource) continue;
        for (const auto& cell : block.content.placements) ids.insert(cell.applicationID);
    }
    return ids;
}

namespace {

constexpr std::size_t kMaximumCustomNameLength = 128;
constexpr std::int64_t kMaximumGridDimension = 32;

bool inRange(double value, double minimum, double maximum) {
    return value >= minimum && value <= maximum;  // false for NaN
}

void validateSettings(const DashboardSettings& s) {
    if (s.shortcut && !s.shortcut->isValid()) throw Error(Case::invalidTypography);
    auto fields = DashboardSettings::numericFields();
    for (std::size_t i = 0; i < fields.size(); ++i) {
        // This rule ties two settings together, so it stands outside the field table and runs when
        // the loop reaches its index. The negated >= also refuses a NaN height.
        if (i == DashboardSettings::kFieldsBeforeToolbarRule && !(s.toolbarHeight >= s.minimumToolbarHeight()))
            throw Error(Case::invalidTypography);
        const auto& field = fields[i];
        if (!inRange(s.*(field.member), field.minimum, field.maximum)) throw Error(Case::invalidTypography);
    }
}

// Which placement identifiers cover each cell of a page: enough to tell whether a placement
// overlaps one with another identifier without comparing every pair of placements.
class CellOwners {
public:
    // Needed before the placements of each page are added: it clears the marks of the previous
    // page, so items on different pages cannot count as overlapping.
    void reset(const GridSize& grid) {
        columns_ = grid.columns;
        cells_.assign(static_cast<std::size_t>(grid.columns * grid.rows), Cell{});
    }
    void add(const GridPlacement& p) {
        forEachCell(p, [&](Cell& cell) {
            if (!cell.occupied) {
                cell.occupied = true;
                cell.firstID = p.id;
            } else if (cell.firstID != p.id) {
                // The first identifier stays and a second one only raises this flag, so the answer
                // does not depend on the order of adding.
                cell.severalIDs = true;
            }
        });
    }
    bool overlapsAnother(const GridPlacement& p) {
        bool overlaps = false;
        forEachCell(p, [&](Cell& cell) {
            // A placement finds its own mark here, which is no overlap. Two placements sharing an
            // identifier do not count either; validate reports those as duplicateIdentifier.
            if (cell.severalIDs || (cell.occupied && cell.firstID != p.id)) overlaps = true;
        });
        return overlaps;
    }

private:
    struct Cell {
        bool occupied = false;
        bool severalIDs = false;
        PlacementID firstID;
    };
    // Cells are stored row by row: with 6 columns, column 2 of row 1 is index 1 * 6 + 2 = 8. The
    // index is not checked, so the placement must already be known to lie inside the grid.
    template <class F>
    void forEachCell(const GridPlacement& p, F&& f) {
        for (std::int64_t row = p.origin.row; row < p.origin.row + p.span.rows; ++row)
            for (std::int64_t column = p.origin.column; column < p.origin.column + p.span.columns; ++column)
                f(cells_[static_cast<std::size_t>(row * columns_ + column)]);
    }
    std::int64_t columns_ = 0;
    std::vector<Cell> cells_;
};

}  // namespace

void DashboardDocument::validate() const {
    // Only the exact current version passes; 0 and 2 are both refused, and the error carries the
    // number found.
    if (schemaVersion != currentSchemaVersion) throw Error::unsupportedSchema(schemaVersion);

    const GridSize grid = settings.gridSize;
    // Both limits together keep a page at 32 * 32 = 1,024 cells or fewer, which bounds the map
    // CellOwners allocates.
    if (grid.columns < 1 || grid.columns > kMaximumGridDimension || grid.rows < 1 || grid.rows > kMaximumGridDimension)
        throw Error(Case::invalidGridSize);

    validateSettings(settings);

    if (pages.empty()) throw Error(Case::missingPage);

    std::unordered_set<ApplicationID> knownApplications;
    knownApplications.reserve(applications.size());
    for (const auto& application : applications)
        if (!knownApplications.insert(application.id).second) throw Error(Case::duplicateIdentifier);

    for (const auto& application : applications) {
        if (!application.customName) continue;
        // Trimming serves the test only, and the stored name keeps its spaces. A name of spaces
        // alone is refused, and length counts graphemes, so a letter with a combining accent is
        // one.
        std::string trimmed = foundation::TextServices::trimmingWhitespaceAndNewlines(*application.customName);
        if (trimmed.empty() || foundation::TextServices::graphemeCount(trimmed) > kMaximumCustomNameLength)
            throw Error(Case::invalidApplicationReference);
    }

    // The pointers refer to elements of blocks, which this const method leaves in place while the
    // map is in use.
    std::unordered_map<BlockID, const BlockRecord*> knownBlocks;
    knownBlocks.reserve(blocks.size());
    for (const auto& block : blocks)
        if (!knownBlocks.emplace(block.id, &block).second) throw Error(Case::duplicateIdentifier);

    // The identifier must name a block that exists and is a settings block; both failures give the
    // same error.
    if (initialSetupBlockID) {
        auto it = knownBlocks.find(*initialSetupBlockID);
        if (it == knownBlocks.end() || !it->second->isSettings()) throw Error(Case::invalidInitialSetup);
    }

    std::unordered_set<PageID> pageIDs;
    pageIDs.reserve(pages.size());
    for (const auto& page : pages)
        if (!pageIDs.insert(page.id).second) throw Error(Case::duplicateIdentifier);

    // Every page is checked for bounds before any overlap is looked at, so an item outside
    // the grid on a later page is reported before an overlap on an earlier one.
    for (const auto& page : pages)
        for (const auto& placement : page.placements)
            if (!grid.contains(placement.origin, placement.span)) throw Error(Case::itemOutsideGrid);

    // Page placements and manual-block cells share one identifier space.
    std::unordered_set<PlacementID> placementIDs;
    // Kept across all pages, so a block placed on two different pages is refused just like one
    // placed twice on the same page.
    std::unordered_set<BlockID> placedBlocks;
    CellOwners owners;
    for (const auto& page : pages) {
        owners.reset(grid);
        // The whole page goes in before any query, so an overlap is already found at the first of
        // the two placements.
        for (const auto& placement : page.placements) owners.add(placement);
        for (const auto& placement : page.placements) {
            if (!placementIDs.insert(placement.id).second) throw Error(Case::duplicateIdentifier);
            if (owners.overlapsAnother(placement)) throw Error(Case::overlappingPlacements);
            if (auto applicationID = placement.item.applicationID()) {
                if (placement.span != GridSpan{1, 1}) throw Error(Case::applicationHasInvalidSpan);
                if (!knownApplications.contains(*applicationID)) throw Error(Case::missingApplication);
                continue;
            }
            // The item is not an application at this point, so it holds a block and the optional
            // has a value.
            BlockID blockID = *placement.item.blockID();
            auto it = knownBlocks.find(blockID);
            if (it == knownBlocks.end()) throw Error(Case::missingBlock);
            const BlockRecord& block = *it->second;
            if (block.isStandardGroup() && placement.span != GridSpan{1, 1})
                throw Error(Case::standardGroupHasInvalidSpan);
            if (block.isSettings() && placement.span != GridSpan{3, 3}) throw Error(Case::settingsBlockHasInvalidSpan);
            if (!placedBlocks.insert(blockID).second) throw Error(Case::duplicateBlockPlacement);
        }
    }

    // Every placed block is known (checked above), so equal sizes mean equal sets.
    if (placedBlocks.size() != knownBlocks.size()) throw Error(Case::missingBlockPlacement);

    for (const auto& block : blocks) {
        if (block.isSettings() && block.content != BlockContent::manual()) throw Error(Case::settingsBlockHasApplications);
        if (block.content.source.kind != BlockKinds::manualSource && !block.content.placements.empty())
            throw Error(Case::automaticBlockHasOwnedApplications);
        // Fresh for each block, because different blocks may use the same cell. A block's cell has
        // no span, so comparing origins is enough to find overlaps.
        std::unordered_set<GridPoint> origins;
        for (const auto& cell : block.content.placements) {
            // A block's own grid grows downwards and to the right as needed: no upper bound.
            if (cell.origin.column < 0 || cell.origin.row < 0) throw Error(Case::itemOutsideGrid);
            if (!placementIDs.insert(cell.id).second) throw Error(Case::duplicateIdentifier);
            if (!knownApplications.contains(cell.applicationID)) throw Error(Case::missingApplication);
            if (!origins.insert(cell.origin).second) throw Error(Case::overlappingPlacements);
        }
    }

    std::unordered_set<ApplicationID> recent;
    // An unknown application and one listed twice give the same error; an empty history passes.
    for (const auto& id : recentApplicationIDs)
        if (!knownApplications.contains(id) || !recent.insert(id).second) throw Error(Case::invalidRecentApplications);
}

}  // namespace vintrel

// Each list puts its size in front of its elements, so where one list ends and the next begins is
// part of the hash. Order counts as well, in line with the equality of vectors. Equal documents
// must hash equally, so nothing may be added here that operator== ignores.
std::size_t std::hash<vintrel::DashboardDocument>::operator()(const vintrel::DashboardDocument& d) const noexcept {
    using vintrel::hashAppend;
    using vintrel::hashCombine;
    std::size_t seed = 0;
    hashAppend(seed, d.schemaVersion);
    hashAppend(seed, d.settings);
    hashCombine(seed, d.applications.size());
    for (const auto& a : d.applications) hashAppend(seed, a);
    hashCombine(seed, d.pages.size());
    for (const auto& p : d.pages) hashAppend(seed, p);
    hashCombine(seed, d.blocks.size());
    for (const auto& b : d.blocks) hashAppend(seed, b);
    hashCombine(seed, d.recentApplicationIDs.size());
    for (const auto& id : d.recentApplicationIDs) hashAppend(seed, id);
    hashAppend(seed, d.initialSetupBlockID);
    hashAppend(seed, d.initialLayout);
    return seed;
}
