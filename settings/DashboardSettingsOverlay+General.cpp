// The General tab: how the launcher opens and fills itself, and the actions on the layout as
// a whole (restore, compact, back up, restore from a backup) with their result lines.
#include "document/DashboardBackupCodec.h"
#include "platform/ui/FilePanel.h"
#include "settings/DashboardAnalyticsSettings.h"
#include "settings/DashboardOpeningSettings.h"
#include "settings/DashboardSettingsOverlay.h"
#include "shell/DashboardBuildValues.h"
#include "store/LocalizedErrorDescription.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/DashboardSystemControls.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using ui::StackItem;
using ui::StackView;

namespace {

// The height is a minimum and not a fixed value, so rows with little in them share one height of
// 28 while a row whose detail text wraps can still grow.
StackItem rowItem() {
    StackItem item = StackItem::fillWidth();
    item.minHeight = 28;
    return item;
}

// A result line: a check mark and the text, hidden while there is none.
std::shared_ptr<StackView> resultLine(std::shared_ptr<ui::Label>& label, const ui::DynamicColor& color) {
    // The label goes back to the caller through the reference, because its text changes later
    // while the symbol stays the same. The line is not hidden here: refreshGeneral() sets both
    // text and visibility from the stored message.
    auto line = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    auto check = DashboardSymbol::create("checkmark.circle", DashboardDesignSystem::Icon::Role::systemButton, 11.0);
    check->setForeground(color);
    line->addArrangedSubview(check);
    label = makeKitLabel({}, Typography::sectionSmallText(), color, true);
    line->addArrangedSubview(label, StackItem::fillWidth());
    return line;
}

// A dialog button labelled by a symbol and its title, 6 points apart.
std::shared_ptr<ui::Button> symbolButton(const std::string& symbol, const std::string& title, std::function<void()> action) {
    // The title is passed twice: once to the button itself and once as the text of the label view
    // set below, which holds the symbol and the title side by side.
    auto button = makeDashboardSystemActionButton(title, false, ui::ButtonRole::none, std::move(action));
    auto label = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    auto image = DashboardSymbol::create(symbol, DashboardDesignSystem::Icon::Role::systemButton);
    image->setForeground(Palette::primaryText());
    label->addArrangedSubview(image);
    label->addArrangedSubview(makeKitLabel(title, Typography::buttonTitle(), Palette::primaryText()));
    button->setLabelView(label);
    return button;
}

// The system green of the two appearances.
ui::DynamicColor systemGreen() {
    return {graphics::Color{0.204, 0.780, 0.349, 1}, graphics::Color{0.188, 0.820, 0.345, 1}};
}

// An exception_ptr cannot be inspected directly, so the error is thrown again and sorted by type.
// The pointer must not be null, since rethrowing a null one is undefined. Callers pass either the
// exception being handled or one they have just made. Whatever is not a FilePanelError counts as a
// real failure.
bool isUserCancellation(std::exception_ptr error) {
    try {
        std::rethrow_exception(error);
    } catch (const ui::FilePanelError& panelError) {
        return panelError.isUserCancelled();
    } catch (...) {
        return false;
    }
}

}  // namespace

// Builds the tab anew each time it is shown and keeps the controls that change later in general_.
// Result texts, enabled states and hidden lines are left unset here; the refresh() at the end of
// showSelectedTab() fills them in through refreshGeneral().
std::shared_ptr<ui::View> DashboardSettingsOverlay::makeGeneralTab() {
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    // Turns a member function into a button action. The overlay owns the buttons through its view
    // tree, so a strong capture would keep it alive in a cycle; with the weak one, a late click
    // does nothing.
    auto act = [weak](void (DashboardSettingsOverlay::*action)()) {
        return [weak, action] {
            if (auto self = weak.lock()) (self.get()->*action)();
        };
    };
    // Drops the handles of the previous build. The analytics row is created only under a
    // condition, so without this its handle could keep pointing at a row from a discarded tree.
    general_ = {};
    auto scrolling = DashboardScrollingStack::create(12, {16, 0, 16, 0});
    scrolling->scrollView()->setHasVerticalScroller(true);
    general_.scroll = scrolling->scrollView();
    auto& column = *scrolling->stack();
    const StackItem fullWidth = StackItem::fillWidth();

    // 1. Opening.
    DashboardOpeningSettings::Inputs opening;
    // Each projected binding reads one field of the working copy, and its writes go through
    // workingBinding_, whose setter is edit(). A control therefore needs no code of its own to
    // have its change handed to the owner.
    opening.shortcut = workingBinding_.projected<std::optional<DashboardShortcut>>(
        [](const DashboardSettings& s) { return s.shortcut; },
        [](DashboardSettings& s, const std::optional<DashboardShortcut>& v) { s.shortcut = v; });
    opening.opensWithTrackpadGesture = workingBinding_.projected<bool>(
        [](const DashboardSettings& s) { return s.opensWithTrackpadGesture; },
        [](DashboardSettings& s, const bool& v) { s.opensWithTrackpadGesture = v; });
    // These two are values as of this build. Later ones reach the section through the update()
    // call in refreshGeneral().
    opening.shortcutRegistrationFailed = inputs_.shortcutRegistrationFailed;
    opening.historyRestorationRevision = inputs_.historyRestorationRevision;
    opening.onLaunchAtLoginChange = inputs_.onLaunchAtLoginChange;
    opening.loginItem = environment_.loginItem;
    opening.hotKey = environment_.hotKey;
    general_.opening = DashboardOpeningSettings::create(std::move(opening));
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, general_.opening), fullWidth);

    // 2. Automatic adding.
    DashboardSystemToggleRow::Options adding;
    adding.detail = L10n::tr("They will appear in blocks listing all applications regardless.");
    adding.toggleAccessibilityIdentifier = "dashboard-auto-add-applications";
    general_.automaticAdding = DashboardSystemToggleRow::create(
        L10n::tr("Automatically add new applications to the main grid"),
        workingBinding_.projected<bool>([](const DashboardSettings& s) { return s.automaticallyAddsNewApplications; },
                                        [](DashboardSettings& s, const bool& v) { s.automaticallyAddsNewApplications = v; }),
        adding);
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, general_.automaticAdding), rowItem());

    // 3. Layout.
    auto layout = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    // Appends to the layout stack at once, so the order of the calls below is the order of the
    // rows on screen.
    auto actionRow = [&](const std::string& title, std::shared_ptr<ui::Button> button) {
        auto row = StackView::create(StackView::Orientation::horizontal, 14, StackView::Alignment::center);
        row->addArrangedSubview(makeKitLabel(title, Typography::sectionText(), Palette::primaryText()));
        row->addSpacer(8);
        row->addArrangedSubview(button);
        layout->addArrangedSubview(row, rowItem());
    };
    general_.reset = makeDashboardSystemActionButton(L10n::tr("Reset"), false, ui::ButtonRole::none,
                                                     act(&DashboardSettingsOverlay::resetDashboard));
    actionRow(L10n::tr("Restore default layout"), general_.reset);
    // Readers say which reset this is: the row it acts on.
    general_.reset->setAccessibilityHelp(L10n::tr("Restore default layout"));
    layout->addArrangedSubview(DashboardSystemItemDivider::create(), fullWidth);
    general_.compact = makeDashboardSystemActionButton(L10n::tr("Compact Now"), false, ui::ButtonRole::none,
                                                       act(&DashboardSettingsOverlay::reorganizeDashboard));
    general_.compact->setAccessibilityIdentifier("dashboard-reorganize");
    actionRow(L10n::tr("Compact Layout"), general_.compact);
    // This call also fills reorganizationLabel, which refreshGeneral() uses without a check of its
    // own.
    general_.reorganizationLine = resultLine(general_.reorganizationLabel, Palette::secondaryText());
    layout->addArrangedSubview(general_.reorganizationLine, fullWidth);
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, layout), fullWidth);

    // 4. Backup.
    auto backup = StackView::create(StackView::Orientation::vertical, 8, StackView::Alignment::fill);
    auto backupRow = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    backupRow->addArrangedSubview(makeKitLabel(L10n::tr("Backup"), Typography::sectionText(), Palette::primaryText()));
    backupRow->addSpacer(8);
    general_.exportButton = symbolButton("square.and.arrow.up", L10n::tr("Export"), act(&DashboardSettingsOverlay::exportDashboard));
    general_.exportButton->setAccessibilityIdentifier("dashboard-export");
    general_.importButton = symbolButton("square.and.arrow.down", L10n::tr("Import"), act(&DashboardSettingsOverlay::importDashboard));
    general_.importButton->setAccessibilityIdentifier("dashboard-import");
    backupRow->addArrangedSubview(general_.exportButton);
    backupRow->addArrangedSubview(general_.importButton);
    backup->addArrangedSubview(backupRow, rowItem());
    general_.transferLine = resultLine(general_.transferLabel, systemGreen().multipliedAlpha(0.9));
    backup->addArrangedSubview(general_.transferLine, fullWidth);
    column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, backup), fullWidth);

    // 5. Usage analytics, only for a build that names where usage events would go.
    if (auto recipient = DashboardBuildValues::analyticsRecipient(environment_.info)) {
        // Without a recipient the handle stays null, so code that uses general_.analytics has to
        // test it first.
        general_.analytics = DashboardAnalyticsSettings::create(environment_.analyticsConsent, *recipient);
        column.addArrangedSubview(DashboardSystemSection::create(std::nullopt, general_.analytics), rowItem());
    }
    return scrolling;
}

// Copies the stored state into the controls. refresh() calls this whichever tab is selected, so it
// must cope with a tab that has not been built; after a switch to another tab it goes on updating
// the last controls built, which does no harm.
void DashboardSettingsOverlay::refreshGeneral() {
    // The reset button stands for the whole tab: makeGeneralTab() creates all the controls used
    // below in one go, with no refresh in between, so if this one is set the others are too.
    if (!general_.reset) return;
    // An invalid grid in the copy blocks compacting and exporting. Reset and Import stay enabled,
    // as both replace the layout and do not depend on the size typed here.
    const bool valid = !draft_.validationMessage(inputs_.minimumGridSize);
    general_.compact->setEnabled(valid);
    general_.exportButton->setEnabled(valid);
    // The label gets an empty text when there is no message, and the line is hidden as well, since
    // its check mark would otherwise stand alone.
    general_.reorganizationLabel->setStringValue(reorganizationMessage_.value_or(std::string()));
    general_.reorganizationLine->setHidden(!reorganizationMessage_);
    general_.transferLabel->setStringValue(transferMessage_.value_or(std::string()));
    general_.transferLabel->setToolTip(transferMessage_.value_or(std::string()));
    general_.transferLine->setHidden(!transferMessage_);
    general_.opening->update(inputs_.shortcutRegistrationFailed, inputs_.historyRestorationRevision);
}

// The owner does the reset first. If it throws, the working copy is left as it was and the error
// goes to the footer, so the controls do not show a grid that was not applied.
void DashboardSettingsOverlay::resetDashboard() {
    transferError_.reset();
    try {
        if (inputs_.onReset) inputs_.onReset();
    } catch (...) {
        reportTransferError(std::current_exception());
        refresh();
        return;
    }
    // The standard layout's grid; the rest of the copy follows when its settings come back.
    draft_.working.gridSize = GridSize{7, 5};
    // The draft was changed directly and not through edit(), so onChange is not called for a size
    // the owner has just set itself. The observable must still be set, or the bound number fields
    // and the preview would keep the old size.
    working_->set(draft_.working);
    // The count of moved items described the layout that has just been replaced.
    reorganizationMessage_.reset();
    refresh();
}

// The owner compacts and returns how many items it moved. Success goes to the line under the
// button and failure to the footer; each outcome clears the other, so the two do not show
// together.
void DashboardSettingsOverlay::reorganizeDashboard() {
    transferError_.reset();
    try {
        const std::int64_t moved = inputs_.onReorganize ? inputs_.onReorganize() : 0;
        // A count of 0, which is also the result without a handler, reads as already compacted; a
        // count of 3 gives "Moved items: 3" in English.
        reorganizationMessage_ = moved == 0 ? L10n::tr("The grid is already compacted.") : L10n::tr("Moved items: %@", {moved});
    } catch (...) {
        reorganizationMessage_.reset();
        reportTransferError(std::current_exception());
    }
    refresh();
}

// The backup is produced before the panel opens, so the file holds the layout as it was at the
// click, and a failure to produce it is reported without a panel being shown.
void DashboardSettingsOverlay::exportDashboard() {
    transferError_.reset();
    transferMessage_.reset();
    try {
        exportFile_ = inputs_.onExport ? inputs_.onExport() : foundation::Data();
    } catch (...) {
        reportTransferError(std::current_exception());
        refresh();
        return;
    }
    isExporting_ = true;
    refresh();
    ui::FilePanel::SaveOptions options;
    options.proposedName = backupName;
    options.types = {ui::FileContentType::json};
    options.bytes = exportFile_->toString();
    options.title = L10n::tr("Export");
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    // The result arrives in a callback, possibly after the overlay has been closed, so only a weak
    // reference is captured.
    ui::FilePanel::save(window(), std::move(options), [weak](const ui::FilePanelResult& result) {
        // A panel that ends after the overlay has gone has nobody to tell.
        auto self = weak.lock();
        if (!self) return;
        self->isExporting_ = false;
        // The result holds either the URL of the written file or a FilePanelError. Of the URL only
        // the last component is shown, so a file saved deep in some folder appears by its name
        // alone.
        if (const auto* url = std::get_if<foundation::FileUrl>(&result)) {
            self->transferMessage_ = L10n::tr("Backup saved: %@", {url->lastPathComponent()});
        } else {
            // Cancelling arrives here too. Wrapping the error lets reportTransferError() sort it
            // out in the same way as exceptions thrown elsewhere.
            self->reportTransferError(std::make_exception_ptr(std::get<ui::FilePanelError>(result)));
        }
        self->refresh();
    });
}

// Clears the earlier results before the panel opens, so cancelling leaves neither an old error nor
// an old success line behind.
void DashboardSettingsOverlay::importDashboard() {
    transferError_.reset();
    transferMessage_.reset();
    isImporting_ = true;
    refresh();
    ui::FilePanel::OpenOptions options;
    options.types = {ui::FileContentType::json, ui::FileContentType::plainText};
    options.title = L10n::tr("Import");
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    ui::FilePanel::open(window(), std::move(options), [weak](const ui::FilePanelResult& result) {
        auto self = weak.lock();
        if (!self) return;
        self->isImporting_ = false;
        if (const auto* error = std::get_if<ui::FilePanelError>(&result)) {
            self->reportTransferError(std::make_exception_ptr(*error));
            self->refresh();
            return;
        }
        const auto& url = std::get<foundation::FileUrl>(result);
        // Access has to be ended exactly once, and only if it was granted. The flag is kept
        // because both the failing and the normal path below must do so.
        const bool accessing = ui::FilePanel::startAccessingSecurityScopedResource(url);
        try {
            // Reading comes first and throws on failure, so onImport receives a fully decoded
            // document or is not called at all. What onImport itself throws is reported in the
            // same way.
            const DashboardDocument document = DashboardBackupCodec::read(url);
            if (self->inputs_.onImport) self->inputs_.onImport(document);
        } catch (...) {
            if (accessing) ui::FilePanel::stopAccessingSecurityScopedResource(url);
            self->reportTransferError(std::current_exception());
            self->refresh();
            return;
        }
        if (accessing) ui::FilePanel::stopAccessingSecurityScopedResource(url);
        self->refresh();
    });
}

// Records a failure for the footer, where statusMessage() picks it up, and removes the success
// line so the two cannot contradict each other. A cancelled panel is no failure and changes
// nothing. The caller must call refresh() afterwards; this method does not.
void DashboardSettingsOverlay::reportTransferError(std::exception_ptr error) {
    if (isUserCancellation(error)) return;
    transferError_ = localizedErrorDescription(error);
    transferMessage_.reset();
}

}  // namespace vintrel
