/*
 * Gathers the pager's subsystems in one struct, so that ApplicationPagerView can own them all
 * through a single member type. Most parts come as a set: a host class that is only declared here,
 * an owning pointer, and a static factory that takes the pager and returns that same pointer type.
 * The pointers start out null, so a part that is used while another is still being built must
 * already have been made and stored. The part headers are included in full because destroying the
 * struct needs the complete type behind each unique_ptr.
 */
#pragma once
#include <memory>

#include "pager/ApplicationMerge.h"
#include "pager/ApplicationPagerView.h"
#include "pager/ApplicationSelection.h"
#include "pager/BlockOpening.h"
#include "pager/BlockResize.h"
#include "pager/CompactBlockDropPreviews.h"
#include "pager/DragLayout.h"
#include "pager/DragOverlays.h"
#include "pager/DropSettlements.h"
#include "pager/DropTargets.h"
#include "pager/EditModeChrome.h"
#include "pager/GlassBackdrop.h"
#include "pager/GlassMotions.h"
#include "pager/IncomingDrops.h"
#include "pager/IncomingLandings.h"
#include "pager/ItemDrag.h"
#include "pager/OutgoingApplicationDrag.h"
#include "pager/PageCaptions.h"
#include "pager/PagerAccessibility.h"
#include "pager/Paging.h"
#include "pager/PaletteBlockDrag.h"
#include "pager/RebuildAnimations.h"
#include "pager/SearchPageRendering.h"

// Included only by the pager's own sources: the parts it owns, the host each reaches it through
// (nested here, so a host keeps the pager's private access) and the factory that wires them.

namespace vintrel {

// The parts are destroyed in the reverse of this order; the pager's constructor makes them in
// its own.
struct ApplicationPagerView::Parts {
    // The declaration is enough here, since neither the pointer nor the factory names the host,
    // and its body can stay in a source file. Being declared first, dragLayout is destroyed last,
    // so the destructors of the other parts can still reach it.
    class DragLayoutHost;
    std::unique_ptr<DragLayout> dragLayout;
    static std::unique_ptr<DragLayout> makeDragLayout(ApplicationPagerView& pager);
    class PageCaptionsHost;
    std::unique_ptr<PageCaptions> pageCaptions;
    static std::unique_ptr<PageCaptions> makePageCaptions(ApplicationPagerView& pager);
    class SearchRenderingHost;
    // A shared_ptr lets a callback hold a weak_ptr and notice that the part is gone, which a
    // unique_ptr does not offer. A strong copy kept elsewhere would carry the part past the
    // destruction order of this struct.
    std::shared_ptr<SearchPageRendering> searchRendering;
    static std::shared_ptr<SearchPageRendering> makeSearchRendering(ApplicationPagerView& pager);
    class SelectionHost;
    std::unique_ptr<ApplicationSelection> applicationSelection;
    static std::unique_ptr<ApplicationSelection> makeApplicationSelection(ApplicationPagerView& pager);
    class PagingHost;
    std::shared_ptr<Paging> paging;
    static std::shared_ptr<Paging> makePaging(ApplicationPagerView& pager);
    class ItemDragHost;
    std::unique_ptr<ItemDrag> itemDrag;
    static std::unique_ptr<ItemDrag> makeItemDrag(ApplicationPagerView& pager);
    // This part and the accessibility one have neither host nor factory in the struct, so the code
    // that fills it has to construct them directly.
    std::unique_ptr<DropSettlements> dropSettlements;
    std::unique_ptr<PagerAccessibility> accessibility;
    class DropTargetsHost;
    std::unique_ptr<DropTargets> dropTargets;
    static std::unique_ptr<DropTargets> makeDropTargets(ApplicationPagerView& pager);
    class PaletteDragHost;
    std::unique_ptr<PaletteBlockDrag> paletteDrag;
    static std::unique_ptr<PaletteBlockDrag> makePaletteDrag(ApplicationPagerView& pager);
    class MergeHost;
    std::shared_ptr<ApplicationMerge> applicationMerge;
    static std::shared_ptr<ApplicationMerge> makeApplicationMerge(ApplicationPagerView& pager);
    class DropPreviewsHost;
    std::unique_ptr<CompactBlockDropPreviews> dropPreviews;
    static std::unique_ptr<CompactBlockDropPreviews> makeDropPreviews(ApplicationPagerView& pager);
    class IncomingDropsHost;
    std::shared_ptr<IncomingDrops> incomingDrops;
    static std::shared_ptr<IncomingDrops> makeIncomingDrops(ApplicationPagerView& pager);
    class IncomingLandingsHost;
    std::shared_ptr<IncomingLandings> incomingLandings;
    static std::shared_ptr<IncomingLandings> makeIncomingLandings(ApplicationPagerView& pager);
    class OutgoingHost;
    std::shared_ptr<OutgoingApplicationDrag> outgoing;
    static std::shared_ptr<OutgoingApplicationDrag> makeOutgoingDrag(ApplicationPagerView& pager);
    class DragOverlaysHost;
    std::shared_ptr<DragOverlays> dragOverlays;
    static std::shared_ptr<DragOverlays> makeDragOverlays(ApplicationPagerView& pager);
    class GlassBackdropHost;
    std::shared_ptr<GlassBackdrop> glassBackdrop;
    static std::shared_ptr<GlassBackdrop> makeGlassBackdrop(ApplicationPagerView& pager);
    class GlassMotionsHost;
    std::shared_ptr<GlassMotions> glassMotions;
    static std::shared_ptr<GlassMotions> makeGlassMotions(ApplicationPagerView& pager);
    class ResizeHost;
    std::shared_ptr<BlockResize> blockResize;
    static std::shared_ptr<BlockResize> makeBlockResize(ApplicationPagerView& pager);
    class RebuildAnimationsHost;
    std::unique_ptr<RebuildAnimations> rebuildAnimations;
    static std::unique_ptr<RebuildAnimations> makeRebuildAnimations(ApplicationPagerView& pager);
    class EditModeHost;
    std::shared_ptr<EditModeChrome> editMode;
    static std::shared_ptr<EditModeChrome> makeEditModeChrome(ApplicationPagerView& pager);
    class BlockOpeningHost;
    // Declared last and so destroyed first, while the other parts still exist. A part added below
    // this one would go before it.
    std::shared_ptr<BlockOpening> blockOpening;
    static std::shared_ptr<BlockOpening> makeBlockOpening(ApplicationPagerView& pager);
};

}  // namespace vintrel
