#pragma once
#include <functional>
#include <memory>
#include <optional>

#include "pager/ApplicationDropArtwork.h"
#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"
#include "platform/ui/Dragging.h"

namespace vintrel {

struct BlockDragState;
struct DashboardLandingRequest;
class DragOverlays;
class DropSettlements;
class ExpandedApplicationDragScene;
class ExpandedApplicationDragSource;
struct NativeApplicationDrag;

// Where a dropped application lands and how it looks there, worked out on the pre-drop
// preview state (preview layout, the current pages' hit records, a compact block drawn
// with the application inserted) so that it matches the pages rebuilt after the drop.
struct IncomingDropTransition {
    // The application as it will look at the target; the drag image when no artwork applies.
    graphics::Image image;
    graphics::Rect targetFrame;  // pager points
    // The destination's picture for landings that morph: a page tile's, or one application
    // of a compact block; none otherwise.
    std::optional<ApplicationDropArtwork> artwork;
};

// Owns the flight of an accepted system drop to where it lands (by the cell it was dragged from, by a
// scene over the source pager's picture, or by the system's drag image) and, on the source side, the
// landing of this pager's own system drag taken back. It asks the pager only through Host.
class IncomingLandings : public std::enable_shared_from_this<IncomingLandings> {
public:
    // What the landings may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its coordinates and window.
        virtual ui::View& view() = 0;
        virtual DropSettlements& settlements() = 0;
        virtual void finishDropSettlement() = 0;
        // The overlays that keep the hand-off ghost while a landing runs.
        virtual DragOverlays& dragOverlays() = 0;
        // The landings of the pager that is `source`; null for any other source.
        virtual std::shared_ptr<IncomingLandings> pagerLandings(const std::shared_ptr<ui::DraggingSource>& source) const = 0;
        // This pager's own system drag, when it runs, and the in-grid drag it left from.
        virtual const std::optional<NativeApplicationDrag>& nativeApplicationDrag() const = 0;
        virtual const BlockDragState* leavingDragState() const = 0;
    };

    explicit IncomingLandings(std::unique_ptr<Host> host);
    ~IncomingLandings();

    // ---- An accepted system drop
    // The cell the drag comes from or the pager with its system drag running land it with a
    // scene of their own; any other drop is landed by the system.
    bool landsWithOwnScene(const ui::DraggingInfo& info) const;
    struct Request {
        // What the drop does to its source.
        ui::DragOperation operation = ui::DragOperations::move;
        // The application lands on a page (its caption is the destination's at once).
        bool onPage = false;
        // It was dropped onto another application, whose caption stands where its own is.
        bool ontoApplication = false;
        int sequence = 0;
    };
    // Lands an accepted drop (the view has a window): by the source cell, by a scene over the
    // source pager's picture, or by the system's drag image.
    void land(ui::DraggingInfo& info, const IncomingDropTransition& landing, const Request& request);
    // The drop has concluded: a native drop whose landing no scene runs settles now.
    void conclude(ui::DraggingInfo& info);
    // The drag's first item takes the transition: its artwork when it has an icon (kept live
    // by the source cell's own artwork state when there is one), else its image at the target.
    void configureNativeTransition(const IncomingDropTransition& transition, ui::DraggingInfo& info);
    // The drag's items show no caption in its image from now on.
    void withoutCaptions(ui::DraggingInfo& info) const;

    // ---- A cell's landing
    // Hands an accepted drop's landing to the cell it was dragged from; `settle` runs once when
    // the landing has ended. A cell that lets the landing go unreported (it went away with its
    // emptied block's overlay while the picture was still flying) leaves the picture flying in
    // its scene: the landing keeps the scene for the rest of the landing and settles then.
    static void beginCellLanding(ExpandedApplicationDragSource& cell, DashboardLandingRequest request,
                                 std::function<void()> settle);
    // An artwork of a pager rectangle in the space of its screen rectangle.
    static std::optional<ApplicationDropArtwork> scaledToScreen(const std::optional<ApplicationDropArtwork>& artwork,
                                                                const graphics::Rect& frame,
                                                                const graphics::Rect& screenFrame);

    // ---- The landing of this pager's system drag taken back by a pager, while it runs
    const std::shared_ptr<ExpandedApplicationDragScene>& nativeLandingScene() const { return nativeLanding_.scene; }
    // While a landing runs, `end` waits for it (true); without one nothing is kept (false).
    bool deferUntilLanded(std::function<void()> end);
    // Ends that landing: the scene puts the picture back, then a drag end that waited for the
    // landing runs, then the destination's completion. Nothing without a landing.
    void finishNativeLanding();

private:
    Host& host() const { return *host_; }

    std::unique_ptr<Host> host_;
    // A returning system drag landing over this pager (its source): the scene, what the
    // destination runs at its end, and this pager's own drag end when it came meanwhile.
    struct NativeLanding {
        std::shared_ptr<ExpandedApplicationDragScene> scene;
        std::function<void()> completion;
        std::function<void()> endAfterLanding;
    };
    NativeLanding nativeLanding_;
};

}  // namespace vintrel
