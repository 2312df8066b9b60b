// The Appearance tab (offered with Alt held while opening the settings): the fine values, one
// row per entry of appearanceRows(), slow block animations and the appearance reset.
#include "platform/foundation/UserDefaults.h"
#include "settings/DashboardSettingsAppearanceRows.h"
#include "settings/DashboardSettingsOverlay.h"
#include "settings/GlassSlider.h"
#include "settings/SettingsSlider.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

namespace {
// The getter and the setter share this key; renaming it would make an already stored choice read
// as off.
constexpr const char* slowAnimationsKey = "SlowBlockAnimations";
}

// A value that was never stored counts as off. The defaults are asked on every call, so a change
// shows at the next read.
bool DashboardSettingsOverlay::slowsBlockAnimations() {
    return foundation::UserDefaults::standard()->boolean(slowAnimationsKey).value_or(false);
}

void DashboardSettingsOverlay::setSlowsBlockAnimations(bool on) {
    foundation::UserDefaults::standard()->setBool(slowAnimationsKey, on);
}

// Turns the table from `appearanceRows()` into titled or untitled sections: `makeRow` builds one
// control, and the loop below groups the rows. `appearance_` is cleared first because `makeRow`
// appends to its `rows` and a rebuild would otherwise keep the old views.
std::shared_ptr<ui::View> DashboardSettingsOverlay::makeAppearanceTab() {
    appearance_ = {};
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    auto scrolling = DashboardScrollingStack::create(14, {16, 0, 16, 0});
    scrolling->scrollView()->setHasVerticalScroller(true);
    appearance_.scroll = scrolling->scrollView();
    auto& column = *scrolling->stack();
    const StackItem fullWidth = StackItem::fillWidth();

    // Captures by reference, so it must not outlive this call. The closures it hands to controls
    // copy `field` or `weak` instead, since they run later.
    auto makeRow = [&](const AppearanceRow& row) -> std::shared_ptr<ui::View> {
        auto field = row.field;
        // `field` is a pointer to a settings member, so one binding projects any numeric row onto
        // the working copy. Rows without a field get a constant 0 that they do not use for
        // editing.
        auto value = field ? workingBinding_.projected<double>([field](const DashboardSettings& s) { return s.*field; },
                                                               [field](DashboardSettings& s, const double& v) { s.*field = v; })
                           : ui::Binding<double>::constant(0);
        std::shared_ptr<ui::View> view;
        switch (row.control) {
        case AppearanceRowControl::points:
        case AppearanceRowControl::verticalInset: {
            SettingsSliderRange range = row.range;
            // The table's lower end gives way to the draft's minimum, so the slider does not offer
            // a height that the current font and icon sizes rule out.
            if (field == &DashboardSettings::toolbarHeight) range.lower = draft_.minimumToolbarHeight();
            auto slider = SettingsSlider::create({.title = L10n::tr(std::string(row.text)), .value = value, .range = range,
                                                  .unit = SettingsSliderUnit::points()});
            // Kept apart from `rows` so that `refreshAppearance` can move its range later.
            if (field == &DashboardSettings::toolbarHeight) appearance_.toolbarHeight = slider;
            view = slider;
            break;
        }
        case AppearanceRowControl::iconScale:
            view = SettingsSlider::create({.title = L10n::tr(std::string(row.text)), .value = value, .range = row.range,
                                           .unit = SettingsSliderUnit::percent()});
            break;
        case AppearanceRowControl::glass:
            view = GlassSlider::create({.title = L10n::tr(std::string(row.text)), .value = value, .range = row.range});
            break;
        case AppearanceRowControl::slowAnimations: {
            // Outside the working copy: undo and redo of settings never reach it.
            auto isOn = ui::Binding<bool>([] { return slowsBlockAnimations(); }, [](const bool& on) { setSlowsBlockAnimations(on); },
                                          [](std::function<void()>) { return ui::BindingObservation{}; });
            appearance_.slowBlockAnimations = DashboardSystemToggleRow::create(L10n::tr(std::string(row.text)), isOn);
            view = appearance_.slowBlockAnimations;
            break;
        }
        case AppearanceRowControl::reset: {
            auto stack = StackView::create(StackView::Orientation::vertical, 6, StackView::Alignment::leading);
            auto line = StackView::create(StackView::Orientation::horizontal, 14, StackView::Alignment::center);
            line->addArrangedSubview(makeKitLabel(L10n::tr(std::string(row.text)), Typography::sectionText(), Palette::primaryText()));
            line->addSpacer(8);
            appearance_.reset = ui::Button::create(L10n::tr("Reset"), [weak](ui::Control&) {
                if (auto self = weak.lock()) self->resetAppearance();
            });
            // The identifier goes on the button, the part that acts, and not on the surrounding
            // stack.
            appearance_.reset->setAccessibilityIdentifier(std::string(row.identifier));
            appearance_.reset->setAccessibilityHelp(L10n::tr(std::string(row.text)));
            line->addArrangedSubview(appearance_.reset);
            StackItem lineItem = StackItem::fillWidth();
            lineItem.minHeight = 28;
            stack->addArrangedSubview(line, lineItem);
            stack->addArrangedSubview(makeKitLabel(L10n::tr("Pages, application positions, and grid settings stay unchanged."),
                                                   Typography::sectionSmallText(), Palette::secondaryText(), true),
                                      fullWidth);
            view = stack;
            break;
        }
        }
        // The reset row is skipped because its button already carries the identifier; setting it
        // here too would give two elements the same one.
        if (!row.identifier.empty() && row.control != AppearanceRowControl::reset) view->setAccessibilityIdentifier(std::string(row.identifier));
        appearance_.rows.push_back(view);
        return view;
    };

    const auto rows = appearanceRows();
    // Each pass takes one run of neighbouring rows with the same section: for sections A, A, B the
    // runs are 0 to 2 and 2 to 3, with the end excluded. Rows of one section must be adjacent in
    // the table, or they end up in separate sections. A row matches itself, so `end` always moves
    // past `i`.
    for (std::size_t i = 0; i < rows.size();) {
        std::size_t end = i;
        while (end < rows.size() && rows[end].section == rows[i].section) ++end;
        const bool titled = !rows[i].sectionTitle.empty();
        // The first row of a run sets the title, alignment and spacing for the whole section.
        const bool glassPair = rows[i].control == AppearanceRowControl::glass;
        auto stack = StackView::create(StackView::Orientation::vertical, glassPair ? 9 : 10,
                                       titled ? StackView::Alignment::center : StackView::Alignment::leading);
        for (std::size_t r = i; r < end; ++r) {
            // Dividers go between rows, not above the first: three titled rows get two. Untitled
            // sections get none.
            if (titled && r > i) stack->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth);
            stack->addArrangedSubview(makeRow(rows[r]), fullWidth);
        }
        std::optional<std::string> title;
        if (titled) title = L10n::tr(std::string(rows[i].sectionTitle));
        column.addArrangedSubview(DashboardSystemSection::create(title, stack), fullWidth);
        i = end;
    }
    return scrolling;
}

// Does nothing before the tab has been built. The upper end is written out here, while `makeRow`
// takes it from the table, so a new maximum has to be changed in both places.
void DashboardSettingsOverlay::refreshAppearance() {
    // The lowest toolbar follows the copy's font and icon sizes; moving it writes nothing.
    if (appearance_.toolbarHeight) appearance_.toolbarHeight->setRange({draft_.minimumToolbarHeight(), 70});
}

}  // namespace vintrel
