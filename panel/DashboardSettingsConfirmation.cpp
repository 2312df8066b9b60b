#include "panel/DashboardSettingsConfirmation.h"

#include "ui-kit/l10n/L10n.h"

namespace vintrel {

std::string DashboardSettingsConfirmation::message() const {
    // Plain integers: no digit grouping, and "1 pages" is accepted over a plural table.
    return L10n::tr(
        "This file contains %@ pages, %@ blocks, and %@ applications. Layout, appearance, and history will be replaced.",
        {std::to_string(document_.pages.size()), std::to_string(document_.blocks.size()),
         std::to_string(document_.applications.size())});
}

}  // namespace vintrel
