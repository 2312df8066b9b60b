#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/graphics/Font.h"
#include "platform/ui/Label.h"
#include "platform/ui/ScrollView.h"
#include "platform/ui/StackView.h"
#include "platform/ui/SystemColor.h"

namespace vintrel {

// Calls `refresh` after every change of the language preference, for as long as it lives:
// views that look texts up themselves keep them in the chosen language while shown.
class LanguageChangeObserver {
public:
    explicit LanguageChangeObserver(std::function<void()> refresh);
    ~LanguageChangeObserver();
    LanguageChangeObserver(const LanguageChangeObserver&) = delete;
    LanguageChangeObserver& operator=(const LanguageChangeObserver&) = delete;

private:
    std::uint64_t token_;
};

// The language the texts are shown in now ("en", "ru"), resolved from the preference.
std::string currentLanguageCode();

// One line of text in a font and colour (a wrapping label when `wraps`).
std::shared_ptr<ui::Label> makeKitLabel(std::string text, const graphics::Font& font, const ui::DynamicColor& color,
                                        bool wraps = false);

// A vertical scroll view over a column: the column is as wide as the view and as tall as its
// items need at that width (at least the view's height), its first item at the top.
class DashboardScrollingStack : public ui::View {
public:
    static std::shared_ptr<DashboardScrollingStack> create(double spacing = 0, graphics::EdgeInsets padding = {});
    const std::shared_ptr<ui::StackView>& stack() const { return stack_; }
    const std::shared_ptr<ui::ScrollView>& scrollView() const { return scroll_; }
    void layout() override;

protected:
    explicit DashboardScrollingStack(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    std::shared_ptr<ui::ScrollView> scroll_;
    std::shared_ptr<ui::StackView> stack_;
};

// A stack that paints a fill behind its items: a rounded rectangle of `cornerRadius`
// (continuous corners), and optionally a hairline over its top edge. Colours are resolved when
// drawn.
class DashboardFilledStack : public ui::StackView {
public:
    struct Fill {
        ui::DynamicColor color;
        double cornerRadius = 0;
        std::optional<ui::DynamicColor> topLine;
    };
    static std::shared_ptr<DashboardFilledStack> create(Orientation orientation, Fill fill, double spacing = 0,
                                                        Alignment alignment = Alignment::leading,
                                                        graphics::EdgeInsets padding = {});
    const Fill& fill() const { return fill_; }
    void setFill(Fill fill);
    void draw(graphics::Painter& painter, const graphics::Rect& dirtyRect) override;

protected:
    explicit DashboardFilledStack(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;
    bool drawsOwnContent() const override { return true; }

private:
    Fill fill_;
};

}  // namespace vintrel
