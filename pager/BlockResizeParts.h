#pragma once
// What the two halves of BlockResize (the resize and its floating preview) both find in a
// preview: for pager/BlockResize*.cpp only.
#include <memory>
#include <string>

#include "pager/PagerTileMetrics.h"
#include "platform/layers/Layer.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/View.h"

namespace vintrel::block_resize {

// The width of a cell the preview's miniatures are drawn for, scaled to the real one: the
// pages' own reference cell, one constant for the files compiled together.
using pager_tile::kReferenceCell;
inline constexpr const char* kPreviewName = "blockResizePreview";
inline constexpr const char* kExternalContentName = "dashboardBlockExternalContent";

inline std::shared_ptr<ui::GlassEffectView> previewGlass(const ui::View& view) {
    for (const auto& sub : view.subviews())
        if (auto glass = std::dynamic_pointer_cast<ui::GlassEffectView>(sub)) return glass;
    return nullptr;
}

// The view carrying what the block draws outside its glass (captions), if it has one.
inline std::shared_ptr<ui::View> externalContentView(const ui::View& preview) {
    for (const auto& sub : preview.subviews())
        if (sub->layer() && sub->layer()->name() == kExternalContentName) return sub;
    return nullptr;
}

inline std::shared_ptr<layers::Layer> firstCaption(const layers::Layer& item) {
    for (const auto& sub : item.sublayers())
        if (sub->name().rfind("blockCaption:", 0) == 0) return sub;
    return nullptr;
}

}  // namespace vintrel::block_resize
