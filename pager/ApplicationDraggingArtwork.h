#pragma once
// The picture of an application as a system drag shows it: image components cut from its drop
// artwork, kept current in place while the drag runs.
#include <memory>
#include <vector>

#include "catalog/AppItem.h"
#include "pager/ApplicationDropArtwork.h"
#include "platform/ui/Dragging.h"

namespace vintrel {

// The icon-only picture shown near the Dock, and the frame its whole 88-unit icon square
// takes in the space of the artwork it was cut from.
struct ApplicationDockProxy {
    ApplicationDropArtwork artwork;
    graphics::Rect frame;
};

// The components handed to a dragging item, changed in place when the artwork changes, so the
// image window draws the new picture on its next frame. The item's provider holds the state;
// the state holds the item weakly. Main thread only.
class ApplicationDraggingArtworkState : public std::enable_shared_from_this<ApplicationDraggingArtworkState> {
public:
    static std::shared_ptr<ApplicationDraggingArtworkState> create(ApplicationDropArtwork artwork);

    const ApplicationDropArtwork& artwork() const { return artwork_; }
    const std::vector<std::shared_ptr<ui::DraggingImageComponent>>& imageComponents() const { return components_; }

    // The item shows this state's components at `frame` (the frame of the view's space).
    void install(const std::shared_ptr<ui::DraggingItem>& item, const graphics::Rect& frame);
    // Swaps the picture; an item other than the installed one gets the state installed.
    void update(ApplicationDropArtwork artwork, const std::shared_ptr<ui::DraggingItem>& item, const graphics::Rect& frame);

private:
    explicit ApplicationDraggingArtworkState(ApplicationDropArtwork artwork);
    void updateImageComponents();
    // The first component of `key` takes the contents and frame; none matching gets one
    // appended only when there is a picture to show.
    void updateComponent(std::string_view key, const std::optional<graphics::Image>& contents, const graphics::Rect& frame);

    ApplicationDropArtwork artwork_;
    std::vector<std::shared_ptr<ui::DraggingImageComponent>> components_;
    std::weak_ptr<ui::DraggingItem> installedItem_;
};

namespace ApplicationDraggingArtwork {

// The application's whole icon square cut from its tile, placed where `artwork`'s icon shows
// its visible pixels; without a tile, content bounds or an icon frame, `artwork`'s own icon at
// its icon frame.
ApplicationDockProxy dockProxy(const ApplicationDropArtwork& artwork, const AppItem* application);
// The icon, then the caption, each framed relative to the dragging frame; empty without both.
std::vector<std::shared_ptr<ui::DraggingImageComponent>> components(const ApplicationDropArtwork& artwork);
// Makes `artwork` the item's live image at `frame`.
std::shared_ptr<ApplicationDraggingArtworkState> configure(const ApplicationDropArtwork& artwork,
                                                           const std::shared_ptr<ui::DraggingItem>& item,
                                                           const graphics::Rect& frame);

}  // namespace ApplicationDraggingArtwork

}  // namespace vintrel
