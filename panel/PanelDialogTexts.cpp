#include "panel/PanelDialogTexts.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string settingsConfirmationMessage(const DashboardSettingsConfirmation& confirmation) {
    const DashboardDocument& document = confirmation.document();
    // Numbers, so the plural table picks each counted word's form; written without grouping.
    return L10n::tr(
        "This file contains %@ pages, %@ blocks, and %@ applications. Layout, appearance, and history will be replaced.",
        {document.pages.size(), document.blocks.size(), document.applications.size()});
}

}  // namespace vintrel
