#include "expansion/BlockTransitionTexts.h"

namespace vintrel {

StableBlockTransitionText::StableBlockTransitionText(Options, BlockTransitionCanvas canvas)
    : layer_(layers::Layer::create()), canvas_(canvas) {}

void StableBlockTransitionText::place(const Placement&) {}

SharedBlockTransitionTitle::SharedBlockTransitionTitle(const Options& options, BlockTransitionCanvas)
    : options_(options), layer_(layers::Layer::create()) {}

void SharedBlockTransitionTitle::apply(const graphics::Rect&, double) {}

CaptionBlockTransitionTitle::CaptionBlockTransitionTitle(const Options& options, BlockTransitionCanvas canvas)
    : options_(options), canvas_(canvas), layer_(layers::Layer::create()) {}

double CaptionBlockTransitionTitle::textWidth(const std::string&, double, graphics::FontWeight) { return 0; }

void CaptionBlockTransitionTitle::apply(double) {}

CaptionBlockTransitionTitle::Geometry CaptionBlockTransitionTitle::geometry(double) const { return {}; }

SharedApplicationCaptionTransition::SharedApplicationCaptionTransition(Options options, BlockTransitionCanvas canvas)
    : options_(std::move(options)), canvas_(canvas), layer_(layers::Layer::create()) {}

void SharedApplicationCaptionTransition::apply(const BlockExpansionApplicationCaptionGeometry&) {}

BlockTransitionCaptionMetrics BlockTransitionCaptionMetrics::of(const DashboardBlockSnapshot& block) {
    return {block.applicationTitleFontSize, block.compactListIconTitleSpacing, block.expandedListIconScale};
}

std::unique_ptr<BlockTransitionApplicationCaption> applicationCaption(const BlockExpansionApplicationSource&,
                                                                      const BlockTransitionCaptionContext&) {
    return nullptr;
}

std::unique_ptr<BlockTransitionApplicationCaption> hiddenSourceApplicationCaption(const BlockExpansionApplicationSource&,
                                                                                  const graphics::AffineTransform&,
                                                                                  const BlockTransitionCaptionContext&) {
    return nullptr;
}

double blockTransitionDescenderAllowance(double) { return 0; }

}  // namespace vintrel
