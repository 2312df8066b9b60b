/*
 * Builds the settings sheet of one block and keeps it in step with an editable state held in an
 * observable. Controls write to that state through projected bindings; its observer calls
 * refresh(), which validates, hides rows that do not apply, updates the menu titles and enables or
 * disables Apply. build() makes the whole view tree, at creation and again on a language change,
 * while the state lives on. Nothing is saved here: Apply hands the state's update to a callback,
 * and Cancel and Delete just call theirs.
 */
#include "blocks/BlockSettingsOverlay.h"

#include <algorithm>
#include <limits>

#include "document/BlockKinds.h"
#include "platform/ui/Separator.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/DashboardSystemPickers.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using State = BlockSettingsState;
using ui::Binding;
using ui::StackItem;
using ui::StackView;

namespace {

// The state counts cells in 64 bits and the number fields in int. A value outside int's range
// becomes the nearest limit instead of wrapping round.
int toInt(std::int64_t value) {
    return int(std::clamp<std::int64_t>(value, std::numeric_limits<int>::min(), std::numeric_limits<int>::max()));
}

// The label of the choice whose value is `value`; the fallback when none is.
template <class Value>
std::string labelOf(const std::vector<DashboardSystemChoice<Value>>& choices, const Value& value, std::string fallback) {
    for (const auto& choice : choices)
        if (choice.value == value) return choice.title;
    return fallback;
}

StackItem fullWidth() { return StackItem::fillWidth(); }

}  // namespace

// The order matters: the state and inputs must be in place before build(), which reads both, and
// the observers are attached before the first controls exist.
std::shared_ptr<BlockSettingsOverlay> BlockSettingsOverlay::create(BlockSettingsOverlayInputs inputs) {
    auto sheet = make<BlockSettingsOverlay>(graphics::Rect{});
    // Reads the record out of `inputs`, so it has to run before `inputs` is moved from below.
    sheet->state_ = std::make_shared<foundation::Observable<State>>(State::make(inputs.block.record, inputs.currentSpan));
    sheet->stateBinding_ = Binding<State>::to(sheet->state_);
    sheet->inputs_ = std::move(inputs);
    // The sheet owns its observations, so a strong pointer inside their callbacks would keep it
    // alive for ever. Each callback locks the weak one and does nothing once the sheet is gone.
    std::weak_ptr<BlockSettingsOverlay> weak = sheet;
    sheet->stateObservation_ = sheet->stateBinding_.observe([weak] {
        if (auto self = weak.lock()) self->refresh();
    });
    sheet->dragObservation_ = sheet->windowDrag_.observe([weak] {
        if (auto self = weak.lock()) self->setOffset(self->windowDrag_.get().offset);
    });
    // Texts are built in the language of the moment; a change rebuilds them over the same state.
    sheet->language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) self->build();
    });
    sheet->build();
    return sheet;
}

// The message is kept with the inputs and takes part in validation, so the refresh can show it and
// also change whether Apply is enabled.
void BlockSettingsOverlay::setErrorMessage(std::optional<std::string> message) {
    inputs_.errorMessage = std::move(message);
    refresh();
}

void BlockSettingsOverlay::setOfferedHeight(double height) {
    // The host offers its height on every pass; building the sheet again would take the key
    // focus from its field and the offset from its scrolling area, so only the area's height
    // follows.
    if (offeredHeight_ == height) return;
    offeredHeight_ = height;
    // Without a column and a scrolling area there is nothing to adjust; a full build reads the
    // height just stored.
    if (!column_ || !scrollArea_) return build();
    StackItem scrollItem = fullWidth();
    scrollItem.height = scrollAreaHeight();
    // Replaces only the layout item of the existing scrolling area, so its views stay the same
    // objects.
    column_->setItem(scrollArea_, scrollItem);
    column_->setNeedsLayout(true);
    setNeedsLayout(true);
    // The sheet's total height may change with the area's, so the superview has to lay out again
    // as well.
    if (auto host = superview()) host->setNeedsLayout(true);
}

// Takes 180 points off the offered height for the rest of the sheet and keeps the result between
// 200 and 480. An offer of 600 gives 420, 300 gives 200 and 700 gives 480. With no offer yet the
// superview's height is used, and without a superview 700.
double BlockSettingsOverlay::scrollAreaHeight() const {
    double offered = 700;
    if (offeredHeight_) offered = *offeredHeight_;
    else if (auto host = superview()) offered = host->bounds().size.height;
    return std::min(std::max(offered - 180, 200.0), 480.0);
}

// Validates the state as it is now against the page grid, the host's message and the host's resize
// check. An empty result means there is nothing to complain about.
std::optional<std::string> BlockSettingsOverlay::validationMessage() const {
    return state().validationMessage(inputs_.gridSize, inputs_.errorMessage, inputs_.validateResize);
}

void BlockSettingsOverlay::build() {
    // Both section builders append their step to this function. Without the reset, every rebuild
    // would lengthen the chain with steps for pickers that have been replaced.
    refreshMenus_ = nullptr;
    std::weak_ptr<BlockSettingsOverlay> weak = sharedAs<BlockSettingsOverlay>();
    auto column = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill);

    title_ = makeKitLabel(L10n::tr("Block Settings"), Typography::windowTitle(), Palette::primaryText());
    setAccessibilityLabel(title_->stringValue());
    auto titleRow = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill, {20, 20, 12, 20});
    titleRow->addArrangedSubview(title_, fullWidth());
    // Dragging the title changes windowDrag_, whose observer, set up in create(), moves the sheet
    // by the new offset.
    dashboardSystemDragHandle(title_, windowDrag_);
    column->addArrangedSubview(titleRow, fullWidth());
    auto divider = ui::Separator::create();
    divider->setAlphaValue(0.35);
    StackItem hairline = fullWidth();
    hairline.height = 1;
    column->addArrangedSubview(divider, hairline);

    auto scroll = DashboardScrollingStack::create(14, {14, 20, 14, 20});
    // A projected binding reads and writes one field of the shared state. Typing here therefore
    // triggers the same observer as any other edit, and the title needs no copy in the sheet.
    auto title = stateBinding_.projected<std::string>([](const State& s) { return s.title; },
                                                      [](State& s, const std::string& v) { s.title = v; });
    scroll->stack()->addArrangedSubview(
        DashboardSystemSection::create(std::nullopt, DashboardSystemTextField::create(L10n::tr("Block Name"), title, L10n::tr("Name"))),
        fullWidth());
    scroll->stack()->addArrangedSubview(DashboardSystemSection::create(std::nullopt, buildContentSection()), fullWidth());
    scroll->stack()->addArrangedSubview(DashboardSystemSection::create(std::nullopt, buildLayoutSection()), fullWidth());
    scrollArea_ = scroll;
    StackItem scrollItem = fullWidth();
    // Only the middle part has a height set from the offer; title, message and footer stay outside
    // it and do not scroll.
    scrollItem.height = scrollAreaHeight();
    column->addArrangedSubview(scrollArea_, scrollItem);

    auto messageRow = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::leading, {10, 20, 10, 20});
    auto warning = DashboardSymbol::create("exclamationmark.triangle.fill", DashboardDesignSystem::Icon::Role::systemButton, 11.0);
    warning->setForeground(Palette::red());
    messageRow->addArrangedSubview(warning);
    // Starts empty; refresh() fills in the text and hides the whole row, symbol included, when
    // there is no message.
    message_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::red(), true);
    messageRow->addArrangedSubview(message_, fullWidth());
    messageRow_ = messageRow;
    column->addArrangedSubview(messageRow_, fullWidth());

    auto footerRow = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    // The host may leave a callback unset, so it is tested before the call; calling an empty
    // std::function would throw.
    delete_ = makeDashboardSystemActionButton(L10n::tr("Delete Block"), false, ui::ButtonRole::destructive, [weak] {
        if (auto self = weak.lock(); self && self->inputs_.onDelete) self->inputs_.onDelete();
    });
    cancel_ = makeDashboardSystemActionButton(L10n::tr("Cancel"), false, ui::ButtonRole::cancel, [weak] {
        if (auto self = weak.lock(); self && self->inputs_.onCancel) self->inputs_.onCancel();
    });
    // The escape character, so the Escape key cancels.
    cancel_->setKeyEquivalent("\x1b");
    apply_ = makeDashboardSystemActionButton(L10n::tr("Apply"), true, ui::ButtonRole::none, [weak] {
        auto self = weak.lock();
        // Checks the button's state again when the action runs, so an update goes out only if the
        // last refresh found the state valid and changed.
        if (!self || !self->apply_->isEnabled() || !self->inputs_.onApply) return;
        self->inputs_.onApply(self->state().update());
    });
    apply_->setKeyEquivalent("\r");
    footerRow->addArrangedSubview(delete_);
    footerRow->addSpacer();
    footerRow->addArrangedSubview(cancel_);
    footerRow->addArrangedSubview(apply_);
    column->addArrangedSubview(DashboardSystemFooter::create(footerRow), fullWidth());

    // Kept so that setOfferedHeight can later change the scrolling area's height without a
    // rebuild.
    column_ = column;
    adoptContent(column, sheetWidth);
    // Comes last because refresh() touches the rows, the message and the Apply button, which must
    // all exist. It also sets the first visibility and menu titles.
    refresh();
}

// Offers the block's content kind and, below it, the rows that matter only when the block shows
// all applications. Both choices stay in the state, so switching the kind back and forth does not
// lose the sort order.
std::shared_ptr<ui::View> BlockSettingsOverlay::buildContentSection() {
    auto section = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    const std::vector<DashboardSystemChoice<BlockContentKind>> kinds{
        {L10n::tr("Manually Added Applications"), BlockContentKind::manual},
        {L10n::tr("All Applications"), BlockContentKind::allApplications}};
    auto kind = stateBinding_.projected<BlockContentKind>([](const State& s) { return s.contentKind; },
                                                          [](State& s, const BlockContentKind& v) { s.contentKind = v; });
    auto kindPicker = DashboardSystemMenuPicker<BlockContentKind>::create(L10n::tr("Block Type"), {}, true, kind, kinds);
    section->addArrangedSubview(kindPicker, fullWidth());

    // The rows for automatic content share one stack, so refresh() can show or hide them, dividers
    // included, with a single call.
    auto automatic = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    const std::vector<DashboardSystemChoice<ApplicationBlockSortOrder>> orders{
        {L10n::tr("Alphabetical"), ApplicationBlockSortOrder::alphabetical},
        {L10n::tr("Recently Used"), ApplicationBlockSortOrder::recentlyUsed},
        {L10n::tr("Recently Installed"), ApplicationBlockSortOrder::recentlyInstalled}};
    auto order = stateBinding_.projected<ApplicationBlockSortOrder>(
        [](const State& s) { return s.allApplicationsSettings.sortOrder; },
        [](State& s, const ApplicationBlockSortOrder& v) { s.allApplicationsSettings.sortOrder = v; });
    auto orderPicker = DashboardSystemMenuPicker<ApplicationBlockSortOrder>::create(L10n::tr("Sort Order"), {}, true, order, orders);
    auto hides = stateBinding_.projected<bool>(
        [](const State& s) { return s.allApplicationsSettings.hidesManuallyPlacedApplications; },
        [](State& s, const bool& v) { s.allApplicationsSettings.hidesManuallyPlacedApplications = v; });
    automatic->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    automatic->addArrangedSubview(orderPicker, fullWidth());
    automatic->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    automatic->addArrangedSubview(DashboardSystemToggleRow::create(L10n::tr("Hide manually placed applications"), hides), fullWidth());
    // A stack of its own ties the divider to the button: when no application is hidden, both
    // disappear together.
    auto showHidden = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::leading);
    showHidden->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    std::weak_ptr<BlockSettingsOverlay> weak = sharedAs<BlockSettingsOverlay>();
    showHidden->addArrangedSubview(makeDashboardSystemActionButton(L10n::tr("Show hidden applications"), false, ui::ButtonRole::none, [weak] {
        auto self = weak.lock();
        if (!self) return;
        // Changes a copy and sets it as a whole, so observers run after the change is complete and
        // the binding sees a new value.
        State next = self->state();
        next.showHiddenApplications();
        self->stateBinding_.set(next);
    }));
    showHiddenRow_ = showHidden;
    automatic->addArrangedSubview(showHiddenRow_, fullWidth());
    allApplicationsRows_ = automatic;
    section->addArrangedSubview(allApplicationsRows_, fullWidth());

    // The refresh step is stored in the sheet, so it holds the pickers weakly and does not keep
    // them alive after a rebuild.
    std::weak_ptr<DashboardSystemMenuPicker<BlockContentKind>> weakKind = kindPicker;
    std::weak_ptr<DashboardSystemMenuPicker<ApplicationBlockSortOrder>> weakOrder = orderPicker;
    auto previous = refreshMenus_;
    // Wraps the step stored so far instead of replacing it, so one call to refreshMenus_ runs the
    // steps of both sections, earlier ones first. The choice lists are captured by value because
    // this function's locals end before the step runs.
    refreshMenus_ = [weak, weakKind, weakOrder, kinds, orders, previous] {
        if (previous) previous();
        auto self = weak.lock();
        if (!self) return;
        if (auto p = weakKind.lock()) p->setSelectedTitle(labelOf(kinds, self->state().contentKind, {}));
        if (auto p = weakOrder.lock()) p->setSelectedTitle(labelOf(orders, self->state().allApplicationsSettings.sortOrder, {}));
    };
    return section;
}

// Builds the size fields, the rows for the look on the page and the picker for the expanded look.
// The size decides whether the page rows are visible, and the title switch whether the count row
// can be used; refresh() applies both rules.
std::shared_ptr<ui::View> BlockSettingsOverlay::buildLayoutSection() {
    auto section = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    auto sizeRow = StackView::create(StackView::Orientation::horizontal, 12, StackView::Alignment::center);
    sizeRow->addArrangedSubview(makeKitLabel(L10n::tr("Size in global grid"), Typography::sectionText(), Palette::primaryText()));
    sizeRow->addSpacer(12);
    auto fields = StackView::create(StackView::Orientation::horizontal, 14, StackView::Alignment::center);
    // Reads through toInt but writes through the state's own setter, not straight into the field,
    // so the state can react to a new size. The row binding works alike.
    auto columns = stateBinding_.projected<int>([](const State& s) { return toInt(s.columns); },
                                                [](State& s, const int& v) { s.setColumns(v); });
    auto rows = stateBinding_.projected<int>([](const State& s) { return toInt(s.rows); },
                                             [](State& s, const int& v) { s.setRows(v); });
    // The limits are one cell and the page grid's own width, so the permitted range follows the
    // grid the sheet was opened with.
    fields->addArrangedSubview(DashboardSystemNumberField::create(L10n::tr("Width"), columns, 1, toInt(inputs_.gridSize.columns), {48, std::nullopt}));
    auto times = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::center, {20, 0, 0, 0});
    times->addArrangedSubview(makeKitLabel("\u00D7", Typography::sectionText(), Palette::secondaryText()));
    fields->addArrangedSubview(times);
    fields->addArrangedSubview(DashboardSystemNumberField::create(L10n::tr("Height"), rows, 1, toInt(inputs_.gridSize.rows), {48, std::nullopt}));
    sizeRow->addArrangedSubview(fields);
    section->addArrangedSubview(sizeRow, fullWidth());

    auto page = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    // The menu lists two kinds, but a record can hold another, such as the small grid the registry
    // also draws. The refresh step below then shows the raw kind as the title.
    const std::vector<DashboardSystemChoice<std::string>> compactKinds{
        {L10n::tr("Tile Grid"), std::string(BlockKinds::compactGrid)}, {L10n::tr("List"), std::string(BlockKinds::compactList)}};
    auto compactKind = stateBinding_.projected<std::string>([](const State& s) { return s.compactKind; },
                                                            [](State& s, const std::string& v) { s.compactKind = v; });
    auto compactPicker = DashboardSystemMenuPicker<std::string>::create(L10n::tr("Appearance on page"), {}, true, compactKind, compactKinds);
    auto showsTitle = stateBinding_.projected<bool>([](const State& s) { return s.compactSettings.showsTitle; },
                                                    [](State& s, const bool& v) { s.compactSettings.showsTitle = v; });
    auto showsCount = stateBinding_.projected<bool>([](const State& s) { return s.compactSettings.showsApplicationCount; },
                                                    [](State& s, const bool& v) { s.compactSettings.showsApplicationCount = v; });
    const std::vector<DashboardSystemChoice<CompactBlockVerticalLayout>> layouts{
        {L10n::tr("Center"), CompactBlockVerticalLayout::centered}, {L10n::tr("Reserve slots"), CompactBlockVerticalLayout::reservedSpace}};
    auto layout = stateBinding_.projected<CompactBlockVerticalLayout>(
        [](const State& s) { return s.compactSettings.verticalLayout; },
        [](State& s, const CompactBlockVerticalLayout& v) { s.compactSettings.verticalLayout = v; });
    auto layoutPicker = DashboardSystemMenuPicker<CompactBlockVerticalLayout>::create(L10n::tr("Vertical layout"), {}, true, layout, layouts);
    auto countRow = DashboardSystemToggleRow::create(L10n::tr("Show Application Count"), showsCount);
    page->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    page->addArrangedSubview(compactPicker, fullWidth());
    page->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    page->addArrangedSubview(DashboardSystemToggleRow::create(L10n::tr("Show Title"), showsTitle), fullWidth());
    page->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    page->addArrangedSubview(countRow, fullWidth());
    page->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    page->addArrangedSubview(layoutPicker, fullWidth());
    // Kept as one group because refresh() hides it for a block of 1 × 1; 2 × 1 or 1 × 2 already
    // brings it back.
    pageAppearanceRows_ = page;
    section->addArrangedSubview(pageAppearanceRows_, fullWidth());

    const std::vector<DashboardSystemChoice<std::string>> expandedKinds{
        {L10n::tr("Tile Grid"), std::string(BlockKinds::expandedGrid)}, {L10n::tr("List"), std::string(BlockKinds::expandedList)}};
    auto expandedKind = stateBinding_.projected<std::string>([](const State& s) { return s.expandedKind; },
                                                             [](State& s, const std::string& v) { s.setExpandedKind(v); });
    auto expandedPicker =
        DashboardSystemMenuPicker<std::string>::create(L10n::tr("Expanded appearance"), {}, true, expandedKind, expandedKinds);
    section->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth());
    section->addArrangedSubview(expandedPicker, fullWidth());

    std::weak_ptr<BlockSettingsOverlay> weak = sharedAs<BlockSettingsOverlay>();
    std::weak_ptr<DashboardSystemMenuPicker<std::string>> weakCompact = compactPicker, weakExpanded = expandedPicker;
    std::weak_ptr<DashboardSystemMenuPicker<CompactBlockVerticalLayout>> weakLayout = layoutPicker;
    std::weak_ptr<ui::View> weakCount = countRow;
    auto previous = refreshMenus_;
    // Copies the choice lists and the weak pointers, since the step runs long after this function
    // has returned. As in the content section, the earlier step is called first.
    refreshMenus_ = [=] {
        if (previous) previous();
        auto self = weak.lock();
        if (!self) return;
        const State& s = self->state();
        if (auto p = weakCompact.lock()) p->setSelectedTitle(labelOf(compactKinds, s.compactKind, s.compactKind));
        // A kind the menu does not offer shows as itself.
        if (auto p = weakExpanded.lock()) p->setSelectedTitle(labelOf(expandedKinds, s.expandedKind, s.expandedKind));
        if (auto p = weakLayout.lock()) p->setSelectedTitle(labelOf(layouts, s.compactSettings.verticalLayout, {}));
        // Without a title the count row is disabled but stays visible, and the stored count
        // setting is left as it is.
        if (auto row = weakCount.lock()) row->setSubtreeEnabled(s.compactSettings.showsTitle);
    };
    return section;
}

// Brings every dependent part of the sheet in line with the state. It runs after each state
// change, a new host message and each build, and it changes only views, so calling it again does
// no harm.
void BlockSettingsOverlay::refresh() {
    // Apply is the last button build() makes, so a null one means that no sheet has been built yet
    // and the rows below are null too.
    if (!apply_) return;
    const State& s = state();
    const auto message = validationMessage();
    allApplicationsRows_->setHidden(s.contentKind != BlockContentKind::allApplications);
    showHiddenRow_->setHidden(s.allApplicationsSettings.hiddenApplicationIDs.empty());
    pageAppearanceRows_->setHidden(s.columns == 1 && s.rows == 1);
    messageRow_->setHidden(!message);
    message_->setStringValue(message.value_or(std::string()));
    // Two conditions must hold: no message, and a state that differs from what it started with. A
    // valid but untouched sheet keeps Apply disabled.
    apply_->setEnabled(!message && s.hasChanges());
    if (refreshMenus_) refreshMenus_();
    // A std::function captured by reference, because the lambda has to call itself to walk down
    // the tree.
    std::function<void(ui::View&)> relayout = [&](ui::View& view) {
        view.setNeedsLayout(true);
        for (const auto& child : view.subviews()) relayout(*child);
    };
    // Hiding a row changes the height of the stacks around it at several levels, so the whole tree
    // is marked, not just the sheet.
    relayout(*this);
    if (auto host = superview()) host->setNeedsLayout(true);
}

}  // namespace vintrel
