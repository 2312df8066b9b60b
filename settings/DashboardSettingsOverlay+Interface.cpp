// The Interface tab: the language (outside the working copy, applied at once), the grid size
// with its miniature, the two title switches and the backdrop with its glass values.
#include "settings/DashboardSettingsOverlay.h"
#include "settings/GlassSlider.h"
#include "settings/GridSizePreview.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/DashboardSystemPickers.h"
#include "ui-kit/l10n/DashboardLocalization.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

// The language code doubles as the translation key of the language's name, so each supported code
// needs an entry in the texts. The system preference is no language and has no flag, hence the
// globe and the separate branch.
std::string DashboardSettingsOverlay::languageTitle(const std::string& code) {
    if (code == DashboardLocalization::systemPreference) return "\U0001F310 " + L10n::tr("System Language");
    return std::string(DashboardLocalization::flag(code)) + " " + L10n::tr(code);
}

std::shared_ptr<ui::View> DashboardSettingsOverlay::languagePicker() {
    // The literal has to equal DashboardLocalization::systemPreference; otherwise languageTitle()
    // would treat it as a language code and look up a flag for it.
    std::vector<DashboardSystemChoice<std::string>> choices{{languageTitle("system"), "system"}};
    for (const auto& code : DashboardLocalization::supportedLanguageCodes) choices.push_back({languageTitle(std::string(code)), std::string(code)});
    // The preference is no setting of the document: it is written at once, and the language
    // observer rebuilds every text of the overlay over the same state.
    auto preference = ui::Binding<std::string>(
        [] { return DashboardLocalization::shared().preference(); },
        [](const std::string& code) { DashboardLocalization::shared().setPreference(code); },
        [](std::function<void()>) { return ui::BindingObservation{}; });
    // The title is the one valid at this moment, and the binding's observation reports nothing.
    // The picker need not follow later changes, because a new language makes the overlay build a
    // new picker with a new title.
    auto picker = DashboardSystemMenuPicker<std::string>::create(
        L10n::tr("Language"), languageTitle(DashboardLocalization::shared().preference()), false, preference, std::move(choices));
    picker->menuButton()->setAccessibilityIdentifier("dashboard-language");
    return picker;
}

std::shared_ptr<ui::View> DashboardSettingsOverlay::backgroundSettingsSection() {
    auto stack = StackView::create(StackView::Orientation::vertical, 9, StackView::Alignment::leading);
    auto first = StackView::create(StackView::Orientation::horizontal, 16, StackView::Alignment::center);
    first->addArrangedSubview(makeKitLabel(L10n::tr("Background"), Typography::sectionText(), Palette::primaryText()));
    first->addSpacer();
    auto style = DashboardSystemSegmentedPicker<DashboardBackgroundStyle>::create(
        L10n::tr("Background"),
        workingBinding_.projected<DashboardBackgroundStyle>([](const DashboardSettings& s) { return s.backgroundStyle; },
                                                           [](DashboardSettings& s, const DashboardBackgroundStyle& v) { s.backgroundStyle = v; }),
        {{L10n::tr("Wallpaper"), DashboardBackgroundStyle::wallpaper}, {L10n::tr("Transparent Glass"), DashboardBackgroundStyle::glass}});
    style->setAccessibilityIdentifier("dashboard-background-style");
    StackItem picker;
    picker.width = 300;
    first->addArrangedSubview(style, picker);
    interface_.backgroundStyle = style;
    stack->addArrangedSubview(first, StackItem::fillWidth());

    // Kept as a handle because it has to disappear together with the sliders; left visible, it
    // would divide the picker from nothing.
    interface_.glassDivider = DashboardSystemItemDivider::create();
    stack->addArrangedSubview(interface_.glassDivider, StackItem::fillWidth());
    // Stored on the document's scale of 0 to 2, shown halved.
    interface_.cloudiness = GlassSlider::create(
        {.title = L10n::tr("Glass cloudiness"),
         .value = workingBinding_.projected<double>([](const DashboardSettings& s) { return s.glassCloudiness * 0.5; },
                                                    [](DashboardSettings& s, const double& shown) { s.glassCloudiness = shown + shown; }),
         .range = {0, 1}});
    interface_.cloudiness->setAccessibilityIdentifier("dashboard-glass-cloudiness");
    stack->addArrangedSubview(interface_.cloudiness, StackItem::fillWidth());
    // Unlike cloudiness, this value is stored as shown, and the slider's range ends at 0.8.
    interface_.darkness = GlassSlider::create(
        {.title = L10n::tr("Background darkness"),
         .value = workingBinding_.projected<double>([](const DashboardSettings& s) { return s.glassDarkness; },
                                                    [](DashboardSettings& s, const double& v) { s.glassDarkness = v; }),
         .range = {0, 0.8}});
    interface_.darkness->setAccessibilityIdentifier("dashboard-glass-darkness");
    stack->addArrangedSubview(interface_.darkness, StackItem::fillWidth());
    return DashboardSystemSection::create(std::nullopt, stack);
}

// Builds the tab from the working copy and keeps in interface_ the controls that are needed later.
// Apart from the language picker, each control writes through a projection of workingBinding_ and
// so ends in edit().
std::shared_ptr<ui::View> DashboardSettingsOverlay::makeInterfaceTab() {
    // Clearing the handles first also clears glassDivider, which refreshInterface() takes as the
    // sign that the tab exists.
    interface_ = {};
    auto scrolling = DashboardScrollingStack::create(14, {16, 0, 16, 0});
    scrolling->scrollView()->setHasVerticalScroller(true);
    interface_.scroll = scrolling->scrollView();
    auto& column = *scrolling->stack();
    const StackItem fullWidth = StackItem::fillWidth();

    interface_.languagePicker = languagePicker();
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, interface_.languagePicker), fullWidth);

    // Typed sizes stay as typed: the working copy reports them invalid, nothing clamps them.
    auto dimension = [this](std::int64_t GridSize::*member) {
        // One projection serves both fields: the member pointer chooses columns or rows. It is
        // captured by value, since the binding outlives this call.
        return workingBinding_.projected<int>(
            [member](const DashboardSettings& s) {
                // The size is stored in 64 bits while the field works with int. This limit
                // protects only the narrowing: a stored 3,000,000,000 shows as 2,147,483,647,
                // whereas 500 passes unchanged and is left for validation to judge. Writing back
                // widens the value and loses nothing.
                return int(std::clamp<std::int64_t>(s.gridSize.*member, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
            },
            [member](DashboardSettings& s, const int& v) { s.gridSize.*member = v; });
    };
    auto grid = StackView::create(StackView::Orientation::horizontal, 22, StackView::Alignment::leading);
    auto fields = StackView::create(StackView::Orientation::horizontal, 14, StackView::Alignment::center);
    interface_.columns = DashboardSystemNumberField::create(L10n::tr("Columns"), dimension(&GridSize::columns), 1, 32, {.width = 58});
    interface_.rows = DashboardSystemNumberField::create(L10n::tr("Rows"), dimension(&GridSize::rows), 1, 32,
                                                         {.width = 58, .demoTargetPrefix = "grid.rows"});
    auto times = makeKitLabel("\u00D7", Typography::sectionText(), Palette::secondaryText());
    auto timesColumn = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::center);
    // Moves the multiplication sign 20 points down within its column; it has no caption of its own
    // as the fields beside it do.
    timesColumn->addSpacer(20);
    timesColumn->addArrangedSubview(times);
    fields->addArrangedSubview(interface_.columns);
    fields->addArrangedSubview(timesColumn);
    fields->addArrangedSubview(interface_.rows);
    auto left = StackView::create(StackView::Orientation::vertical, 13, StackView::Alignment::leading);
    left->addArrangedSubview(fields);
    grid->addArrangedSubview(left, StackItem::fillWidth());
    // Bound to the whole GridSize and not to two numbers, so a write through this binding sets
    // columns and rows in a single edit(). The owner is then not handed a mixture of one new and
    // one old dimension.
    interface_.preview = GridSizePreview::create(workingBinding_.projected<GridSize>(
        [](const DashboardSettings& s) { return s.gridSize; }, [](DashboardSettings& s, const GridSize& v) { s.gridSize = v; }));
    StackItem previewItem;
    // The preview's box is fixed in both directions, so the row keeps its shape whatever grid is
    // drawn in it.
    previewItem.width = 218;
    previewItem.height = 112;
    grid->addArrangedSubview(interface_.preview, previewItem);
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, grid), fullWidth);

    auto titles = StackView::create(StackView::Orientation::vertical, 10, StackView::Alignment::center);
    // The document stores the opposite of what the switch says, so both directions negate: a
    // stored hidesApplicationTitles of true shows the switch off, and turning it on stores false.
    // Changing one of the two lambdas alone would make the switch jump back.
    interface_.titles = DashboardSystemToggleRow::create(
        L10n::tr("Show titles for regular tiles and folders"),
        workingBinding_.projected<bool>([](const DashboardSettings& s) { return !s.hidesApplicationTitles; },
                                        [](DashboardSettings& s, const bool& on) { s.hidesApplicationTitles = !on; }),
        {.demoTarget = "settings.titles"});
    titles->addArrangedSubview(interface_.titles, fullWidth);
    titles->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth);
    // This setting is stored the way it is shown, so nothing is negated here.
    interface_.compactTitles = DashboardSystemToggleRow::create(
        L10n::tr("Show application titles in large blocks"),
        workingBinding_.projected<bool>([](const DashboardSettings& s) { return s.showsCompactGridApplicationTitles; },
                                        [](DashboardSettings& s, const bool& on) { s.showsCompactGridApplicationTitles = on; }));
    titles->addArrangedSubview(interface_.compactTitles, fullWidth);
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, titles), fullWidth);

    column.addArrangedSubview(backgroundSettingsSection(), fullWidth);
    // showSelectedTab() inserts the view before it calls refresh(). Without this call the glass
    // rows would be visible for the start of the transition even when the wallpaper is chosen.
    refreshInterface();
    return scrolling;
}

// Shows the glass rows only for the glass style, as read from the draft. It runs on each
// refresh(), so a change of style takes effect at once, whether it came from the picker here or
// from the owner through update().
void DashboardSettingsOverlay::refreshInterface() {
    // The tab may not have been built yet. The sliders are created right after the divider with no
    // refresh in between, so testing this one handle covers all three.
    if (!interface_.glassDivider) return;
    // The glass values stay in the copy while the desktop picture is chosen.
    const bool glass = draft_.working.backgroundStyle == DashboardBackgroundStyle::glass;
    // Hiding changes the height of the section; refresh() marks the whole tree for layout
    // afterwards so that the stacks around it close the gap.
    interface_.glassDivider->setHidden(!glass);
    interface_.cloudiness->setHidden(!glass);
    interface_.darkness->setHidden(!glass);
}

}  // namespace vintrel
