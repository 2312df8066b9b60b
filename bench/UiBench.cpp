#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dragging.h"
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

// One step of a drag inside our windows: the pointer moves over a 20-level tree onto a stub
// destination at its bottom, the source hears the move, and the image window draws a frame
// whose icon changed. Run with QT_SCALE_FACTOR=2 for a backing scale of 2 (the "scale"
// counter says which one ran).
class DragStubSource : public DraggingSource {
public:
    DragOperation draggingSessionOperationMask(DraggingSession&, DraggingContext) override { return DragOperations::move; }
    void draggingSessionMoved(DraggingSession&, graphics::Point) override { ++moves; }
    int moves = 0;
};

class DragStubDestination : public View {
public:
    explicit DragStubDestination(const Rect& r) : View(r) {}
    DragOperation draggingEntered(DraggingInfo&) override {
        ++updates;
        return DragOperations::move;
    }
    DragOperation draggingUpdated(DraggingInfo&) override {
        ++updates;
        return DragOperations::move;
    }
    int updates = 0;
};

class DragStarter : public View {
public:
    explicit DragStarter(const Rect& r) : View(r) {}
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event&) override {}
    void mouseDragged(const Event& event) override {
        if (session) return;
        auto writer = PasteboardItem::create();
        writer->setData("tessival.vintrel.application", "{}");
        auto item = DraggingItem::create(writer);
        item->draggingFrame = {0, 0, 96, 116};
        item->imageComponentsProvider = [this] { return components; };
        session = beginDraggingSession({item}, event, source);
    }
    std::shared_ptr<DragStubSource> source = std::make_shared<DragStubSource>();
    std::shared_ptr<DraggingSession> session;
    std::vector<std::shared_ptr<DraggingImageComponent>> components;
};

graphics::Image filled(int width, int height, double scale, double hue) {
    graphics::BitmapContext context(width, height, scale);
    context.painter().fill(Rect{0, 0, width / scale, height / scale}, graphics::Color::sRGB(hue, 0.4, 1 - hue));
    return context.makeImage();
}

void BM_DragStepWithImageFrame(benchmark::State& state) {
    headless();
    auto window = Window::create({0, 0, 600, 600});
    WindowTestHarness harness(window);
    auto starter = std::make_shared<DragStarter>(Rect{0, 0, 100, 100});
    window->contentView()->addSubview(starter);
    std::shared_ptr<View> parent = window->contentView();
    for (int depth = 0; depth < 19; ++depth) {
        auto child = View::create({depth == 0 ? 150.0 : 1.0, 1, 440 - 2.0 * depth, 590 - 2.0 * depth});
        parent->addSubview(child);
        parent = child;
    }
    auto destination = std::make_shared<DragStubDestination>(Rect{1, 1, 300, 300});
    destination->registerForDraggedTypes({"tessival.vintrel.application"});
    parent->addSubview(destination);

    const double scale = window->backingScaleFactor();
    auto icon = DraggingImageComponent::create(std::string(DraggingImageComponent::iconKey));
    icon->frame = {8, 36, 80, 80};
    auto label = DraggingImageComponent::create(std::string(DraggingImageComponent::labelKey));
    label->frame = {0, 0, 96, 20};
    label->contents = filled(int(96 * scale), int(20 * scale), scale, 0.5);
    starter->components = {icon, label};
    const graphics::Image icons[2] = {filled(int(80 * scale), int(80 * scale), scale, 0.2),
                                      filled(int(80 * scale), int(80 * scale), scale, 0.8)};
    icon->contents = icons[0];
    window->makeKeyWindow();
    harness.mouseDown({50, 50});
    harness.mouseDragged({60, 50});
    harness.drain();
    int i = 0;
    for (auto _ : state) {
        ++i;
        icon->contents = icons[i % 2];
        harness.mouseDragged({250.0 + (i % 2) * 10, 250});
    }
    if (destination->updates == 0 || starter->source->moves == 0) state.SkipWithError("the drag never reached the stub");
    state.counters["scale"] = scale;
    state.SetItemsProcessed(state.iterations());
    harness.mouseUp({250, 250});
    harness.drain();
}
BENCHMARK(BM_DragStepWithImageFrame);

}  // namespace
}  // namespace vintrel::ui
