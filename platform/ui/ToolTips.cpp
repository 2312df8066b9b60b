/*
 * Shows one tooltip at a time for the whole process. Pointer moves find the view that owns a tip,
 * and a delayed task on the main queue opens a small window for it; moving to another tip or to
 * none cancels the task or hides the window. All steps share a single State.
 */
#include "platform/ui/ToolTips.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Label.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"

namespace vintrel::ui::ToolTips {

namespace {

constexpr int kLevel = 1000;

struct State {
    std::weak_ptr<View> owner;       // the view whose tooltip is pending or shown
    std::string text;
    foundation::MainQueue::Token pending = 0;
    std::shared_ptr<Window> window;  // the tooltip window while shown
};

State& toolTipState() {
    static State s;
    return s;
}

// The tooltip of the view or of its nearest ancestor that has one.
std::shared_ptr<View> owner(std::shared_ptr<View> view) {
    for (; view; view = view->superview())
        if (!view->toolTip().empty()) return view;
    return nullptr;
}

void show(const std::shared_ptr<Window>& host, graphics::Point location) {
    auto& s = toolTipState();
    const graphics::Font font = graphics::Font::system(11);
    // Six points of margin on each side: a text 80.3 wide gives 81 + 12 = 93, and the label gets
    // the 81 back.
    const double width = std::ceil(graphics::TextLine(s.text, font).width()) + 12;
    const double height = font.metrics().lineHeight() + 6;
    const graphics::Point screen = host->convertPointToScreen(location);
    // Below and to the right of the pointer, as tooltips sit.
    s.window = Window::create({screen.x + 8, screen.y - 22 - height, width, height});
    s.window->setLevel(kLevel);
    s.window->setIgnoresMouseEvents(true);
    s.window->setBackgroundColor(graphics::Color::white(0.97));
    auto label = Label::create(s.text, {6, 3, width - 12, height - 6});
    label->setFont(font);
    label->setTextColor(graphics::Color::black(0.85));
    s.window->contentView()->addSubview(label);
    s.window->orderFront();
}

}  // namespace

void dismiss() {
    auto& s = toolTipState();
    if (s.pending != 0) foundation::MainQueue::cancel(s.pending);
    s.pending = 0;
    // The state is emptied before the window is ordered out, so anything that runs during that
    // call finds no tooltip.
    auto shown = std::move(s.window);
    s.window.reset();
    s.owner.reset();
    s.text.clear();
    if (shown) shown->orderOut();
}

void pointerMoved(const std::shared_ptr<Window>& window, const std::shared_ptr<View>& view, graphics::Point location) {
    auto& s = toolTipState();
    auto tipOwner = owner(view);
    // Moves within the same tip neither restart the delay nor hide the window. A changed text on
    // the same view does start over.
    if (tipOwner && tipOwner == s.owner.lock() && tipOwner->toolTip() == s.text) return;
    dismiss();
    if (!tipOwner || !window) return;
    s.owner = tipOwner;
    s.text = tipOwner->toolTip();
    std::weak_ptr<Window> weakWindow = window;
    s.pending = foundation::MainQueue::postAfter(delay, [weakWindow, location] {
        auto& st = toolTipState();
        st.pending = 0;
        auto host = weakWindow.lock();
        auto tipOwner = st.owner.lock();
        // During the delay the window may have closed or hidden, or the view may have left it.
        if (!host || !host->isVisible() || !tipOwner || tipOwner->window() != host) return;
        show(host, location);
    });
}

// A tip still waiting for its delay counts as not shown.
std::string shownText() { return toolTipState().window ? toolTipState().text : std::string(); }

}  // namespace vintrel::ui::ToolTips
