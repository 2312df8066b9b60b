#pragma once
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Color.h"
#include "platform/graphics/TextLine.h"
#include "platform/ui/Control.h"
#include "platform/ui/SystemColor.h"

namespace vintrel::ui {

// Static text: one line cut short with "…" when it does not fit, or wrapped text up to a
// number of lines (0: any). Reports the size it needs. A selectable label takes the mouse and
// the keyboard focus: a click or a drag selects its text, Command-A selects it all and
// Command-C copies the selection.
class Label : public Control {
public:
    static std::shared_ptr<Label> create(std::string text = {}, const graphics::Rect& frame = {}) {
        auto label = make<Label>(frame);
        label->setStringValue(std::move(text));
        return label;
    }

    const std::string& stringValue() const { return text_; }
    void setStringValue(std::string text);
    // Resolved for the label's appearance now; the default is the system's label colour.
    graphics::Color textColor() const { return color_.resolved(effectiveAppearance()); }
    void setTextColor(const DynamicColor& color);
    graphics::TextAlignment alignment() const { return alignment_; }
    void setAlignment(graphics::TextAlignment alignment);
    bool wraps() const { return wraps_; }
    void setWraps(bool wraps);
    int maximumNumberOfLines() const { return maximumLines_; }
    void setMaximumNumberOfLines(int lines);
    // For wrapping labels: the width the intrinsic size wraps at (0: unlimited).
    double preferredMaxLayoutWidth() const { return preferredWidth_; }
    void setPreferredMaxLayoutWidth(double width);

    bool isSelectable() const { return selectable_; }
    void setSelectable(bool selectable);
    // The whole text is the selection (selection within a wrapped text is not offered).
    bool hasSelection() const { return selected_; }
    void selectAll();
    // Puts the selected text on the clipboard; false when nothing is selected.
    bool copySelection();

    graphics::Size intrinsicContentSize() const override;
    double heightForWidth(double width) const override;
    // The size the text needs at most `width` wide.
    graphics::Size sizeThatFits(double width) const;
    // True while a one-line label shows a shortened text.
    bool isTruncated() const;

    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

    // Static text takes no part in the mouse: a click on a label belongs to the view it labels.
    void mouseDown(const Event& event) override;
    void mouseDragged(const Event& event) override;
    void mouseUp(const Event& event) override;
    bool acceptsFirstResponder() const override { return selectable_; }
    // Text to read and copy, not a stop of the key view loop.
    bool canBecomeKeyView() const override { return false; }
    bool resignFirstResponder() override;
    void keyDown(const Event& event) override;

protected:
    explicit Label(const graphics::Rect& frame) : Control(frame) { setAccessibilityRole("staticText"); }
    friend class View;
    void fontDidChange() override { measured_.reset(); }

private:
    std::string text_;
    DynamicColor color_ = SystemColor::label();
    bool selectable_ = false;
    bool selected_ = false;
    graphics::TextAlignment alignment_ = graphics::TextAlignment::left;
    bool wraps_ = false;
    int maximumLines_ = 1;
    double preferredWidth_ = 0;
    // Measuring text shapes it; layout passes ask again and again for the same answer.
    struct Measured {
        double width = -1;
        graphics::Size size;
    };
    mutable std::optional<Measured> measured_;
    // A one-line label's text shaped once for measuring, truncating and drawing; shaping is
    // most of what a label costs.
    const graphics::TextLine& line() const;
    mutable std::optional<graphics::TextLine> line_;
};

}  // namespace vintrel::ui
