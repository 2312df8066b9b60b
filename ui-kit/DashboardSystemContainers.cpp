/*
 * Builds the framing of settings pages and dialogs: titled panels, a footer bar and the line
 * between rows. The section and the footer are stacks arranged once by their factories, both
 * relying on `DashboardFilledStack` for the background. Content is optional in both, and passing
 * null leaves the frame empty.
 */
#include "ui-kit/DashboardSystemContainers.h"

#include <algorithm>

#include "platform/graphics/Painter.h"
#include "ui-kit/DashboardDesignSystem.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;

std::shared_ptr<DashboardSystemSection> DashboardSystemSection::create(std::optional<std::string> title,
                                                                       std::shared_ptr<ui::View> content) {
    auto section = make<DashboardSystemSection>(graphics::Rect{});
    section->setSpacing(7);
    section->setAlignment(Alignment::leading);
    if (title) {
        section->title_ = makeKitLabel(*title, Typography::sectionTitle(), Palette::primaryText());
        // The title gets a wrapper of its own for the inset of 4, so the panel below can still
        // span the full width.
        auto inset = ui::StackView::create(Orientation::horizontal, 0, Alignment::center, {0, 4, 0, 4});
        inset->addArrangedSubview(section->title_);
        section->addArrangedSubview(inset);
    }
    section->panel_ = DashboardFilledStack::create(Orientation::vertical, {Palette::section(), 14, std::nullopt}, 0,
                                                   Alignment::fill, graphics::EdgeInsets::uniform(12));
    if (content) section->panel_->addArrangedSubview(content, ui::StackItem::fillWidth());
    // The section aligns its items to the leading edge, so the panel has to ask for the full width
    // explicitly.
    section->addArrangedSubview(section->panel_, ui::StackItem::fillWidth());
    return section;
}

std::shared_ptr<DashboardSystemFooter> DashboardSystemFooter::create(std::shared_ptr<ui::View> content) {
    auto footer = make<DashboardSystemFooter>(graphics::Rect{});
    footer->setFill({Palette::footer(), 0, ui::SystemColor::separator().multipliedAlpha(0.35)});
    footer->setOrientationForSubclass(Orientation::vertical);
    footer->setAlignment(Alignment::fill);
    footer->setPadding({0, 20, 0, 20});
    // This spacer and the one after the content share the spare height, which keeps the content
    // vertically centred when the footer is taller than it needs.
    footer->addSpacer();
    if (content) footer->addArrangedSubview(content, ui::StackItem::fillWidth());
    footer->addSpacer();
    return footer;
}

// The minimum is applied here and in `heightForWidth`, so both ways of measuring agree. Content
// needing 30 gives 56, and content needing 80 keeps 80.
graphics::Size DashboardSystemFooter::fittingSize() const {
    const graphics::Size size = DashboardFilledStack::fittingSize();
    return {size.width, std::max(minimumHeight, size.height)};
}

double DashboardSystemFooter::heightForWidth(double width) const {
    return std::max(minimumHeight, DashboardFilledStack::heightForWidth(width));
}

void DashboardSystemItemDivider::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    // Centred on the middle, so the line stays one point thick even if the view is laid out
    // taller.
    painter.fill(graphics::Rect{b.origin.x, b.midY() - 0.5, b.size.width, 1}, Palette::itemDivider().resolved(effectiveAppearance()));
}

}  // namespace vintrel
