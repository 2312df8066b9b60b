/*
 * Turns a block snapshot into a layer by choosing who draws it. The constructor registers one
 * renderer per compact kind; makeCompactLayer looks up the block's kind, falls back to the grid
 * renderer, corrects the layout scale and passes the call on. Settings blocks leave that path
 * first and get a tile made here.
 */
#include "blocks/BlockPresentationRegistry.h"

#include "blocks/CompactStandardGroupRenderer.h"
#include "document/BlockKinds.h"

namespace vintrel {

namespace {
constexpr double kSmallestLayoutScale = 0.01;
constexpr double kSettingsTileCornerRadius = 24;  // not scaled: the hosted view keeps its own look
constexpr double kSettingsTitleFontSize = 20;
}  // namespace

BlockPresentationRegistry& BlockPresentationRegistry::shared() {
    // Allocated and not deleted, so the registry stays usable while other static objects are
    // destroyed at exit.
    static auto* registry = new BlockPresentationRegistry();
    return *registry;
}

BlockPresentationRegistry::BlockPresentationRegistry() {
    // Made before the map is filled, because the compact grid kind and the fallback share this one
    // instance.
    fallbackRenderer_ = std::make_shared<CompactGridBlockRenderer>(CompactBlockStyle::grid);
    compactRenderers_.emplace(BlockKinds::compactGrid, fallbackRenderer_);
    compactRenderers_.emplace(BlockKinds::compactSmallGrid,
                              std::make_shared<CompactGridBlockRenderer>(CompactBlockStyle::smallGrid));
    compactRenderers_.emplace(BlockKinds::compactList, std::make_shared<CompactGridBlockRenderer>(CompactBlockStyle::list));
    compactRenderers_.emplace(BlockKinds::compactStandardGroup,
                              std::make_shared<CompactStandardGroupRenderer>(std::string(BlockKinds::compactStandardGroup)));
}

CompactBlockRenderResult BlockPresentationRegistry::settingsTile(const graphics::Rect& frame) {
    CompactBlockRenderResult result;
    // The layer and surface start at the origin, while the transition frame and the title target
    // keep the page position from `frame`.
    const graphics::Rect bounds(0, 0, frame.width(), frame.height());
    result.layer = layers::Layer::create();
    result.layer->setFrame(bounds);
    result.layer->setCornerRadius(kSettingsTileCornerRadius);
    result.transitionFrame = frame;
    result.surfaceFrame = bounds;
    result.titleTarget = {frame, kSettingsTitleFontSize, CompactBlockTitleTransitionStyle::morph, std::nullopt, std::nullopt};
    result.showsTitle = false;
    result.launchesApplications = false;
    return result;
}

CompactBlockRenderResult BlockPresentationRegistry::makeCompactLayer(const DashboardBlockSnapshot& block,
                                                                     const graphics::Rect& frame,
                                                                     const CompactBlockRenderOptions& options,
                                                                     std::optional<double> pageCaptionWidth) const {
    if (block.record.kind == BlockKinds::settings) return settingsTile(frame);
    std::shared_ptr<CompactBlockRendering> renderer = fallbackRenderer_;
    if (auto found = compactRenderers_.find(block.record.compactPresentation.kind); found != compactRenderers_.end())
        renderer = found->second;
    CompactBlockRenderOptions raised = options;
    // Written as a negated comparison so that NaN, for which every ordering test is false, is
    // raised too.
    if (!(raised.layoutScale > kSmallestLayoutScale)) raised.layoutScale = kSmallestLayoutScale;
    // The cast finds the one renderer type whose makeLayer also accepts the caption width; the
    // others are called without it.
    if (auto group = std::dynamic_pointer_cast<CompactStandardGroupRenderer>(renderer))
        return group->makeLayer(block, frame, raised, pageCaptionWidth);
    return renderer->makeLayer(block, frame, raised);
}

}  // namespace vintrel
