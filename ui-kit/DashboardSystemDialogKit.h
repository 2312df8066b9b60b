#pragma once
#include <functional>
#include <memory>

#include "platform/ui/View.h"

namespace vintrel {

// The dimming layer behind the top in-panel dialog: black at 0.44 over the whole area. While
// presented it takes every click there and calls back once per single click; while not
// presented it is transparent and takes no clicks. A change of `isPresented` follows the
// caller's animation group.
class DashboardSystemBackdrop : public ui::View {
public:
    static std::shared_ptr<DashboardSystemBackdrop> create(bool isPresented, std::function<void()> onBackgroundTap);
    bool isPresented() const { return presented_; }
    void setPresented(bool presented);

    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    // The panel never activates the application: the first click counts.
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event& event) override;
    void mouseDragged(const ui::Event&) override {}
    void mouseUp(const ui::Event& event) override;

protected:
    explicit DashboardSystemBackdrop(const graphics::Rect& frame);
    friend class ui::View;

private:
    bool presented_ = false;
    bool singleClick_ = false;
    std::function<void()> onBackgroundTap_;
};

// Presents one dialog: the content, centred (and moved by its card's offset), drawn at scale 1
// and opacity 1 while presented, at 0.96 about its centre and opacity 0 when not. A change of
// `isPresented` follows the caller's animation group, so the group's completion says when the
// hiding ended. The content takes clicks and keyboard equivalents only while presented and
// interactive (and keeps the key view loop to itself then); the empty area around it takes
// none. When it is presented, the first text field of the content in reading order takes the
// keyboard with its text selected (a dialog without one leaves the keyboard where it was).
class DashboardSystemModal : public ui::View {
public:
    static constexpr double hiddenScale = 0.96;
    static std::shared_ptr<DashboardSystemModal> create(bool isPresented, bool isInteractive, std::shared_ptr<ui::View> content);

    bool isPresented() const { return presented_; }
    void setPresented(bool presented);
    bool isInteractive() const { return interactive_; }
    void setInteractive(bool interactive);
    const std::shared_ptr<ui::View>& content() const { return content_; }

    std::shared_ptr<ui::View> hitTest(graphics::Point point) override;
    void layout() override;

protected:
    explicit DashboardSystemModal(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    void frameDidChange() override { setNeedsLayout(true); }

private:
    void applyPresentation();
    void updateInput();
    void focusFirstField();
    bool presented_ = false;
    bool interactive_ = true;
    std::shared_ptr<ui::View> content_;
};

// The dialog card: the window colour in a rounded rectangle (radius 24) with a one-point
// border, one shadow under both, moved by `offset` (x right, y down). Buttons inside with no
// style of their own take the secondary dialog style. A click anywhere in the card, empty
// space included, stays there and never reaches what lies behind it.
class DashboardSystemWindow : public ui::View {
public:
    static constexpr double cornerRadius = 24;
    // A card `width` points wide whose height follows the content.
    static std::shared_ptr<DashboardSystemWindow> create(std::shared_ptr<ui::View> content, double width);

    const std::shared_ptr<ui::View>& content() const { return content_; }
    graphics::Size offset() const { return offset_; }
    void setOffset(graphics::Size offset);
    double width() const { return width_; }
    // Gives the dialog style to buttons added to the content since it was made.
    void applyDefaultButtonStyle();

    graphics::Size fittingSize() const override;
    double heightForWidth(double width) const override;
    void layout() override;
    // Final: every card of one size and appearance shares the one picture it draws.
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) final;
    std::optional<std::uint64_t> sharedDrawingKey(const layers::Layer& layer) const final;
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event&) override {}
    void mouseDragged(const ui::Event&) override {}
    void mouseUp(const ui::Event&) override {}
    void rightMouseDown(const ui::Event&) override {}

protected:
    explicit DashboardSystemWindow(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    // For cards made by a subclass: takes the content and the width, as create() does.
    void adoptContent(std::shared_ptr<ui::View> content, double width);
    bool drawsOwnContent() const override { return true; }
    void viewDidChangeEffectiveAppearance() override { updateShadow(); }
    void frameDidChange() override { updateShadow(); }

private:
    void updateShadow();
    std::shared_ptr<ui::View> content_;
    double width_ = 0;
    graphics::Size offset_;
};

}  // namespace vintrel
