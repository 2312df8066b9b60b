#pragma once
#include <memory>
#include <string>
#include <utility>
#include <vector>

#include "platform/graphics/Painter.h"
#include "platform/graphics/Path.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Menu.h"
#include "platform/ui/StackView.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel {

// One choice of a picker: the title shown and the value written.
template <class Value>
struct DashboardSystemChoice {
    std::string title;
    Value value;
};

// The menu button's rounded fill behind its title (a style shared by every menu picker).
class DashboardMenuButtonStyle : public ui::ButtonStyle {
public:
    static std::shared_ptr<const DashboardMenuButtonStyle> shared() {
        static const auto style = std::make_shared<const DashboardMenuButtonStyle>();
        return style;
    }
    graphics::Size size(const ui::Button&, graphics::Size label) const override { return {label.width + 20, label.height + 10}; }
    graphics::Rect labelRect(const ui::Button&, const graphics::Rect& b) const override { return b.insetBy(10, 5); }
    void draw(graphics::Painter& painter, const ui::Button& button) const override {
        painter.fill(graphics::Path::roundedRect(button.bounds(), 7, graphics::CornerStyle::continuous),
                     DashboardDesignSystem::Palette::secondaryButton().resolved(button.effectiveAppearance()));
    }
};

// A row with a title and a borderless menu button showing `selectedTitle`; a click opens the
// choices (the bound one checked) and picking one writes its value. The caller passes the
// title of the current choice (setSelectedTitle when it changes). With `trailingAligned` the
// row takes the full width and the button sits at its trailing edge.
template <class Value>
class DashboardSystemMenuPicker : public ui::StackView {
public:
    using Choice = DashboardSystemChoice<Value>;
    static std::shared_ptr<DashboardSystemMenuPicker> create(std::string title, std::string selectedTitle, bool trailingAligned,
                                                             ui::Binding<Value> selection, std::vector<Choice> choices) {
        auto row = ui::View::make<DashboardSystemMenuPicker>(graphics::Rect{});
        row->setOrientationForSubclass(Orientation::horizontal);
        row->setSpacing(12);
        row->setAlignment(Alignment::center);
        row->selection_ = std::move(selection);
        row->choices_ = std::move(choices);
        row->addArrangedSubview(makeKitLabel(title, DashboardDesignSystem::Typography::sectionText(),
                                             DashboardDesignSystem::Palette::primaryText()));
        if (trailingAligned) row->addSpacer(12);
        row->titleLabel_ = makeKitLabel(selectedTitle, DashboardDesignSystem::Typography::sectionText(),
                                        DashboardDesignSystem::Palette::primaryText());
        auto label = ui::StackView::create(Orientation::horizontal, 4, Alignment::center);
        label->addArrangedSubview(row->titleLabel_);
        label->addArrangedSubview(DashboardSymbol::create("chevron.down", DashboardDesignSystem::Icon::Role::systemButton, 9.0));
        std::weak_ptr<DashboardSystemMenuPicker> weak = row;
        row->button_ = ui::Button::create(title, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->menu()->popUp({0, 0}, self->button_);
        });
        row->button_->setStyle(DashboardMenuButtonStyle::shared());
        row->button_->setLabelView(label);
        row->button_->setAccessibilityLabel(title);
        row->button_->setAccessibilityValue(selectedTitle);
        // Read as a choice showing its value, as a desktop's pop-up button is.
        row->button_->setAccessibilityRole("popUpButton");
        row->addArrangedSubview(row->button_);
        return row;
    }

    void setSelectedTitle(std::string title) {
        button_->setAccessibilityValue(title);
        titleLabel_->setStringValue(std::move(title));
        setNeedsLayout(true);
    }
    const std::shared_ptr<ui::Button>& menuButton() const { return button_; }
    // The menu a click shows: one item per choice, the bound one checked.
    std::shared_ptr<ui::Menu> menu() const {
        auto menu = ui::Menu::create();
        const Value current = selection_->get();
        auto selection = *selection_;
        for (const auto& choice : choices_) {
            auto item = ui::MenuItem::item(choice.title, [selection, value = choice.value] { selection.set(value); });
            item.checked = choice.value == current;
            menu->addItem(std::move(item));
        }
        return menu;
    }

protected:
    explicit DashboardSystemMenuPicker(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    std::optional<ui::Binding<Value>> selection_;
    std::vector<Choice> choices_;
    std::shared_ptr<ui::Label> titleLabel_;
    std::shared_ptr<ui::Button> button_;
};

// The look of one segment: white on the accent when selected, else the primary text on clear.
class DashboardSegmentStyle : public ui::ButtonStyle {
public:
    static std::shared_ptr<const DashboardSegmentStyle> shared() {
        static const auto style = std::make_shared<const DashboardSegmentStyle>();
        return style;
    }
    graphics::Size size(const ui::Button&, graphics::Size label) const override { return {label.width + 16, std::max(24.0, label.height + 6)}; }
    void draw(graphics::Painter& painter, const ui::Button& button) const override {
        if (button.state())
            painter.fill(graphics::Path::roundedRect(button.bounds(), 6, graphics::CornerStyle::continuous),
                         DashboardDesignSystem::Palette::accent());
    }
};

// One segment per option, in order, filling the width offered; the segment whose value equals
// the binding is selected (none when no value matches). Pressing a segment writes its value;
// the arrow keys move the keyboard to the segment beside the one that has it and press it.
// The row is one accessibility container labelled `title`; the title is not drawn.
template <class Value>
class DashboardSystemSegmentedPicker : public DashboardFilledStack {
public:
    using Option = DashboardSystemChoice<Value>;
    static std::shared_ptr<DashboardSystemSegmentedPicker> create(std::string title, ui::Binding<Value> selection,
                                                                  std::vector<Option> options) {
        auto picker = ui::View::make<DashboardSystemSegmentedPicker>(graphics::Rect{});
        picker->setFill({DashboardDesignSystem::Palette::secondaryButton(), 6, std::nullopt});
        picker->setOrientationForSubclass(Orientation::horizontal);
        picker->setAlignment(Alignment::fill);
        picker->setAccessibilityRole("radioGroup");
        picker->setAccessibilityLabel(title);
        picker->setSegmentGroup(true);
        picker->selection_ = std::move(selection);
        picker->options_ = std::move(options);
        std::weak_ptr<DashboardSystemSegmentedPicker> weak = picker;
        for (std::size_t i = 0; i < picker->options_.size(); ++i) {
            auto label = makeKitLabel(picker->options_[i].title, DashboardDesignSystem::Typography::sectionText(),
                                      DashboardDesignSystem::Palette::primaryText());
            label->setAlignment(graphics::TextAlignment::center);
            auto segment = ui::Button::create(picker->options_[i].title, [weak, i](ui::Control&) {
                if (auto self = weak.lock()) self->selection_->set(self->options_[i].value);
            });
            segment->setStyle(DashboardSegmentStyle::shared());
            segment->setLabelView(label);
            // Read as one choice of a group, checked when chosen.
            segment->setAccessibilityRole("radioButton");
            ui::StackItem item = ui::StackItem::fillWidth();
            item.minHeight = 24;
            picker->addArrangedSubview(segment, item);
            picker->segments_.push_back({segment, label});
        }
        picker->observation_ = picker->selection_->observe([weak] {
            if (auto self = weak.lock()) self->refresh();
        });
        picker->refresh();
        return picker;
    }

    // The segments divide the width equally.
    void layout() override {
        if (segments_.empty()) return;
        const graphics::Rect b = bounds();
        const double width = b.size.width / double(segments_.size());
        for (std::size_t i = 0; i < segments_.size(); ++i)
            segments_[i].button->setFrame({b.origin.x + width * double(i), b.origin.y, width, b.size.height});
    }
    graphics::Size fittingSize() const override {
        graphics::Size widest{0, 24};
        for (const auto& segment : segments_) {
            const graphics::Size s = segment.button->fittingSize();
            widest = {std::max(widest.width, s.width), std::max(widest.height, s.height)};
        }
        return {widest.width * double(segments_.size()), widest.height};
    }
    double heightForWidth(double) const override { return fittingSize().height; }

    std::size_t segmentCount() const { return segments_.size(); }
    const std::shared_ptr<ui::Button>& segment(std::size_t index) const { return segments_.at(index).button; }
    bool isSegmentSelected(std::size_t index) const { return segments_.at(index).button->state(); }

protected:
    explicit DashboardSystemSegmentedPicker(const graphics::Rect& frame) : DashboardFilledStack(frame) {}
    friend class ui::View;

private:
    void refresh() {
        const Value current = selection_->get();
        for (std::size_t i = 0; i < segments_.size(); ++i) {
            const bool selected = options_[i].value == current;
            segments_[i].button->setState(selected);
            segments_[i].button->setAccessibilitySelected(selected);
            segments_[i].label->setTextColor(selected ? ui::DynamicColor(graphics::Color::white())
                                                      : DashboardDesignSystem::Palette::primaryText());
        }
    }
    struct Segment {
        std::shared_ptr<ui::Button> button;
        std::shared_ptr<ui::Label> label;
    };
    std::optional<ui::Binding<Value>> selection_;
    std::vector<Option> options_;
    std::vector<Segment> segments_;
    ui::BindingObservation observation_;
};

}  // namespace vintrel
