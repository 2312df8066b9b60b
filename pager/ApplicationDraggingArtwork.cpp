/*
 * Builds the image components of a dragged application and keeps them current while the drag runs.
 * configure creates the state and installs it on the item; later calls to update rewrite the same
 * shared component objects, which the item reaches through its provider. dockProxy stands apart
 * from that path: it derives an icon-only artwork and its frame without touching any state.
 */
#include "pager/ApplicationDraggingArtwork.h"

#include <cmath>

namespace vintrel {

using graphics::Rect;

// components_ is built from artwork_, not from the moved-from parameter, which works because
// artwork_ is declared first in the class.
ApplicationDraggingArtworkState::ApplicationDraggingArtworkState(ApplicationDropArtwork artwork)
    : artwork_(std::move(artwork)), components_(ApplicationDraggingArtwork::components(artwork_)) {}

std::shared_ptr<ApplicationDraggingArtworkState> ApplicationDraggingArtworkState::create(ApplicationDropArtwork artwork) {
    // The private constructor rules out std::make_shared. A shared_ptr must own the object before
    // install runs, since install calls shared_from_this.
    return std::shared_ptr<ApplicationDraggingArtworkState>(new ApplicationDraggingArtworkState(std::move(artwork)));
}

void ApplicationDraggingArtworkState::install(const std::shared_ptr<ui::DraggingItem>& item, const Rect& frame) {
    if (!item) return;
    installedItem_ = item;
    item->draggingFrame = frame;
    auto self = shared_from_this();
    // The lambda keeps the state alive as long as the item keeps its provider; installedItem_ is
    // weak, so the two form no cycle.
    item->imageComponentsProvider = [self] { return self->components_; };
}

void ApplicationDraggingArtworkState::update(ApplicationDropArtwork artwork, const std::shared_ptr<ui::DraggingItem>& item,
                                             const Rect& frame) {
    artwork_ = std::move(artwork);
    updateImageComponents();
    // The installed item already has a provider for these components, so its frame is all that is
    // left to set.
    if (item && installedItem_.lock() == item) {
        item->draggingFrame = frame;
        return;
    }
    install(item, frame);
}

void ApplicationDraggingArtworkState::updateImageComponents() {
    updateComponent(ui::DraggingImageComponent::iconKey, artwork_.icon, artwork_.iconFrame);
    if (artwork_.caption) updateComponent(ui::DraggingImageComponent::labelKey, artwork_.caption->image, artwork_.caption->frame);
    else updateComponent(ui::DraggingImageComponent::labelKey, std::nullopt, Rect());
}

void ApplicationDraggingArtworkState::updateComponent(std::string_view key, const std::optional<graphics::Image>& contents,
                                                      const Rect& frame) {
    for (const auto& component : components_)
        if (component->key() == key) {
            // A picture that goes away leaves its component in place with an empty image, ready
            // for a later one under the same key.
            component->contents = contents.value_or(graphics::Image());
            component->frame = frame;
            return;
        }
    if (!contents || contents->isNull()) return;
    auto component = ui::DraggingImageComponent::create(std::string(key));
    component->contents = *contents;
    component->frame = frame;
    components_.push_back(std::move(component));
}

namespace ApplicationDraggingArtwork {

ApplicationDockProxy dockProxy(const ApplicationDropArtwork& artwork, const AppItem* application) {
    const Rect& I = artwork.iconFrame;
    ApplicationDockProxy fallback{{artwork.icon, Rect(0, 0, I.width(), I.height()), std::nullopt}, I};
    if (!application || !application->tileImage || application->tileImage->isNull()) return fallback;
    const graphics::Image& tile = *application->tileImage;
    // The tile is 112 units wide and 126 tall; its icon square is the 88 units from x = 12.
    const double k = tile.pixelWidth() / 112.0;
    // A 224 by 252 pixel tile gives k = 2 and a crop of 176 by 176 pixels starting at x = 24.
    const Rect crop = Rect(k * 12, 0, k * 88, tile.pixelHeight() / 126.0 * 88).integral();
    const graphics::Image square = tile.cropped(crop);
    const auto& B = application->iconContentBounds;
    if (square.isNull() || !B || !(B->width() > 0) || !(B->height() > 0) || !(I.width() > 0) || !(I.height() > 0))
        return fallback;
    const double fx = I.width() / B->width();
    const double fy = I.height() / B->height();
    // Places the 88-unit square so that its content bounds land exactly on the icon frame; `88 -
    // maxY` turns the bounds' top-down y into a bottom-up one. Bounds of (4, 4, 80, 80) and a 40
    // by 40 icon frame give factors of 0.5 and a 44 by 44 frame that starts 2 left of and 2 below
    // the icon frame.
    const Rect frame(I.minX() - fx * B->minX(), I.minY() - fy * (88 - B->maxY()), 88 * fx, 88 * fy);
    return {{square, Rect(0, 0, frame.width(), frame.height()), std::nullopt}, frame};
}

std::vector<std::shared_ptr<ui::DraggingImageComponent>> components(const ApplicationDropArtwork& artwork) {
    std::vector<std::shared_ptr<ui::DraggingImageComponent>> result;
    if (artwork.icon) {
        auto icon = ui::DraggingImageComponent::create(std::string(ui::DraggingImageComponent::iconKey));
        icon->contents = *artwork.icon;
        icon->frame = artwork.iconFrame;
        result.push_back(std::move(icon));
    }
    if (artwork.caption) {
        auto label = ui::DraggingImageComponent::create(std::string(ui::DraggingImageComponent::labelKey));
        label->contents = artwork.caption->image;
        label->frame = artwork.caption->frame;
        result.push_back(std::move(label));
    }
    return result;
}

std::shared_ptr<ApplicationDraggingArtworkState> configure(const ApplicationDropArtwork& artwork,
                                                           const std::shared_ptr<ui::DraggingItem>& item, const Rect& frame) {
    auto state = ApplicationDraggingArtworkState::create(artwork);
    state->install(item, frame);
    return state;
}

}  // namespace ApplicationDraggingArtwork

}  // namespace vintrel
