/*
 * Holds the shared pieces that the kit's controls are assembled from: a scoped subscription to
 * language changes, a label factory, a scrolling column and a stack with a painted background. The
 * subscription and the language lookup both go through `DashboardLocalization`. The two views are
 * built by factories that finish the setup after construction, and they do their remaining work
 * when laid out or drawn.
 */
#include "ui-kit/DashboardKitSupport.h"

#include <algorithm>

#include "platform/foundation/Languages.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {

// The new preference passed by the notifier is ignored, so `refresh` has to look up the language
// itself. An empty function is accepted and does nothing.
LanguageChangeObserver::LanguageChangeObserver(std::function<void()> refresh)
    : token_(DashboardLocalization::shared().observePreference(
          [refresh = std::move(refresh)](const std::string&) {
              if (refresh) refresh();
          })) {}

// Ends the subscription, so `refresh` is not left registered once the owner of this observer is
// gone.
LanguageChangeObserver::~LanguageChangeObserver() { DashboardLocalization::shared().removePreferenceObserver(token_); }

// Reads the stored preference on every call and caches nothing. With none stored, the system
// preference is resolved against the user's preferred languages.
std::string currentLanguageCode() {
    const std::string preference = foundation::UserDefaults::standard()
                                       ->string(DashboardLocalization::defaultsKey)
                                       .value_or(std::string(DashboardLocalization::systemPreference));
    return DashboardLocalization::resolve(preference, foundation::Languages::preferredLanguages());
}

std::shared_ptr<ui::Label> makeKitLabel(std::string text, const graphics::Font& font, const ui::DynamicColor& color,
                                        bool wraps) {
    auto label = ui::Label::create(std::move(text));
    label->setFont(font);
    label->setTextColor(color);
    if (wraps) label->setWraps(true);
    return label;
}

std::shared_ptr<DashboardScrollingStack> DashboardScrollingStack::create(double spacing, graphics::EdgeInsets padding) {
    auto view = make<DashboardScrollingStack>(graphics::Rect{});
    view->scroll_ = ui::ScrollView::create();
    view->scroll_->setShowsScrollersAtRest(true);
    view->stack_ = ui::StackView::create(ui::StackView::Orientation::vertical, spacing, ui::StackView::Alignment::fill, padding);
    view->scroll_->setDocumentView(view->stack_);
    view->addSubview(view->scroll_);
    return view;
}

void DashboardScrollingStack::layout() {
    scroll_->setFrame(bounds());
    const double width = bounds().size.width;
    // A column needing 300 in a view 500 high is stretched to 500, while one needing 900 keeps 900
    // and scrolls.
    stack_->setFrame({0, 0, width, std::max(stack_->heightForWidth(width), bounds().size.height)});
    scroll_->setNeedsLayout(true);  // the scroller's length follows the stack's height
}

std::shared_ptr<DashboardFilledStack> DashboardFilledStack::create(Orientation orientation, Fill fill, double spacing,
                                                                   Alignment alignment, graphics::EdgeInsets padding) {
    auto stack = make<DashboardFilledStack>(graphics::Rect{});
    stack->fill_ = std::move(fill);
    stack->setSpacing(spacing);
    stack->setAlignment(alignment);
    stack->setPadding(padding);
    // The orientation is fixed at creation; StackView keeps it private to its factory.
    stack->setOrientationForSubclass(orientation);
    return stack;
}

// The fill takes no part in measuring, so a repaint is enough and no layout is requested.
void DashboardFilledStack::setFill(Fill fill) {
    fill_ = std::move(fill);
    setNeedsDisplay();
}

void DashboardFilledStack::draw(graphics::Painter& painter, const graphics::Rect&) {
    const graphics::Rect b = bounds();
    const ui::Appearance appearance = effectiveAppearance();
    const graphics::Color color = fill_.color.resolved(appearance);
    // A clear colour skips the background alone; the top line below is still painted.
    if (!color.isClear()) {
        if (fill_.cornerRadius > 0)
            painter.fill(graphics::Path::roundedRect(b, fill_.cornerRadius, graphics::CornerStyle::continuous), color);
        else
            painter.fill(b, color);
    }
    // The stack is flipped: its top edge is at minY.
    if (fill_.topLine) painter.fill(graphics::Rect{b.origin.x, b.minY(), b.size.width, 1}, fill_.topLine->resolved(appearance));
}

}  // namespace vintrel
