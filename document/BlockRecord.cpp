#include "document/BlockRecord.h"

#include "document/BlockKinds.h"

namespace vintrel {

bool BlockRecord::isSettings() const { return kind == BlockKinds::settings; }
bool BlockRecord::isStandardGroup() const { return kind == BlockKinds::standardGroup; }
bool BlockRecord::isResizable() const { return !isSettings(); }

void BlockRecord::adaptToSpan(const GridSpan& span) {
    if (isSettings()) return;
    if (span.columns == 1 && span.rows == 1) {
        kind = std::string(BlockKinds::standardGroup);
        compactPresentation = BlockPresentationDescriptor::compactStandardGroup();
        return;
    }
    // A one-cell group grown larger starts over with the plain grid look: its compact
    // options made sense only for the single cell.
    if (isStandardGroup() || compactPresentation.kind == BlockKinds::compactStandardGroup) {
        kind = std::string(BlockKinds::manualGroup);
        compactPresentation = BlockPresentationDescriptor::compactGrid();
        expandedPresentation = BlockPresentationDescriptor::expandedGrid();
    }
}

}  // namespace vintrel
