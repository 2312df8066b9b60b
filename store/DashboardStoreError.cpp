/*
 * Gives each reason for a refused edit its English sentence, which englishMessage() in the header
 * hands on as the text of the thrown error.
 */
#include "store/DashboardStoreError.h"

namespace vintrel {

const char* DashboardStoreError::messageKey(Case c) {
    // There is no default label, so a compiler that checks enum switches can point out a new case
    // that has no text yet.
    switch (c) {
        case Case::editingRequired: return "Moving is available only in edit mode.";
        case Case::invalidGridSize: return "Invalid global grid size.";
        case Case::invalidSpan: return "Invalid block size.";
        case Case::placementNotFound: return "Placement not found.";
        case Case::pageNotFound: return "Page not found.";
        case Case::blockNotFound: return "Block not found.";
        case Case::applicationNotFound: return "Application not found in the layout.";
        case Case::occupiedDestination: return "The selected grid area is occupied.";
        case Case::invalidBlockPosition: return "Invalid application position inside the block.";
        case Case::gridWouldClipItems: return "The new grid is smaller than an existing block.";
        case Case::invalidBlockTitle: return "Enter a block name.";
        case Case::automaticBlockIsReadOnly:
            return "This block's content is generated automatically. Applications cannot be added to it.";
        case Case::settingsBlockIsReadOnly: return "Settings blocks cannot contain applications.";
    }
    // Reached only if c holds a value that matches no enumerator, which a cast can produce.
    return "";
}

}  // namespace vintrel
