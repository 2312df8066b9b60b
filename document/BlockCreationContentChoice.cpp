/*
 * Turns the choice made for a new block into its source: manual copies the shared manual
 * descriptor, and both recent choices become the all-applications source.
 */
#include "document/BlockCreationContentChoice.h"

#include "document/AllApplicationsBlockSettings.h"
#include "document/BlockKinds.h"

namespace vintrel {

BlockSourceDescriptor source(BlockCreationContentChoice choice) {
    switch (choice) {
        case BlockCreationContentChoice::manual: return BlockSourceDescriptor::manual();
        case BlockCreationContentChoice::recentlyUsed:
        case BlockCreationContentChoice::recentlyInstalled: {
            // The two choices differ only in the sort order inside the payload; the kind text is
            // the same for both.
            auto order = choice == BlockCreationContentChoice::recentlyUsed ? ApplicationBlockSortOrder::recentlyUsed
                                                                            : ApplicationBlockSortOrder::recentlyInstalled;
            return BlockSourceDescriptor{std::string(BlockKinds::allApplicationsSource),
                                         AllApplicationsBlockSettings(false, order, {}).configuration()};
        }
    }
    // Reached only by a value outside the enumeration.
    return BlockSourceDescriptor::manual();
}

}  // namespace vintrel
