#pragma once
#include <limits>
#include <memory>
#include <optional>
#include <vector>

#include "platform/graphics/Geometry.h"
#include "platform/ui/View.h"

namespace vintrel::ui {

// How one arranged view is sized in a stack: a fixed width or height, or limits around its
// fitting size. A maximum of infinity lets the view take the room the others leave.
struct StackItem {
    std::optional<double> width, height;
    double minWidth = 0, minHeight = 0;
    double maxWidth = -1, maxHeight = -1;  // negative: the fitting size is the most it takes

    static constexpr double infinity = std::numeric_limits<double>::infinity();
    static StackItem fixed(double w, double h) {
        StackItem item;
        item.width = w;
        item.height = h;
        return item;
    }
    static StackItem fillWidth() {
        StackItem item;
        item.maxWidth = infinity;
        return item;
    }
    static StackItem fillHeight() {
        StackItem item;
        item.maxHeight = infinity;
        return item;
    }
    friend bool operator==(const StackItem&, const StackItem&) = default;
};

// Lays out its arranged views in a column (top to bottom), a row (leading to trailing) or on
// top of each other, with spacing, padding and cross-axis alignment, so that views written
// declaratively need no hand-computed frames. Spacers take the remaining room (shared equally
// with other flexible items). The stack is flipped: its first row is at the top.
class StackView : public View {
public:
    enum class Orientation { vertical, horizontal, overlay };
    enum class Alignment { leading, center, trailing, fill };

    static std::shared_ptr<StackView> create(Orientation orientation, double spacing = 8,
                                             Alignment alignment = Alignment::center, graphics::EdgeInsets padding = {}) {
        auto stack = make<StackView>(graphics::Rect{});
        stack->orientation_ = orientation;
        stack->spacing_ = spacing;
        stack->alignment_ = alignment;
        stack->padding_ = padding;
        return stack;
    }

    bool isFlipped() const override { return true; }
    Orientation orientation() const { return orientation_; }
    double spacing() const { return spacing_; }
    void setSpacing(double spacing);
    Alignment alignment() const { return alignment_; }
    void setAlignment(Alignment alignment);
    const graphics::EdgeInsets& padding() const { return padding_; }
    void setPadding(graphics::EdgeInsets padding);

    void addArrangedSubview(const std::shared_ptr<View>& view, StackItem item = {});
    // A flexible gap of at least `minLength` points.
    void addSpacer(double minLength = 0);
    void removeArrangedSubview(const std::shared_ptr<View>& view);
    std::vector<std::shared_ptr<View>> arrangedSubviews() const;
    // Changes an arranged view's sizing.
    void setItem(const std::shared_ptr<View>& view, StackItem item);

    graphics::Size fittingSize() const override;
    graphics::Size intrinsicContentSize() const override { return fittingSize(); }
    // Items' heights follow the widths they get, so wrapping text inside grows the stack.
    double heightForWidth(double width) const override;
    void layout() override;

protected:
    explicit StackView(const graphics::Rect& frame) : View(frame) {}
    // For subclasses made through their own factory.
    void setOrientationForSubclass(Orientation orientation) {
        orientation_ = orientation;
        setNeedsLayout(true);
    }
    friend class View;
    void willRemoveSubview(const std::shared_ptr<View>& view) override;

private:
    struct Entry {
        std::shared_ptr<View> view;
        StackItem item;
        bool spacer = false;
    };
    graphics::Size itemSize(const Entry& entry) const;
    double itemHeight(const Entry& entry, double width) const;
    void measure(double innerWidth, std::vector<const Entry*>& visible, std::vector<graphics::Size>& sizes) const;
    std::vector<double> mainLengths(const std::vector<const Entry*>& visible, const std::vector<graphics::Size>& sizes,
                                    double room) const;
    std::vector<Entry> entries_;
    Orientation orientation_ = Orientation::vertical;
    double spacing_ = 8;
    Alignment alignment_ = Alignment::center;
    graphics::EdgeInsets padding_;
};

}  // namespace vintrel::ui
