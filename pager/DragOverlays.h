#pragma once
#include <memory>
#include <optional>

#include "platform/graphics/Geometry.h"
#include "platform/graphics/Image.h"

namespace vintrel::layers {
class Layer;
}  // namespace vintrel::layers

namespace vintrel::ui {
class View;
class Window;
}  // namespace vintrel::ui

namespace vintrel {

class DashboardDragOverlayPanel;

// Owns what a drag draws over the launcher: the pager's own overlay host, the window-level panel above
// the launcher's windows with the coordinates into it, the red drop outline and the hand-off ghost. It
// asks the pager only through Host: its view and window, editing, the preview shown and its picture.
class DragOverlays : public std::enable_shared_from_this<DragOverlays> {
public:
    // What the overlays read of the drag whose preview the pager shows (the in-grid one, else the
    // system drag it draws).
    struct ShownDrag {
        // What follows the pointer; may be null.
        std::shared_ptr<layers::Layer> preview;
        bool carriesApplication = false;
        // The pressed record opens a block.
        bool pressedBlock = false;
    };

    // What the overlays may ask of the pager that drives them.
    class Host {
    public:
        virtual ~Host() = default;
        // The pager as a view: its bounds, coordinates and window.
        virtual ui::View& view() = 0;
        virtual const ui::View& view() const = 0;
        virtual bool isEditing() const = 0;
        // An item drag, an incoming drag or a landing runs.
        virtual bool hasActiveItemDrag() const = 0;
        virtual std::optional<ShownDrag> shownDrag() const = 0;
        // A picture of a layer as it shows now, at the screen's density: of `area` (the
        // layer's bounds space), or of its bounds.
        virtual std::optional<graphics::Image> renderLayerImage(const layers::Layer& layer,
                                                                std::optional<graphics::Rect> area) const = 0;
        virtual double displayScale() const = 0;
        // The light that turns the pages at an edge (owned by the paging).
        virtual const std::shared_ptr<layers::Layer>& edgeIndicator() const = 0;
        virtual void mountEdgeIndicator(layers::Layer& overlay, double depth) = 0;
    };

    static std::shared_ptr<DragOverlays> create(std::unique_ptr<Host> host);
    explicit DragOverlays(std::unique_ptr<Host> host);

    // ---- The hosts
    // The pager's own host (a subview of the pager clicks pass through), and the window-level
    // panel's content while a preview must pass above the launcher's windows.
    const std::shared_ptr<ui::View>& localView() const { return localView_; }
    const std::shared_ptr<ui::View>& windowView() const { return windowView_; }
    // The layer previews are drawn in, in pager points whichever host holds it.
    const std::shared_ptr<layers::Layer>& layer() const { return layer_; }
    const std::shared_ptr<DashboardDragOverlayPanel>& panel() const { return panel_; }
    bool usesWindowLevel() const { return usesWindowLevel_; }
    // The panel is the strip along the screen's bottom a preview approaching the Dock is drawn in.
    bool usesCompactDockStrip() const { return usesCompactDockStrip_; }
    // Where the pager's origin lies in the host, and how many host units a pager point takes.
    graphics::Point coordinateOffset() const { return coordinateOffset_; }
    double coordinateScale() const { return coordinateScale_; }

    // Frames the hosts for the pager's bounds, or the panel's frame while it is used.
    void updateGeometry();
    struct WindowLevelOptions {
        // A drag that must pass above the system chrome; outside edit mode no other needs the panel.
        bool aboveSystemChrome = false;
        // An application approaching the Dock: the panel is only the strip along the screen's bottom.
        bool compactForDock = false;
    };
    // Draws the previews in the window-level panel, above the launcher's windows; the pager's own
    // host where the panel cannot be used.
    void useWindowLevel(const WindowLevelOptions& options);
    // A preview in the strip along the Dock lands above it at its own size: the whole screen's panel.
    void leaveCompactDockStrip();
    // Orders the panel front while it is used and hidden; a ghost left in the pager's own host
    // stays until the panel's first frame is on screen.
    void showPanel();
    // Back to the pager's own host, drawn there before the panel goes.
    void useLocal();
    // Orders the panel out and resets its coordinates; unless forced, kept while an item drag runs.
    void retireWindowLevel(bool force);
    // Takes every preview and indicator out of the overlay.
    void removeAll();

    // ---- The drop and edge indicators
    // The drop and edge indicators, hidden, moved into the overlay at the given depths.
    struct IndicatorPlacement {
        double dropDepth = 0;
        double dropCornerRadius = 12;
        double edgeDepth = 0;
    };
    void mountIndicators(const IndicatorPlacement& placement);
    // The red outline, shown only over an invalid target.
    void updateDropIndicator(const graphics::Rect& frame, double cornerRadius, bool isValid);
    void hideDropIndicator();
    void unmountDropIndicator();
    const std::shared_ptr<layers::Layer>& dropIndicator() const { return dropIndicator_; }

    // ---- The hand-off ghost
    // Leaves a short-lived picture of the application preview in `container` (the pager's own host
    // by default), so a change of host does not flicker.
    void leaveHandoffGhost(std::shared_ptr<layers::Layer> container = nullptr);
    void removeHandoffGhost();
    // Back over the pages, a ghost left anywhere but the pager's own host goes.
    void removeHandoffGhostAwayFromPager();
    // While the panel is used, the ghost keeps to the preview's place and scale.
    void keepHandoffGhostWith(const layers::Layer& preview);
    const std::shared_ptr<layers::Layer>& handoffGhost() const { return handoffGhost_; }
    // How long the ghost fades, and when it is removed at the latest.
    static constexpr double kHandoffGhostDuration = 0.12;
    static constexpr double kHandoffGhostLifetime = 0.14;

private:
    Host& host() { return *host_; }
    const Host& host() const { return *host_; }
    // The panel frame of the strip along the bottom of `screen`, up past the Dock's exit line,
    // for a preview of pager points `scale` screen points each.
    graphics::Rect compactDockStripFrame(const ShownDrag& shown, const ui::Window& window, const graphics::Rect& screen,
                                         double scale) const;
    // Puts the edge light in the host that shows it over the pages, when it is mounted.
    void keepEdgeIndicatorOverThePages();
    void resetWindowLevelCoordinates();
    void keepHandoffGhostUntilPanelShows();

    std::unique_ptr<Host> host_;
    std::shared_ptr<ui::View> localView_;
    std::shared_ptr<layers::Layer> layer_;
    std::shared_ptr<ui::View> windowView_;
    std::shared_ptr<DashboardDragOverlayPanel> panel_;
    graphics::Point coordinateOffset_;
    double coordinateScale_ = 1;
    bool usesWindowLevel_ = false;
    bool usesCompactDockStrip_ = false;
    std::shared_ptr<layers::Layer> dropIndicator_;
    std::shared_ptr<layers::Layer> handoffGhost_;
    double handoffGhostOpacity_ = 1;
    // The ghost stands in until the panel's first frame is on screen, not for a fixed time.
    bool handoffGhostAwaitsPanel_ = false;
    static constexpr const char* kHandoffGhostFadeKey = "dockOverlayHandoff";
};

}  // namespace vintrel
