// The floating preview of a block resize: its glass takes the shape of an application icon at
// one cell and of the whole block from 1.4 cells on, its handles and outline follow its edges,
// and its content follows the glass (miniatures and the caption below for a block drawn like an
// application, the title row otherwise). Icons glide to their places in each new rendering.
#include <algorithm>
#include <cmath>

#include "pager/BlockResize.h"
#include "pager/BlockResizeParts.h"
#include "pager/BlockResizePreviewGeometry.h"
#include "pager/PlacementMotion.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/MediaTime.h"
#include "platform/layers/ShapeLayer.h"
#include "platform/layers/Transaction.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Screen.h"
#include "platform/ui/Window.h"

namespace vintrel {

using graphics::Point;
using graphics::Rect;

namespace {

using block_resize::externalContentView;
using block_resize::firstCaption;
using block_resize::kPreviewName;
using block_resize::kReferenceCell;
using block_resize::previewGlass;
constexpr const char* kHandlePrefix = "blockResizeHandle.";

bool startsWith(const std::string& s, std::string_view prefix) { return s.rfind(prefix, 0) == 0; }

bool isPreview(const ui::View& view) { return view.layer() && view.layer()->name() == kPreviewName; }

// The rendering inside the glass: the first sublayer of its content view's layer.
std::shared_ptr<layers::Layer> renderedLayerOf(const ui::GlassEffectView& glass) {
    if (!glass.contentView() || !glass.contentView()->layer()) return nullptr;
    const auto& sublayers = glass.contentView()->layer()->sublayers();
    return sublayers.empty() ? nullptr : sublayers.front();
}

Rect frameFrom(const layers::LayerProperties& p) {
    return {p.position.x - p.bounds.width() * p.anchorPoint.x, p.position.y - p.bounds.height() * p.anchorPoint.y,
            p.bounds.width(), p.bounds.height()};
}

Rect presentedFrame(const layers::Layer& layer) { return frameFrom(layer.presentationProperties()); }

std::shared_ptr<layers::Layer> iconLayer(const CompactBlockApplicationTarget& target) {
    for (const auto& sub : target.layer->sublayers())
        if (sub->name() == "compactGridIcon") return sub;
    return target.layer;
}

bool holdsIcon(const layers::Layer& layer) {
    return std::any_of(layer.sublayers().begin(), layer.sublayers().end(),
                       [](const auto& sub) { return sub->name() == "compactGridIcon"; });
}

Rect offsetBy(const Rect& r, double dx, double dy) { return r.offsetBy(dx, dy); }

Rect lerpRect(const Rect& a, const Rect& b, double e) {
    return {a.minX() + e * (b.minX() - a.minX()), a.minY() + e * (b.minY() - a.minY()),
            a.width() + e * (b.width() - a.width()), a.height() + e * (b.height() - a.height())};
}

}  // namespace

void BlockResize::followGlide(ui::View& view) {
    synchronizePreviewGlass(view);
    updatePreviewContent(view);
}

void BlockResize::updateLivePreview(const std::shared_ptr<ui::View>& preview, const Rect& frame) {
    if (!preview) return;
    layers::ScopedTransaction transaction(true);
    // The pointer takes over from any glide.
    stopPreviewGlides(*preview);
    preview->setFrame(frame);
    synchronizePreviewGlass(*preview);
    const auto glass = previewGlass(*preview);
    updatePreviewChrome(*preview, glass ? glass->cornerRadius() : 0);
    updatePreviewContentIn(*preview);
}

BlockResize::GlassGeometry BlockResize::previewGlassGeometry(const ui::View& preview) const {
    const auto glass = previewGlass(preview);
    const Rect b = preview.bounds();
    const auto& grid = host().gridGeometry();
    if (!previewSourceBlock_ || !grid) return {b, glass ? glass->cornerRadius() : 0};
    const DashboardBlockSnapshot& block = *previewSourceBlock_;
    BlockResizePreviewGeometry::TileIconMetrics metrics;
    metrics.tileContentInset = block.tileContentInset;
    metrics.tileIconTitleSpacing = block.tileIconTitleSpacing;
    metrics.applicationIconScale = block.applicationIconScale;
    metrics.hidesApplicationTitles = host().snapshot().signature.document.settings.hidesApplicationTitles;
    const auto geometry = BlockResizePreviewGeometry::glass(b.size, grid->itemSize, metrics);
    return {geometry.frame, geometry.cornerRadius};
}

void BlockResize::synchronizePreviewGlass(ui::View& view) {
    if (!isPreview(view)) return;
    const auto glass = previewGlass(view);
    if (!glass) return;
    const auto geometry = previewGlassGeometry(view);
    glass->setFrame(geometry.frame);
    glass->setCornerRadius(geometry.cornerRadius);
    // The rendered content keeps its place in the preview while the glass moves over it.
    if (glass->contentView()) {
        glass->contentView()->setFrame(glass->bounds());
        if (auto rendered = renderedLayerOf(*glass))
            rendered->setFrame({-geometry.frame.minX(), -geometry.frame.minY(), rendered->bounds().width(),
                                rendered->bounds().height()});
    }
    if (auto external = externalContentView(view)) external->setFrame(view.bounds());
}

void BlockResize::updatePreviewChrome(ui::View& preview, double cornerRadius) {
    const auto glass = previewGlass(preview);
    if (!glass) return;
    const auto rendered = renderedLayerOf(*glass);
    if (!rendered) return;
    const Rect b = preview.bounds();
    for (const auto& layer : rendered->sublayers()) {
        if (startsWith(layer->name(), kHandlePrefix)) {
            const auto handle = blockResizeHandle(std::string_view(layer->name()).substr(std::string_view(kHandlePrefix).size()));
            if (!handle) continue;
            const Point c = center(*handle, b);
            const Rect lb = layer->bounds();
            layer->setFrame({c.x - lb.width() / 2, c.y - lb.height() / 2, lb.width(), lb.height()});
        } else if (layer->name() == "editingOutline") {
            if (auto outline = std::dynamic_pointer_cast<layers::ShapeLayer>(layer)) {
                outline->setFrame(b);
                outline->setPath(graphics::Path::roundedRect(b.insetBy(2, 2), std::max(1.0, cornerRadius - 2)));
            }
        }
    }
}

void BlockResize::updatePreviewContentIn(ui::View& view) {
    if (!isPreview(view)) return;
    const auto glass = previewGlass(view);
    if (!glass) return;
    const auto rendered = renderedLayerOf(*glass);
    if (!rendered) return;
    const Rect glassFrame = glass->frame();
    const auto& grid = host().gridGeometry();
    const double cw = grid ? grid->itemSize.width : kReferenceCell;
    const double growth =
        grid ? BlockResizePreviewGeometry::cellGrowth(view.bounds().size, grid->itemSize) : 0;

    // 1. Miniatures stay centred on the glass.
    if (miniatureCenter_) {
        const Point c = *miniatureCenter_;
        for (const auto& [layer, position] : miniaturePositions_) {
            const bool gliding = std::any_of(iconMotions_.begin(), iconMotions_.end(),
                                             [&icon = layer](const IconMotion& m) { return m.icon == icon; });
            if (gliding) continue;
            layer->setPosition({glassFrame.midX() - c.x + position.x, glassFrame.midY() - c.y + position.y});
        }
    }
    // 2. The caption under the glass, fading as the preview grows.
    if (auto external = externalContentView(view)) {
        external->setFrame(view.bounds());
        const auto& sublayers = external->layer()->sublayers();
        if (!sublayers.empty()) {
            const auto& first = sublayers.front();
            first->setFrame(external->bounds());
            if (auto caption = compactCaptionLayer_.lock(); caption && caption->superlayer() == first) {
                const Rect cb = caption->bounds();
                caption->setFrame({glassFrame.midX() - cb.width() / 2, glassFrame.minY() - 4 * cw / kReferenceCell - cb.height(),
                                   cb.width(), cb.height()});
                caption->setOpacity(BlockResizePreviewGeometry::captionOpacity(growth));
            }
        }
    }
    // 3. Icon glides.
    advanceIconMotions(layers::currentMediaTime(), *glass);
    // 4. The title row between the icons and the glass's top.
    if (miniatureCenter_ || rendered->sublayers().empty()) return;
    const auto& content = rendered->sublayers().front();
    std::shared_ptr<layers::Layer> title;
    for (const auto& sub : content->sublayers())
        if (sub->name() == "compactBlockTitle") {
            title = sub;
            break;
        }
    if (!title) return;
    const double unit = cw / kReferenceCell;
    double highest = 0;
    for (const auto& sub : content->sublayers())
        if (holdsIcon(*sub)) highest = std::max(highest, sub->frame().maxY());
    const double minY = BlockResizePreviewGeometry::titleMinY({.highestApplicationTop = highest,
                                                               .glassTop = glassFrame.maxY(),
                                                               .contentTop = rendered->bounds().maxY(),
                                                               .titleHeight = title->frame().height(),
                                                               .scale = unit});
    const double delta = minY - title->frame().minY();
    const BlockResizePreviewGeometry::CellPitch pitch =
        grid ? BlockResizePreviewGeometry::CellPitch{grid->itemSize, grid->columnSpacing,
                                                              grid->rowSpacing}
                      : BlockResizePreviewGeometry::CellPitch{view.bounds().size, 0, 0};
    const double fade = grid ? BlockResizePreviewGeometry::titleFade(growth, pitch) : 0;
    for (const auto& sub : content->sublayers()) {
        const std::string& name = sub->name();
        if (name != "compactBlockTitle" && name != "compactBlockCount" && name != "compactBlockDisclosure") continue;
        if (std::abs(delta) > 0.01) sub->setPosition({sub->position().x, sub->position().y + delta});
        sub->setOpacity(fade);
    }
}

void BlockResize::updatePreviewContent(ui::View& view) {
    if (isPreview(view)) updatePreviewContentIn(view);
    else if (auto parent = view.superview(); parent && isPreview(*parent)) updatePreviewContentIn(*parent);
}

void BlockResize::configureMiniatures(const CompactBlockRenderResult& rendering) {
    if (!rendering.externalLayer) {
        miniaturePositions_.clear();
        miniatureCenter_.reset();
        compactCaptionLayer_.reset();
        return;
    }
    layers::ScopedTransaction transaction(true);
    for (const auto& sub : rendering.layer->sublayers())
        if (startsWith(sub->name(), "blockCaption:")) sub->setOpacity(0);
    miniaturePositions_.clear();
    for (const auto& target : rendering.applicationTargets)
        if (target.layer) miniaturePositions_.emplace_back(target.layer, target.layer->position());
    miniatureCenter_ = Point{rendering.surfaceFrame.midX(), rendering.surfaceFrame.midY()};
    const auto& external = rendering.externalLayer->sublayers();
    compactCaptionLayer_ = external.empty() ? nullptr : external.front();
}

void BlockResize::beginIconMotions(const CompactBlockRenderResult& rendering, const Rect& frame,
                                                         const std::unordered_map<PlacementID, Rect>& oldIconFrames,
                                                         const std::unordered_map<PlacementID, Rect>& oldCaptionFrames) {
    const double now = layers::currentMediaTime();
    const bool follows = static_cast<bool>(rendering.externalLayer);
    std::vector<IconMotion> glides;
    for (const auto& target : rendering.applicationTargets) {
        if (!target.layer) continue;
        const auto old = oldIconFrames.find(target.application.placement.id);
        if (old == oldIconFrames.end()) continue;
        IconMotion glide;
        glide.icon = iconLayer(target);
        glide.item = glide.icon == target.layer ? nullptr : target.layer;
        glide.caption = glide.item ? firstCaption(*glide.item) : nullptr;
        glide.startFrame = old->second;
        glide.targetFrame = offsetBy(target.transitionRect, -frame.minX(), -frame.minY());
        if (glide.caption) glide.captionTargetFrame = glide.caption->frame().offsetBy(glide.item->frame().minX(), glide.item->frame().minY());
        if (auto caption = oldCaptionFrames.find(target.application.placement.id); caption != oldCaptionFrames.end())
            glide.captionStartFrame = caption->second;
        if (glide.item) {
            const Rect item = glide.item->frame();
            glide.icon->setFrame(offsetBy(glide.startFrame, -item.minX(), -item.minY()));
            if (glide.caption) {
                if (glide.captionStartFrame) glide.caption->setFrame(offsetBy(*glide.captionStartFrame, -item.minX(), -item.minY()));
                else glide.caption->setOpacity(0);
            }
        } else {
            glide.icon->setFrame(glide.startFrame);
        }
        glide.followsMiniatureCenter = follows;
        glide.startTime = now;
        glides.push_back(std::move(glide));
    }
    iconMotions_ = std::move(glides);
    if (!iconMotions_.empty()) host().requestGlassFrames();
}

void BlockResize::advanceIconMotions(double now) {
    const std::shared_ptr<ui::View>& preview =
        state_ && state_->previewView ? state_->previewView : settlingPreview_;
    if (!preview) return;
    if (auto glass = previewGlass(*preview)) advanceIconMotions(now, *glass);
}

void BlockResize::advanceIconMotions(double time, ui::View& glass) {
    if (iconMotions_.empty()) return;
    const Rect g = glass.frame();
    const Point offset = miniatureCenter_
                             ? Point{g.midX() - miniatureCenter_->x, g.midY() - miniatureCenter_->y}
                             : Point{0, 0};
    for (const auto& glide : iconMotions_) {
        double p = (time - glide.startTime) / glide.duration;
        if (!(p > 0)) p = 0;
        if (p > 1) p = 1;
        const double e = glassTimingProgress(p);
        const Rect target = glide.followsMiniatureCenter ? glide.targetFrame.offsetBy(offset.x, offset.y) : glide.targetFrame;
        const Rect frame = lerpRect(glide.startFrame, target, e);
        if (glide.item) {
            const Rect item = glide.item->frame();
            glide.icon->setFrame(offsetBy(frame, -item.minX(), -item.minY()));
            if (glide.caption && glide.captionTargetFrame) {
                if (!glide.captionStartFrame) glide.caption->setOpacity(e);
                else glide.caption->setFrame(offsetBy(lerpRect(*glide.captionStartFrame, *glide.captionTargetFrame, e), -item.minX(), -item.minY()));
            }
        } else {
            glide.icon->setFrame(frame);
        }
    }
    std::erase_if(iconMotions_,
                  [time](const IconMotion& glide) { return glide.duration <= time - glide.startTime; });
}

// ---- Where an icon or caption of the shown rendering is now

namespace {

Rect itemOrigin(const layers::Layer& layer) { return presentedFrame(layer); }

}  // namespace

Rect BlockResize::currentIconFrame(const CompactBlockApplicationTarget& target) const {
    const auto icon = iconLayer(target);
    const bool gliding = std::any_of(iconMotions_.begin(), iconMotions_.end(),
                                     [&](const IconMotion& m) { return m.icon == icon; });
    const Rect frame = gliding ? icon->frame() : presentedFrame(*icon);
    if (icon == target.layer) return frame;
    const Rect item = itemOrigin(*target.layer);
    return frame.offsetBy(item.minX(), item.minY());
}

std::optional<Rect> BlockResize::currentCaptionFrame(const CompactBlockApplicationTarget& target) const {
    const auto caption = firstCaption(*target.layer);
    if (!caption) return std::nullopt;
    const bool gliding = std::any_of(iconMotions_.begin(), iconMotions_.end(),
                                     [&](const IconMotion& m) { return m.caption == caption; });
    const Rect frame = gliding ? caption->frame() : presentedFrame(*caption);
    const Rect item = itemOrigin(*target.layer);
    return frame.offsetBy(item.minX(), item.minY());
}

std::unordered_map<std::string, Point> BlockResize::textPositions(const layers::Layer* rendered) {
    std::unordered_map<std::string, Point> positions;
    if (!rendered || rendered->sublayers().empty()) return positions;
    for (const auto& sub : rendered->sublayers().front()->sublayers())
        if (sub->name() == "compactBlockEmptyLabel") {
            positions.emplace(sub->name(), currentPlacementPosition(*sub));
            break;
        }
    return positions;
}

void BlockResize::animateText(layers::Layer& rendered, const std::unordered_map<std::string, Point>& from) {
    if (rendered.sublayers().empty()) return;
    auto window = host().hostWindow();
    std::optional<ui::Screen> screen = window ? window->screen() : std::nullopt;
    if (!screen) screen = ui::Screen::main();
    const double rate = std::max(60.0, screen ? screen->maximumFramesPerSecond : 60.0);
    for (const auto& sub : rendered.sublayers().front()->sublayers()) {
        const auto old = from.find(sub->name());
        if (old == from.end() || old->second == sub->position()) continue;
        auto move = layers::BasicAnimation::create("position");
        move->setFromValue(layers::AnimationValue(old->second));
        move->setToValue(layers::AnimationValue(sub->position()));
        move->setDuration(0.28);
        move->setTimingFunction(layers::TimingFunction(0.22, 0.72, 0.18, 1.0));
        move->setFillMode(layers::FillMode::backwards);
        move->setPreferredFrameRateRange(layers::FrameRateRange{60, rate, rate});
        sub->addAnimation(move, "placementMove");
    }
}

}  // namespace vintrel
