#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/StackView.h"
#include "platform/ui/Switch.h"
#include "platform/ui/TextField.h"
#include "ui-kit/DashboardKitSupport.h"

namespace vintrel {

// Texts handed to these rows are shown as passed (callers translate them); the rows look up
// only the stepper's "Increase %@" and "Decrease %@". Every row writes through its binding and
// shows a change made by anyone else at once.

struct DashboardSystemToggleRowOptions {
    std::optional<std::string> detail;
    std::optional<std::string> demoTarget;
    std::optional<std::string> toggleAccessibilityIdentifier;
};

struct DashboardSystemNumberFieldOptions {
    double width = 60;
    std::optional<std::string> demoTargetPrefix;
};

// A title (and a detail below it) with a switch at the trailing edge; a click anywhere on the
// title side flips the switch too.
class DashboardSystemToggleRow : public ui::StackView {
public:
    using Options = DashboardSystemToggleRowOptions;
    static std::shared_ptr<DashboardSystemToggleRow> create(std::string title, ui::Binding<bool> isOn, Options options = {});

    const std::shared_ptr<ui::Switch>& toggle() const { return toggle_; }
    const std::shared_ptr<ui::Button>& labelButton() const { return labelButton_; }

protected:
    explicit DashboardSystemToggleRow(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    std::optional<ui::Binding<bool>> isOn_;
    ui::BindingObservation observation_;
    std::shared_ptr<ui::Switch> toggle_;
    std::shared_ptr<ui::Button> labelButton_;
};

// A one-line rounded text field bound to a text, with an optional label beside it; the title
// is its accessibility label, and its placeholder when there is no label.
class DashboardSystemTextField : public ui::StackView {
public:
    static std::shared_ptr<DashboardSystemTextField> create(std::string title, ui::Binding<std::string> text,
                                                            std::optional<std::string> label = std::nullopt);
    const std::shared_ptr<ui::TextField>& field() const { return field_; }

protected:
    explicit DashboardSystemTextField(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    std::optional<ui::Binding<std::string>> text_;
    ui::BindingObservation observation_;
    std::shared_ptr<ui::TextField> field_;
};

// Two small chevron buttons that add or take one; each is disabled at its bound, so the value
// never leaves the range by them (and never overflows). They stay out of the key view loop:
// the number field they belong to steps with its Up and Down keys.
class DashboardSystemNumberStepper : public DashboardFilledStack {
public:
    static std::shared_ptr<DashboardSystemNumberStepper> create(std::string title, ui::Binding<int> value, int lower,
                                                                int upper,
                                                                std::optional<std::string> demoTargetPrefix = std::nullopt);
    const std::shared_ptr<ui::Button>& increaseButton() const { return increase_; }
    // Adds one (`direction` > 0) or takes one, as the buttons do, within the bounds.
    void step(int direction);
    const std::shared_ptr<ui::Button>& decreaseButton() const { return decrease_; }

protected:
    explicit DashboardSystemNumberStepper(const graphics::Rect& frame) : DashboardFilledStack(frame) {}
    friend class ui::View;

private:
    void refresh();
    void refreshTexts();
    std::string title_;
    std::optional<ui::Binding<int>> value_;
    int lower_ = 0, upper_ = 0;
    ui::BindingObservation observation_;
    std::unique_ptr<LanguageChangeObserver> language_;
    std::shared_ptr<ui::Button> increase_, decrease_;
};

// A titled integer field with a stepper. Integers are written in the chosen language without
// grouping; what is typed goes into the binding on Return or at the end of editing (Tab, a
// click elsewhere), unclamped (the binding's owner validates it). Text that is no integer, or
// one beyond the range of int, puts the field back and writes nothing. Up and Down take what
// is typed and step it.
class DashboardSystemNumberField : public ui::StackView {
public:
    using Options = DashboardSystemNumberFieldOptions;
    static std::shared_ptr<DashboardSystemNumberField> create(std::string title, ui::Binding<int> value, int lower,
                                                              int upper, Options options = {});
    const std::shared_ptr<ui::TextField>& field() const { return field_; }
    const std::shared_ptr<DashboardSystemNumberStepper>& stepper() const { return stepper_; }
    // The integer a text stands for: optional sign and decimal digits, blanks around them
    // allowed; nothing for anything else or a number beyond int.
    static std::optional<int> parseInteger(const std::string& text);

protected:
    explicit DashboardSystemNumberField(const graphics::Rect& frame) : StackView(frame) {}
    friend class ui::View;

private:
    void commit();
    void show();
    std::optional<ui::Binding<int>> value_;
    ui::BindingObservation observation_;
    std::unique_ptr<LanguageChangeObserver> language_;
    std::shared_ptr<ui::TextField> field_;
    std::shared_ptr<DashboardSystemNumberStepper> stepper_;
};

// A dialog action button in the dialog button style.
std::shared_ptr<ui::Button> makeDashboardSystemActionButton(std::string title, bool prominent, ui::ButtonRole role,
                                                            std::function<void()> action);

}  // namespace vintrel
