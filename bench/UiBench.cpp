/*
 * Times event delivery, layout, compositing, dragging and text selection in the UI toolkit, with a
 * test harness feeding windows their input. A benchmark builds and settles its scene first, then
 * times one event, frame or layout pass per turn of its loop. The launcher benchmarks share one
 * large scene built on first use, so they reset its transform before they start and must undo
 * whatever they add to it. Views that receive input count it, and some benchmarks report an error
 * when the count is still zero, because a miss would otherwise pass for a fast result.
 */
#include <benchmark/benchmark.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "platform/foundation/MainQueue.h"
#include "platform/graphics/BitmapContext.h"
#include "platform/graphics/Painter.h"
#include "platform/ui/Application.h"
#include "platform/ui/Button.h"
#include "platform/ui/Dragging.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "platform/ui/View.h"
#include "platform/ui/Window.h"
#include "platform/ui/WindowTestHarness.h"
#include "platform/ui/TextField.h"
#include "platform/layers/BasicAnimation.h"
#include "platform/layers/Compositor.h"
#include "platform/layers/MediaTime.h"
#include "bench/LauncherScene.h"

namespace vintrel::ui {
namespace {

using graphics::Rect;

// Headless, at the launcher's scale of two pixels per point.
void headless() {
    // The last argument 0 keeps a value already in the environment, so a run can choose another
    // platform or scale from outside. These are only defaults, and they have to be in place before
    // the first window is created.
    setenv("QT_QPA_PLATFORM", "offscreen", 0);
    setenv("QT_SCALE_FACTOR", "2", 0);
}

// Counts the presses and releases that reach it, which lets the benchmark tell a delivered click
// from a lost one.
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
        // Each level sits 1 point inside its parent and is 2 points smaller: 398 points at the
        // first level, 362 at the nineteenth. The content view and these 19 make the 20
        // superviews. The leaf's corner ends up at (20, 20) in the content view, so its 300 point
        // square covers the click at (150, 150).
        auto child = View::create({1, 1, 400 - 2.0 * (depth + 1), 400 - 2.0 * (depth + 1)});
        parent->addSubview(child);
        parent = child;
    }
    auto leaf = std::make_shared<Leaf>(Rect{1, 1, 300, 300});
    parent->addSubview(leaf);
    harness.drain();
    window->makeKeyWindow();  // the first click into an inactive window only activates it
    for (auto _ : state) harness.click({150, 150});
    // Without this check a click that hit nothing would be timed as a very quick dispatch.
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
        // The width flips between 320 and 300, starting with 320, so setFrame brings a new width
        // every time. A repeated width could let the layout be skipped.
        width = width == 300 ? 320 : 300;
        stack->setFrame({0, 0, width, 2000});
        stack->layoutSubtreeIfNeeded();
        benchmark::DoNotOptimize(stack->subviews().back()->frame());
    }
    // Counts controls rather than passes: one iteration lays out 50 items, so the reported rate is
    // controls per second.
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
    // Twenty stripes, 20 points wide and 40 apart, from x = 0 to the last one at 760 to 780. They
    // give the glass a backdrop with edges in it instead of one flat colour.
    for (int i = 0; i < 20; ++i)
        context.painter().fill(Rect{i * 40.0, 0, 20, 500}, graphics::Color::sRGB(i / 20.0, 0.3, 1 - i / 20.0));
    auto backdrop = ImageView::create(context.makeImage(), {0, 0, 800, 500});
    backdrop->setImageScaling(ImageView::Scaling::axesIndependently);
    window->contentView()->addSubview(backdrop);
    // Added after the backdrop and beside it, not inside it, so moving the page moves the glass
    // while the picture behind stays still.
    auto page = View::create({0, 0, 800, 500});
    auto glass = GlassEffectView::create({200, 150, 240, 160});
    glass->setCornerRadius(24);
    page->addSubview(glass);
    window->contentView()->addSubview(page);
    // Draws the first full frame before timing, so the loop measures only frames that follow a
    // move.
    harness.render();
    double x = 0;
    for (auto _ : state) {
        // Runs 4, 8, up to 200 and then back to 0. The glass starts at x = 200 and is 240 wide, so
        // at the far end it covers 400 to 640 and is still wholly inside the 800 point window.
        x = x >= 200 ? 0 : x + 4;
        page->layer()->setTransform(graphics::Transform3D::translation(x, 0));
        window->displayIfNeeded();
    }
    state.SetItemsProcessed(state.iterations());
}
BENCHMARK(BM_GlassOverStaticBackdropWhilePageMoves);

// ---- The launcher's load: 40 pages of 54 tiles (2,160 views, 4,362 layers) on a
// 1512 × 982 point screen at scale 2, each tile with a tracking area and a cursor rect.

class TileView : public View {
public:
    void resetCursorRects() override { addCursorRect(bounds(), Cursor::pointingHand()); }
    void updateTrackingAreas() override {
        // This may be called again for the same tile. The early return keeps it at one tracking
        // area, so one pointer entry isn't counted several times.
        if (!trackingAreas().empty()) return;
        addTrackingArea(TrackingArea::create({}, TrackingArea::mouseEnteredAndExited | TrackingArea::activeAlways |
                                                     TrackingArea::inVisibleRect,
                                             weak_from_this()));
    }
    // Read by the mouse move benchmark to prove that the pointer reached a tile.
    void mouseEntered(const Event&) override { ++entered; }
    int entered = 0;

protected:
    using View::View;
    // Gives View, whose make<TileView> builds the tiles, access to the protected part of this
    // class.
    friend class View;
};

// Holds the window, its harness and the page tree for the benchmarks named after it. Building
// thousands of layers is slow, so it is done once and the result is reused; a benchmark that
// changes the scene has to change it back.
struct Launcher {
    static constexpr int pages = 40, tilesPerPage = 54;
    std::shared_ptr<Window> window;
    std::unique_ptr<WindowTestHarness> harness;
    std::shared_ptr<View> scene;
    std::vector<std::shared_ptr<TileView>> tiles;

    Launcher() {
        headless();
        window = Window::create({0, 0, bench::screenWidth, bench::screenHeight});
        harness = std::make_unique<WindowTestHarness>(window);
        auto backdrop = ImageView::create(bench::pattern(1200, 780, 10, true),
                                          {0, 0, bench::screenWidth, bench::screenHeight});
        backdrop->setImageScaling(ImageView::Scaling::axesIndependently);
        window->contentView()->addSubview(backdrop);
        scene = View::create({0, 0, bench::screenWidth, bench::screenHeight});
        window->contentView()->addSubview(scene);
        std::vector<graphics::Image> icons;
        // One icon per position, used again on all the pages. The third argument wraps at 256, so
        // i = 37 gives 259 - 256 = 3, but the 54 values still differ from one another.
        for (int i = 0; i < tilesPerPage; ++i) icons.push_back(bench::pattern(128, 128, std::uint8_t(i * 7), false));
        const graphics::Image caption = bench::pattern(200, 36, 40, false);
        for (int p = 0; p < pages; ++p) {
            // Pages stand side by side, page p starting p screen widths from the left. With the
            // scene's transform at identity only page 0 lies on the screen, and a negative x
            // offset brings in the next ones.
            auto page = View::create({p * bench::screenWidth, 0, bench::screenWidth, bench::screenHeight});
            scene->addSubview(page);
            for (int i = 0; i < tilesPerPage; ++i) {
                // Nine columns by six rows. Tile 10 is column 1, row 1, so its frame starts at
                // (290, 230). The mouse move benchmark repeats this arithmetic and has to follow
                // any change to it.
                const int column = i % 9, row = i / 9;
                auto tile = View::make<TileView>(Rect{150.0 + column * 140, 100.0 + row * 130, 64, 88});
                tile->layer()->setContents(icons[std::size_t(i)]);
                tile->layer()->setContentsScale(bench::screenScale);
                tile->layer()->setContentsGravity(layers::ContentsGravity::top);
                auto label = layers::Layer::create();
                // The caption is wider than its 64 point tile: it runs from -18 to 82, overhanging
                // by 18 points on both sides. What a tile draws is therefore larger than its
                // bounds.
                label->setFrame({-18, 0, 100, 18});
                label->setContents(caption);
                label->setContentsScale(bench::screenScale);
                // The caption is a bare layer and not a view, so it adds to the compositor's load
                // but not to the view tree. This is why there are about twice as many layers as
                // views.
                tile->layer()->addSublayer(label);
                page->addSubview(tile);
                tiles.push_back(tile);
            }
        }
        // The first drawing of the whole scene happens here, outside any timed loop.
        harness->render();
        window->makeKeyWindow();
    }

    // The static is built on the first call, by whichever launcher benchmark runs first, and lives
    // until the program exits. The benchmarks call this before their loops, so the building is not
    // timed.
    static Launcher& shared() {
        static Launcher launcher;
        return launcher;
    }
    // Puts the strip back on page 0 and shows that frame, so the next benchmark doesn't pay for
    // the last one's move. It touches only the transform: animations and the tiles' counts stay as
    // they are.
    void reset() {
        scene->layer()->setTransform(graphics::Transform3D());
        window->displayIfNeeded();
    }
};

// One frame of a page turn: the scene's layer moved, composited and shown.
void BM_LauncherPageTurnFrame(benchmark::State& state) {
    auto& launcher = Launcher::shared();
    launcher.reset();
    double offset = 0;
    for (auto _ : state) {
        // Moves 37.8 points a frame, about 40 frames for a 1512 point page, then jumps back to 0.
        // Pages 0 and 1 are the ones that come into view.
        offset = offset <= -bench::screenWidth ? 0 : offset - 37.8;
        launcher.scene->layer()->setTransform(graphics::Transform3D::translation(offset, 0));
        launcher.window->displayIfNeeded();
    }
    launcher.reset();
}
// Process CPU time takes in the work of all threads, not just the one running the loop, while real
// time decides how many iterations are run.
BENCHMARK(BM_LauncherPageTurnFrame)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// A frame where nothing changed: the window's update, and the compositor alone.
void BM_LauncherIdleUpdate(benchmark::State& state) {
    auto& launcher = Launcher::shared();
    launcher.reset();
    // The reset above has already shown the scene, so these calls find nothing to redraw and
    // measure the cost of finding that out.
    for (auto _ : state) launcher.window->displayIfNeeded();
}
BENCHMARK(BM_LauncherIdleUpdate)->Unit(benchmark::kMicrosecond);

// Paints the launcher's layers with a compositor and a bitmap of its own, which leaves the
// window's update and presentation out of the measurement.
void BM_LauncherIdleCompositorFrame(benchmark::State& state) {
    auto& launcher = Launcher::shared();
    launcher.reset();
    // The size is in pixels, two per point, and the last argument is that scale. A 1512 × 982
    // screen gives 3024 × 1964.
    graphics::BitmapContext target(int(bench::screenWidth * 2), int(bench::screenHeight * 2), 2);
    layers::Compositor compositor;
    const auto& root = *launcher.window->frameView()->layer();
    const Rect canvas{0, 0, bench::screenWidth, bench::screenHeight};
    // The first paint has no earlier frame to build on, so it is kept out of the loop. The loop
    // repeats it with the same tree and the same time, 0.
    compositor.paint(root, target.painter(), canvas, 0);
    for (auto _ : state) benchmark::DoNotOptimize(compositor.paint(root, target.painter(), canvas, 0));
}
BENCHMARK(BM_LauncherIdleCompositorFrame)->Unit(benchmark::kMicrosecond);

// One tile fading: what each frame damages (counters, points) and what it costs.
void BM_LauncherOneTileFading(benchmark::State& state) {
    auto& launcher = Launcher::shared();
    launcher.reset();
    graphics::BitmapContext target(int(bench::screenWidth * 2), int(bench::screenHeight * 2), 2);
    layers::Compositor compositor;
    const auto& root = *launcher.window->frameView()->layer();
    const Rect canvas{0, 0, bench::screenWidth, bench::screenHeight};
    // Tile 10 is on page 0, so it is on the screen once the transform is reset.
    auto& tile = *launcher.tiles[10]->layer();
    auto fade = layers::BasicAnimation::create("opacity");
    fade->setFromValue(0.2);
    fade->setToValue(1.0);
    // Long enough that the fade cannot end during a run: a million frames of 1/120 second cover
    // only about 8,300 seconds. The opacity changes very little per frame, but the animation stays
    // active throughout.
    fade->setDuration(1e6);
    tile.addAnimation(fade, "fade");
    auto& clock = launcher.harness->clock();
    // Takes the full first paint out of the timing, so that the damage seen in the loop comes from
    // the fade.
    compositor.paint(root, target.painter(), canvas, layers::currentMediaTime());
    Rect damage;
    for (auto _ : state) {
        // Time is stepped by hand before it is read, one 120th of a second per frame, however long
        // the frame really took.
        clock.advance(1.0 / 120);
        damage = compositor.paint(root, target.painter(), canvas, layers::currentMediaTime());
    }
    // The counters hold the damage of the last frame, not a sum over the run.
    state.counters["damageWidth"] = damage.width();
    state.counters["damageHeight"] = damage.height();
    // The scene is shared, so an animation left behind would turn later idle frames into busy
    // ones.
    tile.removeAnimation("fade");
    launcher.window->displayIfNeeded();
}
BENCHMARK(BM_LauncherOneTileFading)->Unit(benchmark::kMillisecond);

// The pointer moving over the tiles of the shown page.
void BM_LauncherMouseMove(benchmark::State& state) {
    auto& launcher = Launcher::shared();
    launcher.reset();
    int i = 0;
    for (auto _ : state) {
        i = (i + 1) % 54;
        // Aims 30 points across and 40 down the y axis into each tile. For i = 10 that is (320,
        // 270), inside the frame from (290, 230) to (354, 318). Successive moves always land on
        // different tiles.
        launcher.harness->mouseMoved({180.0 + (i % 9) * 140, 140.0 + (i / 9) * 130});
    }
    // The first iteration goes to tile 1 and tile 0 comes only after a full round, so looking at
    // both makes the check work for very short runs too.
    if (launcher.tiles[0]->entered + launcher.tiles[1]->entered == 0) state.SkipWithError("no tile saw the pointer");
}
BENCHMARK(BM_LauncherMouseMove)->Unit(benchmark::kMicrosecond);

// A page turn as the user sees it: the launcher's page (desktop picture, 54 tiles, 4 blocks
// with shadows, a glass bar) in a window, its strip moved, composited and put on the window
// through the window backend.
void BM_PresentedPageTurn(benchmark::State& state) {
    headless();
    auto window = Window::create({0, 0, bench::screenWidth, bench::screenHeight});
    WindowTestHarness harness(window);
    bench::PageScene scene;
    window->contentView()->layer()->addSublayer(scene.root);
    harness.render();
    // A real window system shows the window a little later: until it says so (an expose
    // event, which only the event loop takes in) nothing is put on screen, and a frame would
    // leave out the present step.
    for (int i = 0; i < 10; ++i) Application::shared().processEvents(0.02);
    double offset = 0;
    for (auto _ : state) {
        // Goes from 0 to -637.5 in 17 steps of 37.5 and then starts again: -600 itself is not
        // below the limit, so one more step follows it.
        offset = offset < -600 ? 0 : offset - 37.5;
        scene.strip->setTransform(graphics::Transform3D::translation(offset, 0));
        window->displayIfNeeded();
    }
    // Records the scale actually in force, since the environment can override the default of 2.
    state.counters["scale"] = window->backingScaleFactor();
}
BENCHMARK(BM_PresentedPageTurn)->Unit(benchmark::kMillisecond)->MeasureProcessCPUTime()->UseRealTime();

// 2,000 subviews added one by one to one view.
void BM_Adding2000Subviews(benchmark::State& state) {
    headless();
    for (auto _ : state) {
        // Creating the 2,000 views is not what is measured, so the timer stands still until they
        // exist.
        state.PauseTiming();
        auto parent = View::create({0, 0, 1000, 1000});
        std::vector<std::shared_ptr<View>> children;
        // Fifty columns by forty rows, 20 points apart. The last child lands at (980, 780), so all
        // of them fit in the parent, and at 18 points wide none overlap.
        for (int i = 0; i < 2000; ++i) children.push_back(View::create({double(i % 50) * 20, double(i / 50) * 20, 18, 18}));
        state.ResumeTiming();
        for (auto& child : children) parent->addSubview(child);
        benchmark::DoNotOptimize(parent->subviews().size());
    }
}
BENCHMARK(BM_Adding2000Subviews)->Unit(benchmark::kMillisecond);

// Dragging a selection across a field holding 400 characters: one drag event.
void BM_TextFieldDragAt400Characters(benchmark::State& state) {
    headless();
    auto window = Window::create({0, 0, 1400, 200});
    WindowTestHarness harness(window);
    std::string text;
    // Forty times nine characters makes 360; the loop below fills the rest up to 400.
    for (int i = 0; i < 40; ++i) text += "Launcher ";
    while (text.size() < 400) text += 'x';
    auto field = TextField::create({10, 80, 1380, 24}, text);
    window->contentView()->addSubview(field);
    harness.drain();
    window->makeKeyWindow();
    window->makeFirstResponder(field);
    harness.drain();
    // The button goes down once and stays down for the whole loop, so an iteration is a single
    // drag event without a press or release.
    harness.mouseDown({400, 90});
    double x = 400;
    for (auto _ : state) {
        // Moves 7 points per event, so the end of the selection keeps shifting. The highest value
        // is 1303, still inside the field, which ends at 1390.
        x = x > 1300 ? 400 : x + 7;
        harness.mouseDragged({x, 90});
    }
    // Ends the press at the last dragged position, which is why x is declared outside the loop.
    harness.mouseUp({x, 90});
}
BENCHMARK(BM_TextFieldDragAt400Characters)->Unit(benchmark::kMicrosecond);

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

// Accepts the move operation, the one the stub source offers, and counts entering and updating
// together in a single number.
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

// Turns the first drag event it gets into a dragging session and ignores the ones after it.
class DragStarter : public View {
public:
    explicit DragStarter(const Rect& r) : View(r) {}
    bool acceptsFirstMouse(const Event&) override { return true; }
    void mouseDown(const Event&) override {}
    void mouseDragged(const Event& event) override {
        // The session pointer is never cleared, so one starter begins one session in its lifetime.
        if (session) return;
        auto writer = PasteboardItem::create();
        // The type must be the same string the destination registers for, or the drag would pass
        // over it unnoticed.
        writer->setData("tessival.vintrel.application", "{}");
        auto item = DraggingItem::create(writer);
        // Just large enough for both image parts: the label takes y from 0 to 20 and the icon, at
        // y = 36 and 80 high, reaches 116.
        item->draggingFrame = {0, 0, 96, 116};
        // Hands out the same component objects each time, so the benchmark can swap an icon's
        // contents during the drag. The lambda holds a plain pointer to this view, which must
        // outlive its use.
        item->imageComponentsProvider = [this] { return components; };
        session = beginDraggingSession({item}, event, source);
    }
    std::shared_ptr<DragStubSource> source = std::make_shared<DragStubSource>();
    std::shared_ptr<DraggingSession> session;
    std::vector<std::shared_ptr<DraggingImageComponent>> components;
};

graphics::Image filled(int width, int height, double scale, double hue) {
    graphics::BitmapContext context(width, height, scale);
    // Width and height are in pixels but the painter works in points, hence the division: 160
    // pixels at scale 2 fill 80 points.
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
        // The first level starts at x = 150 to keep the tree clear of the starter, which ends at
        // 100. The destination then covers (169, 20) to (469, 320) in the content view, around
        // both points used in the loop.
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
    // Two different icons, so that the image has really changed in every frame.
    const graphics::Image icons[2] = {filled(int(80 * scale), int(80 * scale), scale, 0.2),
                                      filled(int(80 * scale), int(80 * scale), scale, 0.8)};
    icon->contents = icons[0];
    window->makeKeyWindow();
    // The press and a 10 point move inside the starter begin the session before the timing does.
    harness.mouseDown({50, 50});
    harness.mouseDragged({60, 50});
    harness.drain();
    int i = 0;
    for (auto _ : state) {
        // Incremented before use, so the first frame shows icons[1] and already differs from the
        // icons[0] set above. The pointer alternates between x = 260 and 250 for the same reason.
        ++i;
        icon->contents = icons[i % 2];
        harness.mouseDragged({250.0 + (i % 2) * 10, 250});
    }
    // Both ends have to have heard something, otherwise the loop timed plain mouse events and no
    // drag.
    if (destination->updates == 0 || starter->source->moves == 0) state.SkipWithError("the drag never reached the stub");
    state.counters["scale"] = scale;
    state.SetItemsProcessed(state.iterations());
    // Lets go only after the timing, so the drag is finished before its window goes away.
    harness.mouseUp({250, 250});
    harness.drain();
}
BENCHMARK(BM_DragStepWithImageFrame);

}  // namespace
}  // namespace vintrel::ui
