#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"

namespace vintrel::ui {
namespace {

using graphics::Rect;

void headless() { setenv("QT_QPA_PLATFORM", "offscreen", 0); }

class Leaf : public View {
public:
    explicit Leaf(const Rect& r) : View(r) {}
    void mouseDown(const Event&) override { ++downs; }
    void mouseUp(const Event&) override { ++ups; }
    int downs = 0, ups = 0;
};

// A click delivered through the native window to a view 20 superviews deep.
void BM_EventDispatch20Deep(benchmark::State& state) {
    headless();
    auto window = Window::create({0, 0, 400, 400});
    WindowTestHarness harness(window);
    std::shared_ptr<View> parent = window->contentView();
    for (int depth = 0; depth < 19; ++depth) {
        auto child = View::create({1, 1, 400 - 2.0 * (depth + 1), 400 - 2.0 * (depth + 1)});
        parent->addSubview(child);
        parent = child;
    }
    auto leaf = std::make_shared<Leaf>(Rect{1, 1, 300, 300});
    parent->addSubview(leaf);
    harness.drain();
    window->makeKeyWindow();  // the first click into an inactive window only activates it
    for (auto _ : state) harness.click({150, 150});
    if (leaf->downs == 0) state.SkipWithError("the click never arrived");
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_EventDispatch20Deep);

// A column of 50 controls laid out again after its width changes.
void BM_LayoutOf50ControlStack(benchmark::State& state) {
    headless();
    auto stack = StackView::create(StackView::Orientation::vertical, 6, StackView::Alignment::fill, {8, 8, 8, 8});
    for (int i = 0; i < 50; ++i) {
        if (i % 2 == 0) stack->addArrangedSubview(Label::create("Label number " + std::to_string(i)));
        else stack->addArrangedSubview(Button::create("Button " + std::to_string(i)), StackItem::fillWidth());
    }
    double width = 300;
    for (auto _ : state) {
        width = width == 300 ? 320 : 300;
        stack->setFrame({0, 0, width, 2000});
        stack->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(stack->subviews().back()->frame());
    }
    state.SetItemsProcessed(state.iterations() * 50);
}
BENCHMARK(BM_LayoutOf50ControlStack);

// A glass pane inside a page whose transform moves, over a backdrop that never changes:
// each iteration composites one frame of the window.
void BM_GlassOverStaticBackdropWhilePageMoves(benchmark::State& state) {
    headless();
    auto window = Window::create({0, 0, 800, 500});
    WindowTestHarness harness(window);
    auto context = graphics::BitmapContext(800, 500, 1);
    for (int i = 0; i < 20; ++i)
        context.painter().fill(Rect{i * 40.0, 0, 20, 500}, graphics::Color::sRGB(i / 20.0, 0.3, 1 - i / 20.0));
    auto backdrop = ImageView::create(context.makeImage(), {0, 0, 800, 500});
    backdrop->setImageScaling(ImageView::Scaling::axesIndependently);
    window->contentView()->addSubview(backdrop);
    auto page = View::create({0, 0, 800, 500});
    auto glass = GlassEffectView::create({200, 150, 240, 160});
    glass->setCornerRadius(24);
    page->addSubview(glass);
    window->contentView()->addSubview(page);
    harness.render();
    double x = 0;
    for (auto _ : state) {
        x = x >= 200 ? 0 : x + 4;
        page->layer()->setTransform(graphics::Transform3D::translation(x, 0));
        window->displayIfNeeded();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlassOverStaticBackdropWhilePageMoves);

}  // namespace
}  // namespace vintrel::ui
