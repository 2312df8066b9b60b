// The root's requests to the panel's flows: the surfaces present and dismiss themselves there.
#include "panel/PanelFlows.h"
#include "panel/PanelSessionView.h"

namespace vintrel {

void PanelSessionView::resetTransientPresentation() { flows_->resetTransientPresentation(); }
void PanelSessionView::repairAfterHistoryRestoration() { flows_->repairAfterHistoryRestoration(); }
void PanelSessionView::presentExpandedBlock(const BlockID& id, std::shared_ptr<const BlockExpansionSource> source) {
    flows_->presentExpandedBlock(id, std::move(source));
}
void PanelSessionView::presentBlockPicker() { flows_->addBlock(); }
void PanelSessionView::presentSettings() { flows_->presentSettings(); }
void PanelSessionView::dismissTopSystemModal() { flows_->dismissTopSystemModal(); }

}  // namespace vintrel
