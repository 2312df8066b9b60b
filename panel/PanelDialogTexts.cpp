#include "panel/PanelDialogTexts.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string settingsConfirmationMessage(const DashboardSettingsConfirmation& confirmation) {
    const DashboardDocument& document = confirmation.document();
    // Plain integers: no digit grouping, and "1 pages" is accepted over a plural table.
    return L10n::tr(
        "This file contains %@ pages, %@ blocks, and %@ applications. Layout, appearance, and history will be replaced.",
        {std::to_string(document.pages.size()), std::to_string(document.blocks.size()),
         std::to_string(document.applications.size())});
}

}  // namespace vintrel
