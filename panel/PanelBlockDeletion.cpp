/*
 * Supplies the count and the two texts for confirming a block's deletion. The content's source
 * kind, not the block's own kind, tells manual blocks from automatic ones, and the count and the
 * message must both follow that same test.
 */
#include "panel/PanelBlockDeletion.h"

#include "document/BlockKinds.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {
bool isManual(const DashboardBlockSnapshot& block) {
    return block.record.content.source.kind == BlockKinds::manualSource;
}
}  // namespace

std::size_t PanelBlockDeletion::applicationCount(const DashboardBlockSnapshot& block) {
    // For a manual block this is the same number that its confirmation message quotes.
    return isManual(block) ? block.record.content.placements.size() : block.applications.size();
}

std::string PanelBlockDeletion::confirmationTitle(const DashboardBlockSnapshot& block) {
    return L10n::tr("Delete block “%@”?", {block.displayTitle()});
}

std::string PanelBlockDeletion::confirmationMessage(const DashboardBlockSnapshot& block) {
    if (isManual(block))
        return L10n::tr("The %@ applications will remain in the dashboard and fill free cells on pages. New pages will be "
                        "added if needed.",
                        {block.record.content.placements.size()});
    return L10n::tr("Usage history and copies of applications elsewhere will be preserved.");
}

}  // namespace vintrel
