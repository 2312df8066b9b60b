/*
 * Creates the input rows of the settings panels, each tied to a binding that holds the real value.
 * User input is written to the binding, and an observation brings changes back to the controls,
 * whichever side they came from. The number field joins a text field and a stepper on one binding,
 * so neither has to tell the other about a new value. Every factory builds its children first,
 * then subscribes, and the callbacks hold the row weakly.
 */
#include "ui-kit/DashboardSystemControls.h"

#include <charconv>
#include <limits>

#include "platform/foundation/Format.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/FeatureDemo.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

// ---- Toggle row

std::shared_ptr<DashboardSystemToggleRow> DashboardSystemToggleRow::create(std::string title, ui::Binding<bool> isOn,
                                                                           Options options) {
    auto row = make<DashboardSystemToggleRow>(graphics::Rect{});
    row->setOrientationForSubclass(Orientation::horizontal);
    row->setSpacing(12);
    row->setAlignment(Alignment::center);
    row->isOn_ = isOn;
    // The row owns the controls and the observation that keep these callbacks. A strong pointer in
    // them would form a cycle and the row would never be freed.
    std::weak_ptr<DashboardSystemToggleRow> weak = row;

    auto texts = StackView::create(Orientation::vertical, 2, Alignment::leading);
    texts->addArrangedSubview(makeKitLabel(title, Typography::sectionText(), Palette::primaryText()));
    if (options.detail)
        texts->addArrangedSubview(makeKitLabel(*options.detail, Typography::sectionSmallText(), Palette::secondaryText()));
    auto label = StackView::create(Orientation::horizontal, 12, Alignment::center);
    label->addArrangedSubview(texts);
    label->addSpacer(12);
    // A click on the text flips the bound value and leaves the switch alone; the observation below
    // then moves the switch.
    row->labelButton_ = makePlainButton(label, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->isOn_->set(!self->isOn_->get());
    });
    // The plain style draws no title, so this text does not appear beside the label view.
    row->labelButton_->setTitle(title);
    row->labelButton_->setAccessibilityHidden(true);
    row->labelButton_->setRefusesFirstResponder(true);  // the switch is the row's one stop
    row->addArrangedSubview(row->labelButton_, StackItem::fillWidth());

    row->toggle_ = ui::Switch::create();
    row->toggle_->setAccessibilityLabel(title);
    if (options.toggleAccessibilityIdentifier) row->toggle_->setAccessibilityIdentifier(*options.toggleAccessibilityIdentifier);
    featureDemoTarget(row->toggle_, options.demoTarget);
    // Shows the starting value; later changes arrive through the observation.
    row->toggle_->setState(isOn.get());
    row->toggle_->setAction([weak](ui::Control& control) {
        if (auto self = weak.lock()) self->isOn_->set(static_cast<ui::Switch&>(control).state());
    });
    row->addArrangedSubview(row->toggle_);
    row->observation_ = isOn.observe([weak] {
        auto self = weak.lock();
        if (!self) return;
        const bool on = self->isOn_->get();
        // When the change came from the switch itself the states already match, and nothing is set
        // a second time.
        if (on != self->toggle_->state()) self->toggle_->setState(on);
    });
    return row;
}

// ---- Text field

std::shared_ptr<DashboardSystemTextField> DashboardSystemTextField::create(std::string title, ui::Binding<std::string> text,
                                                                           std::optional<std::string> label) {
    auto row = make<DashboardSystemTextField>(graphics::Rect{});
    row->setOrientationForSubclass(Orientation::horizontal);
    row->setSpacing(12);
    row->setAlignment(Alignment::center);
    row->text_ = text;
    if (label) row->addArrangedSubview(makeKitLabel(*label, Typography::sectionText(), Palette::primaryText()));
    row->field_ = ui::TextField::create({}, text.get());
    row->field_->setFont(Typography::sectionText());
    row->field_->setAccessibilityLabel(title);
    row->field_->setPlaceholderString(label ? std::string() : title);
    std::weak_ptr<DashboardSystemTextField> weak = row;
    ui::TextFieldDelegate delegate;
    // Each edit goes to the binding at once, unlike the number field, which waits until the entry
    // is finished.
    delegate.didChange = [weak](ui::TextField& field) {
        if (auto self = weak.lock()) self->text_->set(field.stringValue());
    };
    row->field_->setDelegate(std::move(delegate));
    row->addArrangedSubview(row->field_, StackItem::fillWidth());
    row->observation_ = text.observe([weak] {
        auto self = weak.lock();
        if (!self) return;
        std::string value = self->text_->get();
        // The user's own typing comes back through this observation with equal text. Skipping it
        // avoids replacing the text in the middle of an edit.
        if (value != self->field_->stringValue()) self->field_->setStringValue(std::move(value));
    });
    return row;
}

// ---- Number stepper

std::shared_ptr<DashboardSystemNumberStepper> DashboardSystemNumberStepper::create(std::string title, ui::Binding<int> value,
                                                                                   int lower, int upper,
                                                                                   std::optional<std::string> demoTargetPrefix) {
    auto stepper = make<DashboardSystemNumberStepper>(graphics::Rect{});
    stepper->setFill({Palette::secondaryButton(), 6, std::nullopt});
    stepper->setOrientationForSubclass(Orientation::vertical);
    stepper->setAlignment(Alignment::center);
    stepper->title_ = std::move(title);
    stepper->value_ = value;
    stepper->lower_ = lower;
    stepper->upper_ = upper;
    std::weak_ptr<DashboardSystemNumberStepper> weak = stepper;
    // Both arrows use a fixed 10 point size in place of the role's own.
    auto chevron = [](const char* name) {
        auto symbol = DashboardSymbol::create(name, DashboardDesignSystem::Icon::Role::systemButton, 10.0);
        return symbol;
    };
    stepper->increase_ = makePlainButton(chevron("chevron.up"), [weak](ui::Control&) {
        if (auto self = weak.lock()) self->step(+1);
    });
    stepper->decrease_ = makePlainButton(chevron("chevron.down"), [weak](ui::Control&) {
        if (auto self = weak.lock()) self->step(-1);
    });
    // The field beside them steps with Up and Down: one stop of the key view loop, as a spin
    // box is.
    stepper->increase_->setRefusesFirstResponder(true);
    stepper->decrease_->setRefusesFirstResponder(true);
    if (demoTargetPrefix) {
        featureDemoTarget(stepper->increase_, *demoTargetPrefix + ".increase");
        featureDemoTarget(stepper->decrease_, *demoTargetPrefix + ".decrease");
    }
    stepper->addArrangedSubview(stepper->increase_, StackItem::fixed(20, 12));
    stepper->addArrangedSubview(stepper->decrease_, StackItem::fixed(20, 12));
    // Enabled states depend on the value and the spoken labels on the language, so each has its
    // own subscription and its own refresh method.
    stepper->observation_ = value.observe([weak] {
        if (auto self = weak.lock()) self->refresh();
    });
    stepper->language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) self->refreshTexts();
    });
    // Brings the buttons to their starting state, since the subscriptions above are there for
    // later changes.
    stepper->refresh();
    stepper->refreshTexts();
    return stepper;
}

// The number field calls this directly for the arrow keys, so the bounds are tested here and not
// left to the disabled buttons. With bounds 1 to 10, a value of 9 steps up to 10 and then stays. A
// value of 15 set from elsewhere ignores up and steps down to 14.
void DashboardSystemNumberStepper::step(int direction) {
    // Exactly one each time, within the bounds, and never past the ends of int.
    const int v = value_->get();
    if (direction > 0 && v < upper_ && v < std::numeric_limits<int>::max()) value_->set(v + 1);
    if (direction < 0 && v > lower_ && v > std::numeric_limits<int>::min()) value_->set(v - 1);
}

// Uses the same comparisons as `step`, so a button is enabled exactly when pressing it would
// change the value.
void DashboardSystemNumberStepper::refresh() {
    const int v = value_->get();
    increase_->setEnabled(v < upper_);
    decrease_->setEnabled(v > lower_);
}

void DashboardSystemNumberStepper::refreshTexts() {
    increase_->setAccessibilityLabel(L10n::tr("Increase %@", {title_}));
    decrease_->setAccessibilityLabel(L10n::tr("Decrease %@", {title_}));
}

// ---- Number field

std::optional<int> DashboardSystemNumberField::parseInteger(const std::string& text) {
    std::size_t begin = text.find_first_not_of(" \t");
    std::size_t end = text.find_last_not_of(" \t");
    // Text that is empty or all blanks has no first character to point at, so it is refused before
    // the pointers are formed. For " 42 " the positions are 1 and 2, and the range covers just the
    // digits.
    if (begin == std::string::npos) return std::nullopt;
    const char* first = text.data() + begin;
    const char* last = text.data() + end + 1;
    // `std::from_chars` accepts a leading minus but no plus, so the plus is skipped by hand. A
    // lone "+" leaves nothing to parse and is refused.
    if (*first == '+') ++first;
    if (first == last) return std::nullopt;
    // Parsed in a wider type so the range of int can be tested afterwards: 3000000000 parses and
    // is then refused. Numbers too long even for this type come back as an error.
    long long parsed = 0;
    auto [ptr, error] = std::from_chars(first, last, parsed);
    // The whole text has to be consumed, so "12a" is refused instead of being read as 12.
    if (error != std::errc() || ptr != last) return std::nullopt;
    if (parsed < std::numeric_limits<int>::min() || parsed > std::numeric_limits<int>::max()) return std::nullopt;
    return static_cast<int>(parsed);
}

std::shared_ptr<DashboardSystemNumberField> DashboardSystemNumberField::create(std::string title, ui::Binding<int> value,
                                                                               int lower, int upper, Options options) {
    auto row = make<DashboardSystemNumberField>(graphics::Rect{});
    row->setOrientationForSubclass(Orientation::vertical);
    row->setSpacing(6);
    row->setAlignment(Alignment::leading);
    row->value_ = value;
    row->addArrangedSubview(makeKitLabel(title, Typography::sectionSmallText(), Palette::secondaryText()));
    auto line = StackView::create(Orientation::horizontal, 8, Alignment::center);
    row->field_ = ui::TextField::create();
    row->field_->setFont(Typography::sectionText());
    row->field_->setAlignment(graphics::TextAlignment::center);
    row->field_->setAccessibilityLabel(title);
    std::weak_ptr<DashboardSystemNumberField> weak = row;
    // Return and the end of editing both lead to `commit`. Running it twice does no harm, because
    // the second pass finds the value already stored.
    row->field_->setAction([weak](ui::Control&) {
        if (auto self = weak.lock()) self->commit();
    });
    ui::TextFieldDelegate delegate;
    delegate.didEndEditing = [weak](ui::TextField&) {
        if (auto self = weak.lock()) self->commit();
    };
    delegate.doCommand = [weak](ui::TextField&, const std::string& command) {
        auto self = weak.lock();
        // Returning false leaves every other command to the field's usual handling.
        if (!self || (command != "moveUp" && command != "moveDown")) return false;
        // The typed text is taken first, so the step starts from what the user sees. With 5 bound,
        // 12 typed and an upper bound of 20, Up stores 12 and then 13.
        self->commit();
        self->stepper_->step(command == "moveUp" ? +1 : -1);
        // Selects the new number so that typing replaces it. There may be no editor, hence the
        // check.
        if (auto* editor = self->field_->currentEditor()) editor->selectAll();
        return true;
    };
    row->field_->setDelegate(std::move(delegate));
    // A click elsewhere takes the typed value as Tab and Return do.
    row->field_->setEndsEditingOnClickElsewhere(true);
    line->addArrangedSubview(row->field_, StackItem{options.width, std::nullopt, 0, 0, -1, -1});
    // The stepper receives the same binding as the field, and its clicks reach the text through
    // the observation below.
    row->stepper_ = DashboardSystemNumberStepper::create(title, value, lower, upper, options.demoTargetPrefix);
    line->addArrangedSubview(row->stepper_);
    row->addArrangedSubview(line);
    row->observation_ = value.observe([weak] {
        if (auto self = weak.lock()) self->show();
    });
    // The number is formatted for the current language, so a language change rewrites the text
    // even though the value is the same.
    row->language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) self->show();
    });
    // The field was created without text, and this puts the first value in it.
    row->show();
    return row;
}

// Comparing first leaves the field untouched when it already reads correctly, so repeated calls
// cost no update.
void DashboardSystemNumberField::show() {
    std::string text = foundation::Format::number(std::int64_t{value_->get()}, currentLanguageCode());
    if (text != field_->stringValue()) field_->setStringValue(std::move(text));
}

// Text that does not parse leaves the binding as it was: with 5 bound, typing "abc" brings the 5
// back. An equal number is not written again, which spares the observers a needless change.
void DashboardSystemNumberField::commit() {
    if (auto typed = parseInteger(field_->stringValue())) {
        if (*typed != value_->get()) value_->set(*typed);
    }
    // Written or refused, the field shows the bound value in its own form.
    show();
}

// ---- Action button

std::shared_ptr<ui::Button> makeDashboardSystemActionButton(std::string title, bool prominent, ui::ButtonRole role,
                                                            std::function<void()> action) {
    // An empty action is accepted and makes a button that does nothing when pressed.
    auto button = ui::Button::create(std::move(title), [action = std::move(action)](ui::Control&) {
        if (action) action();
    });
    // The role takes effect when the style draws: a destructive button gets a red title, except in
    // the active prominent look, where the title is white.
    button->setRole(role);
    DashboardDialogButtonStyle::apply(*button, prominent);
    return button;
}

}  // namespace vintrel
