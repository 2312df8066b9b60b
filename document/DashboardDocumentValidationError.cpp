/*
 * Gives each broken document rule its English message and, for an unsupported schema, the number
 * that belongs in the placeholder.
 */
#include "document/DashboardDocumentValidationError.h"

#include <string>

namespace vintrel {

const char* DashboardDocumentValidationError::messageKey(Case c) {
    // There is no default branch, so a compiler with switch warnings on can point out a new case
    // that has no message.
    switch (c) {
        case Case::unsupportedSchema: return "Unsupported document version: %@";
        case Case::invalidGridSize: return "The document contains an invalid grid size.";
        // Covers the shortcut, the numeric ranges and the toolbar height rule alike.
        case Case::invalidTypography: return "The document contains invalid appearance settings.";
        // Used for a custom name that is blank or longer than 128 graphemes after trimming.
        case Case::invalidApplicationReference: return "The document contains an invalid application name.";
        case Case::missingPage: return "The document has no pages.";
        case Case::duplicateIdentifier: return "The document contains a duplicate identifier.";
        // Shared by page items outside the grid and block cells with a negative column or row.
        case Case::itemOutsideGrid: return "An item lies outside the grid.";
        case Case::applicationHasInvalidSpan: return "An application must occupy exactly one cell.";
        case Case::standardGroupHasInvalidSpan: return "A standard group must occupy exactly one cell.";
        case Case::settingsBlockHasInvalidSpan: return "A settings block must occupy exactly 3 × 3 cells.";
        case Case::settingsBlockHasApplications: return "Settings blocks cannot contain applications.";
        case Case::invalidInitialSetup: return "The initial setup refers to an invalid settings block.";
        case Case::missingApplication: return "A placement refers to an unknown application.";
        case Case::missingBlock: return "A placement refers to an unknown block.";
        case Case::automaticBlockHasOwnedApplications: return "Automatic blocks cannot contain saved application placements.";
        case Case::invalidRecentApplications: return "The document contains invalid application history.";
        case Case::duplicateBlockPlacement: return "Block is placed more than once.";
        case Case::missingBlockPlacement: return "A block has no placement on a page.";
        case Case::overlappingPlacements: return "Grid placements overlap.";
    }
    return "";
}

// The list must match the placeholders in messageKey: one value for unsupportedSchema, none for
// the other cases.
std::vector<std::string> DashboardDocumentValidationError::messageArguments() const {
    if (case_ == Case::unsupportedSchema) return {std::to_string(version_)};
    return {};
}

}  // namespace vintrel
