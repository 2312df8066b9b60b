/*
 * Keeps a capsule-shaped row in step with the version an update notice holds. create() builds the
 * subviews and registers an observer; from then on a version change reaches noticeChanged(), which
 * shows or hides the row, rewrites its text and asks for a layout. The buttons call back into the
 * notice, which clears the version and so hides the row in turn. intrinsicContentSize() and
 * layout() add up the same paddings, spacings and title widths separately, so a change to one has
 * to be made in the other.
 */
#include "shell/DashboardUpdateBanner.h"

#include <algorithm>
#include <cmath>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/Label.h"
#include "shell/DashboardUpdateNotice.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {

constexpr double kSpacing = 10, kPadding = 13, kUpdatePadding = 11;
const graphics::Color kForeground = graphics::Color::white(1, 0.9);

graphics::Font rowFont(double size) { return graphics::Font::system(size, graphics::FontWeight::medium()); }

// A text layer puts the line at the top of its rect; a rect of the line's own height, centred
// in the button, centres the title.
void drawCentredTitle(graphics::Painter& painter, const graphics::TextLine& line, const graphics::Rect& bounds) {
    // For a button 30 points high and a line of 16, the rect starts 7 points below the top.
    const double height = line.ascent() + line.descent();
    const graphics::Rect rect{{bounds.origin.x, bounds.origin.y + (bounds.size.height - height) / 2}, {bounds.size.width, height}};
    line.draw(painter, rect, graphics::TextAlignment::center);
}

}  // namespace

// build() runs after make() and not in the constructor because it calls shared_from_this(), which
// works only once a shared_ptr owns the object.
std::shared_ptr<DashboardUpdateBanner> DashboardUpdateBanner::create(DashboardUpdateNotice& notice, Metrics metrics) {
    auto banner = make<DashboardUpdateBanner>(notice, metrics);
    banner->build();
    return banner;
}

DashboardUpdateBanner::DashboardUpdateBanner(DashboardUpdateNotice& notice, Metrics metrics)
    : notice_(notice), metrics_(metrics) {}

// The registration lives in the notice, so the notice has to be alive here. The token is empty
// when build() never got as far as observing.
DashboardUpdateBanner::~DashboardUpdateBanner() {
    if (observer_) notice_.versionProperty().removeObserver(*observer_);
}

// With a toolbar height of 40 and a font size of 13 the candidates are 26, 32 and 16, giving 32;
// with a height of 0 the floor of 26 wins.
double DashboardUpdateBanner::buttonHeight() const {
    return std::max({26.0, metrics_.height - 8, std::ceil(1.18 * metrics_.fontSize)});
}

void DashboardUpdateBanner::build() {
    // One element for assistive technology, holding its buttons.
    setAccessibilityIdentifier("DashboardUpdateBanner");
    setAccessibilityRole("group");

    glass_ = ui::GlassEffectView::create();
    glass_->setStyle(ui::GlassEffectView::Style::clear);
    glass_->layer()->setCornerCurve(graphics::CornerStyle::continuous);
    addSubview(glass_);

    arrow_ = DashboardSymbol::create("arrow.down", DashboardDesignSystem::Icon::Role::glassButton, metrics_.iconSize);
    arrow_->setForeground(kForeground);
    arrow_->setAccessibilityHidden(true);
    addSubview(arrow_);

    text_ = ui::Label::create();
    text_->setFont(rowFont(metrics_.fontSize));
    text_->setTextColor(kForeground);
    text_->setMaximumNumberOfLines(1);
    addSubview(text_);

    // The banner owns the buttons and the buttons own these closures, so a strong pointer would
    // form a cycle: the destructor would not run and the observer would stay registered.
    std::weak_ptr<DashboardUpdateBanner> weakSelf = std::static_pointer_cast<DashboardUpdateBanner>(shared_from_this());
    update_ = ui::Button::create(L10n::tr("Update"), [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->notice_.update();
    });
    update_->setAccessibilityIdentifier("DashboardInstallUpdate");
    update_->setFont(rowFont(metrics_.fontSize));
    update_->setDrawHook([](graphics::Painter& painter, const ui::Button& button) {
        const graphics::Rect bounds = button.bounds();
        graphics::Color accent = ui::Application::shared().accentColor();
        if (button.isHighlighted()) accent = accent.withAlpha(0.8);
        painter.fill(graphics::Path::roundedRect(bounds, bounds.size.height / 2, graphics::CornerStyle::continuous), accent);
        drawCentredTitle(painter, graphics::TextLine(button.title(), button.font(), graphics::Color::white()), bounds);
    });
    addSubview(update_);

    later_ = ui::Button::create(L10n::tr("Later"), [weakSelf](ui::Control&) {
        if (auto self = weakSelf.lock()) self->notice_.postpone();
    });
    later_->setAccessibilityIdentifier("DashboardPostponeUpdate");
    later_->setFont(rowFont(metrics_.fontSize));
    later_->setDrawHook([](graphics::Painter& painter, const ui::Button& button) {
        drawCentredTitle(painter, graphics::TextLine(button.title(), button.font(), graphics::Color::white(1, button.isHighlighted() ? 0.55 : 0.75)),
                         button.bounds());
    });
    addSubview(later_);

    observer_ = notice_.versionProperty().observe([weakSelf](const std::optional<std::string>&) {
        if (auto self = weakSelf.lock()) self->noticeChanged();
    });
    // Takes up the version the notice already holds, or hides the banner when there is none.
    noticeChanged();
}

void DashboardUpdateBanner::noticeChanged() {
    const auto& version = notice_.version();
    setHidden(!version.has_value());
    text_->setStringValue(version ? L10n::tr("Version %@ is available", {*version}) : std::string());
    setNeedsLayout(true);
}

// The padding counts on both sides: a title 50 points wide gives a button of 72.
double DashboardUpdateBanner::updateWidth() const { return update_->titleWidth() + 2 * kUpdatePadding; }

double DashboardUpdateBanner::laterWidth() const { return later_->titleWidth(); }

graphics::Size DashboardUpdateBanner::intrinsicContentSize() const {
    if (!notice_.version()) return {0, 0};
    // Measures the string noticeChanged() last put into the label, in the label's font. Rounding
    // up (120.3 becomes 121) keeps a fraction of a point from being cut off the text.
    const double textWidth = std::ceil(graphics::TextLine(text_->stringValue(), rowFont(metrics_.fontSize)).width());
    const double width = kPadding + metrics_.iconSize + kSpacing + textWidth + kSpacing + updateWidth() + kSpacing +
                         laterWidth() + kPadding;
    return {width, std::max(buttonHeight() + 8, metrics_.height)};
}

void DashboardUpdateBanner::layout() {
    const graphics::Rect b = bounds();
    glass_->setFrame(b);
    glass_->setCornerRadius(b.size.height / 2);
    const double midY = b.origin.y + b.size.height / 2;
    const double h = buttonHeight();
    double x = b.origin.x + kPadding;
    arrow_->setFrame({{x, midY - metrics_.iconSize / 2}, {metrics_.iconSize, metrics_.iconSize}});
    x += metrics_.iconSize + kSpacing;
    const double textHeight = std::ceil(metrics_.fontSize * 1.3);
    // The buttons' share is reserved from the right edge first and the text gets what remains. In
    // a width of 400 with a 16-point icon and buttons 72 and 40 wide, trailing is 145 and the text
    // starts at 39, so it gets 216; the buttons then start at 265 and 347, and the last ends at
    // 387, one padding before the edge.
    const double trailing = kSpacing + updateWidth() + kSpacing + laterWidth() + kPadding;
    // In a banner too narrow for its content the text shrinks to zero, never below, while the
    // buttons keep their full widths and may run past the edge.
    const double textWidth = std::max(0.0, b.origin.x + b.size.width - trailing - x);
    text_->setFrame({{x, midY - textHeight / 2}, {textWidth, textHeight}});
    x += textWidth + kSpacing;
    update_->setFrame({{x, midY - h / 2}, {updateWidth(), h}});
    x += updateWidth() + kSpacing;
    later_->setFrame({{x, midY - h / 2}, {laterWidth(), h}});
}

}  // namespace vintrel
