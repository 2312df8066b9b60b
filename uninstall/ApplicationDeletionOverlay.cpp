/*
 * Shows a sheet that looks for an application's files, lets the user choose among them and moves
 * the choice to the Trash. The views are built once with blank texts; afterwards actions and
 * finished jobs change the state fields and call refresh(), which brings the views in line with
 * them. The scan starts when the sheet first enters a window. Scanning and moving run through the
 * services, in the background if one is given, and hand their results back on the main queue. The
 * end is reported once, through onDeleted or onCancel.
 */
#include "uninstall/ApplicationDeletionOverlay.h"

#include <algorithm>
#include <cmath>

#include "platform/foundation/Format.h"
#include "platform/foundation/MainQueue.h"
#include "platform/foundation/Places.h"
#include "platform/layers/GradientLayer.h"
#include "platform/ui/ImageView.h"
#include "platform/ui/Separator.h"
#include "ui-kit/DashboardDesignSystem.h"
#include "ui-kit/DashboardDialogButtonStyle.h"
#include "ui-kit/DashboardSymbol.h"
#include "ui-kit/DashboardSystemContainers.h"
#include "ui-kit/FeatureDemo.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace Palette = DashboardDesignSystem::Palette;
namespace Typography = DashboardDesignSystem::Typography;
using foundation::FileUrl;
using ui::StackItem;
using ui::StackView;

namespace {

// The list fades out at both ends: its layer is masked by a vertical gradient that follows
// its size.
class FadingEdgesView : public ui::View {
public:
    static std::shared_ptr<FadingEdgesView> create(std::shared_ptr<ui::View> content) {
        auto view = make<FadingEdgesView>(graphics::Rect{});
        view->content_ = std::move(content);
        view->addSubview(view->content_);
        view->mask_ = layers::GradientLayer::create();
        view->mask_->setColors({graphics::Color::clear(), graphics::Color::black(), graphics::Color::black(), graphics::Color::clear()});
        // The mask's opacity decides what shows: the first and last 4 percent fade, and the middle
        // is fully visible. At a height of 300 that makes 12 at each end.
        view->mask_->setLocations(std::vector<double>{0, 0.04, 0.96, 1});
        // Unit points are bottom-up: start at the top.
        view->mask_->setStartPoint({0.5, 1});
        view->mask_->setEndPoint({0.5, 0});
        view->layer()->setMask(view->mask_);
        return view;
    }
    // The mask is a bare layer and not a subview, so it gets its new size here together with the
    // content.
    void layout() override {
        content_->setFrame(bounds());
        mask_->setFrame({{0, 0}, bounds().size});
    }

protected:
    explicit FadingEdgesView(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;

private:
    std::shared_ptr<ui::View> content_;
    std::shared_ptr<layers::GradientLayer> mask_;
};

std::shared_ptr<ui::ImageView> iconView(const graphics::Image& image, double side) {
    auto view = ui::ImageView::create(image, {0, 0, side, side});
    view->setImageScaling(ui::ImageView::Scaling::proportionallyUpOrDown);
    return view;
}

StackItem fixedHeight(double height) {
    StackItem item = StackItem::fillWidth();
    item.height = height;
    return item;
}

// Compares nothing itself: it returns the standardized path, and callers compare two of these so
// that different spellings of one place match.
std::string samePath(const FileUrl& url) { return url.standardized().path(); }

}  // namespace

// ---- Sizes

std::string ApplicationDeletionOverlay::byteCountText(std::optional<std::int64_t> byteCount) {
    // An unknown size shows as a dash, apart from a known size of zero. A negative count is
    // treated as zero.
    if (!byteCount) return "\u2014";
    const std::int64_t bytes = std::max<std::int64_t>(0, *byteCount);
    if (bytes == 0) return L10n::tr("Zero KB");
    if (bytes < 1000) return L10n::tr("%@ bytes", {bytes});
    struct Unit {
        const char* key;
        double size;
        int digits;
    };
    // Units are decimal, a thousand to the step, and larger ones keep more decimals: none for KB,
    // one for MB, two for GB and TB.
    static constexpr Unit units[] = {{"%@ KB", 1e3, 0}, {"%@ MB", 1e6, 1}, {"%@ GB", 1e9, 2}, {"%@ TB", 1e12, 2}};
    // Climbs to the largest unit that the count reaches, stopping at TB. 1,234,567 bytes pass 1e6
    // but not 1e9, so they are shown in MB.
    std::size_t unit = 0;
    while (unit + 1 < std::size(units) && double(bytes) >= units[unit + 1].size) ++unit;
    // Scaling by the factor before rounding keeps the wanted decimals: 1.234567 MB times 10 rounds
    // to 12, which gives 1.2.
    double factor = std::pow(10.0, units[unit].digits);
    double value = std::round(double(bytes) / units[unit].size * factor) / factor;
    // Rounding up to a thousand of one unit reads as one of the next.
    if (value >= 1000 && unit + 1 < std::size(units)) {
        // 999,600 bytes start as KB and round to 1000, so they move on to MB, where 0.9996 rounds
        // to 1. TB has no next unit and may pass a thousand.
        ++unit;
        factor = std::pow(10.0, units[unit].digits);
        value = std::round(double(bytes) / units[unit].size * factor) / factor;
    }
    return L10n::tr(units[unit].key, {foundation::Format::number(value, currentLanguageCode())});
}

// ---- Construction

std::shared_ptr<ApplicationDeletionOverlay> ApplicationDeletionOverlay::create(AppItem application, Callbacks callbacks,
                                                                               ApplicationDeletionServices services) {
    auto sheet = make<ApplicationDeletionOverlay>(graphics::Rect{});
    sheet->application_ = std::move(application);
    sheet->callbacks_ = std::move(callbacks);
    sheet->services_ = std::move(services);
    const std::string path = samePath(sheet->application_.url);
    // The closing slash limits the test to what lies inside the folder; a neighbour whose name
    // merely begins with the same letters does not match.
    const std::string systemFolder = foundation::places::systemPath("/System") + "/";
    const auto own = sheet->services_.ownBundleLocation ? sheet->services_.ownBundleLocation() : std::nullopt;
    // One of three grounds is enough: the path lies under the system folder, it is the running
    // program's own bundle, or the service says so. A service that is not supplied adds no
    // protection. The answer is settled once here and must be known before build(), whose
    // refresh() reads it.
    sheet->protected_ = path.starts_with(systemFolder) || (own && samePath(*own) == path) ||
                        (sheet->services_.isProtectedEntry && sheet->services_.isProtectedEntry(sheet->application_));
    sheet->build();
    return sheet;
}

// Pending scan and quit callbacks hold this flag too, so setting it reaches those that outlive the
// sheet.
ApplicationDeletionOverlay::~ApplicationDeletionOverlay() { *cancelled_ = true; }

// Builds the parts first and fills in their texts last. refreshTexts() and refresh() use the
// labels and buttons without null checks, so neither may run before the header, the files section
// and the footer exist.
void ApplicationDeletionOverlay::build() {
    auto column = StackView::create(StackView::Orientation::vertical, 12, StackView::Alignment::fill);
    header_ = buildHeader();
    column->addArrangedSubview(header_, StackItem::fillWidth());
    column->addArrangedSubview(ui::Separator::create(), fixedHeight(1));
    column->addArrangedSubview(buildFilesSection(), StackItem::fillWidth());
    column->addArrangedSubview(buildFooter(), StackItem::fillWidth());
    adoptContent(column, sheetWidth);

    // The sheet owns the drag observation and the language observer. Closures holding it strongly
    // would keep it alive for good, so they hold it weakly.
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();
    dashboardSystemDragHandle(header_, windowDrag_);
    dragObservation_ = windowDrag_.observe([weak] {
        if (auto self = weak.lock()) self->setOffset(self->windowDrag_.get().offset);
    });
    // Fixed labels can be given new texts in place, but the rows get theirs in makeRow(), so they
    // have to be made again.
    language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) {
            self->refreshTexts();
            self->reloadRows();
        }
    });
    refreshTexts();
    refresh();
}

std::shared_ptr<ui::View> ApplicationDeletionOverlay::buildHeader() {
    auto row = StackView::create(StackView::Orientation::horizontal, 14, StackView::Alignment::center, {20, 20, 0, 20});
    // Without an icon service the view gets an empty image and the header keeps its layout.
    const graphics::Image icon = services_.icon ? services_.icon(application_.url.path()) : graphics::Image();
    row->addArrangedSubview(iconView(icon, 54), StackItem::fixed(54, 54));
    auto texts = StackView::create(StackView::Orientation::vertical, 4, StackView::Alignment::leading);
    title_ = makeKitLabel({}, Typography::windowTitle(), Palette::primaryText());
    subtitle_ = makeKitLabel({}, Typography::sectionText(), Palette::secondaryText());
    texts->addArrangedSubview(title_);
    texts->addArrangedSubview(subtitle_);
    row->addArrangedSubview(texts);
    row->addSpacer();
    return row;
}

std::shared_ptr<ui::View> ApplicationDeletionOverlay::buildFilesSection() {
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();
    // Turns a member function into a button handler that holds the sheet weakly and does nothing
    // once the sheet is gone.
    auto action = [weak](void (ApplicationDeletionOverlay::*member)()) {
        return [weak, member](ui::Control&) {
            if (auto self = weak.lock()) ((*self).*member)();
        };
    };
    filesColumn_ = StackView::create(StackView::Orientation::vertical, 10, StackView::Alignment::fill);

    auto statusRow = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    status_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::primaryText());
    statusRow->addArrangedSubview(status_);
    statusRow->addSpacer();
    selectAllButton_ = ui::Button::create({}, action(&ApplicationDeletionOverlay::selectAll));
    deselectAllButton_ = ui::Button::create({}, action(&ApplicationDeletionOverlay::deselectAll));
    statusRow->addArrangedSubview(selectAllButton_);
    statusRow->addArrangedSubview(deselectAllButton_);
    filesColumn_->addArrangedSubview(statusRow, fixedHeight(32));
    filesColumn_->addArrangedSubview(DashboardSystemItemDivider::create(), fixedHeight(1));

    // The list area: the spinner while scanning, then the rows.
    auto listStack = StackView::create(StackView::Orientation::overlay, 0, StackView::Alignment::fill);
    // The spinner and the list lie on top of each other in the overlay stack. refresh() hides one
    // of them according to scanning_, so the area keeps its height when the scan ends.
    auto spinnerColumn = StackView::create(StackView::Orientation::vertical, 8, StackView::Alignment::center);
    spinnerColumn->addSpacer();
    spinner_ = ui::ProgressIndicator::create();
    spinnerColumn->addArrangedSubview(spinner_, StackItem::fixed(32, 32));
    spinnerColumn->addSpacer();
    spinnerArea_ = spinnerColumn;
    listStack->addArrangedSubview(spinnerArea_, StackItem::fillWidth());
    // Heights are told to the list in advance and must agree with what makeRow() builds: from the
    // second row on, a divider of 1 and a gap of 4 add 5 to rowHeight. Changing either there means
    // changing the number here.
    list_ = ui::LazyListView::create(
        {4, {16, 14, 16, 14}}, [](std::size_t index) { return index == 0 ? rowHeight : rowHeight + 5; },
        [weak](std::size_t index) -> std::shared_ptr<ui::View> {
            auto self = weak.lock();
            return self ? self->makeRow(index) : nullptr;
        });
    auto scroll = ui::ScrollView::create();
    scroll->setShowsScrollersAtRest(true);
    scroll->setDocumentView(list_);
    // The fade wraps the scroll view and not the list inside it, so it stays at the edges while
    // the rows move beneath.
    listArea_ = FadingEdgesView::create(scroll);
    listStack->addArrangedSubview(listArea_, StackItem::fillWidth());
    filesColumn_->addArrangedSubview(listStack, fixedHeight(listHeight));

    noticeDivider_ = DashboardSystemItemDivider::create();
    filesColumn_->addArrangedSubview(noticeDivider_, fixedHeight(1));

    // The notice area: the report, the lock, the running warning, or nothing.
    auto notices = StackView::create(StackView::Orientation::overlay, 0, StackView::Alignment::fill);
    report_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::red(), true);
    report_->setSelectable(true);
    // A report can be longer than its area, so it sits in a scrolling stack. It is selectable so
    // that the user can copy it.
    auto reportScroll = DashboardScrollingStack::create();
    reportScroll->stack()->addArrangedSubview(report_, StackItem::fillWidth());
    reportArea_ = reportScroll;
    notices->addArrangedSubview(reportArea_, StackItem::fillWidth());

    auto lockRow = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    auto lock = DashboardSymbol::create("lock.shield", DashboardDesignSystem::Icon::Role::systemButton, 11.0);
    lock->setForeground(Palette::orange());
    lockRow->addArrangedSubview(lock);
    protectedText_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::orange());
    lockRow->addArrangedSubview(protectedText_);
    lockRow->addSpacer();
    // The three notices share one place in the overlay stack. Each is kept in a member so that
    // refresh() can show the one notice() picks and hide the others.
    protectedNotice_ = lockRow;
    notices->addArrangedSubview(protectedNotice_, StackItem::fillWidth());

    auto runningRow = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    auto warning = DashboardSymbol::create("exclamationmark.triangle", DashboardDesignSystem::Icon::Role::systemButton, 11.0);
    warning->setForeground(Palette::orange());
    runningRow->addArrangedSubview(warning);
    runningText_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::orange());
    runningRow->addArrangedSubview(runningText_);
    runningRow->addSpacer();
    quitButton_ = ui::Button::create({}, action(&ApplicationDeletionOverlay::quitApplication));
    runningRow->addArrangedSubview(quitButton_);
    runningNotice_ = runningRow;
    notices->addArrangedSubview(runningNotice_, StackItem::fillWidth());
    // Kept because refresh() changes this item's height inside filesColumn_ when a report takes
    // the place of a one-line notice.
    noticeArea_ = notices;
    filesColumn_->addArrangedSubview(noticeArea_, fixedHeight(noticeHeight));

    auto section = DashboardSystemSection::create(std::string(), filesColumn_);
    auto inset = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill, {0, 20, 0, 20});
    inset->addArrangedSubview(section, StackItem::fillWidth());
    // The section makes its own title label with an empty text; it is kept here so that
    // refreshTexts() can fill it in the current language.
    sectionTitle_ = section->titleLabel();
    return inset;
}

std::shared_ptr<ui::View> ApplicationDeletionOverlay::buildFooter() {
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();
    auto row = StackView::create(StackView::Orientation::horizontal, 8, StackView::Alignment::center);
    // A long text (Russian) wraps and yields its room: the buttons beside it stay whole.
    footerText_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::secondaryText(), true);
    footerText_->setMaximumNumberOfLines(3);
    row->addArrangedSubview(footerText_, StackItem::fillWidth());
    row->addSpacer(8);
    cancelButton_ = ui::Button::create({}, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->cancel();
    });
    // This is the Escape character, so that key does the same as the button.
    cancelButton_->setKeyEquivalent("\x1b");
    row->addArrangedSubview(cancelButton_);
    moveButton_ = ui::Button::create({}, [weak](ui::Control&) {
        if (auto self = weak.lock()) self->deleteSelected();
    });
    DashboardDialogButtonStyle::apply(*moveButton_, true);
    featureDemoTarget(moveButton_, std::string("uninstall.confirm"));
    row->addArrangedSubview(moveButton_);
    return DashboardSystemFooter::create(row);
}

// Builds one row when the list asks for it, taking the tick from selected_, so a choice made
// before the row existed still shows. An index past the candidates gives no view.
std::shared_ptr<ui::View> ApplicationDeletionOverlay::makeRow(std::size_t index) {
    if (index >= candidates_.size()) return nullptr;
    const ApplicationDeletionCandidate& candidate = candidates_[index];
    const std::string name = candidate.url.lastPathComponent();
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();

    auto line = StackView::create(StackView::Orientation::horizontal, 10, StackView::Alignment::center);
    auto box = ui::Checkbox::create(selected_.count(candidate.url) > 0);
    box->setAccessibilityLabel(L10n::tr("Select %@", {name}));
    // The handler keeps the file's URL and not the index: once files have been moved away, the
    // same index can mean another candidate.
    box->setAction([weak, url = candidate.url](ui::Control& control) {
        if (auto self = weak.lock()) self->setSelected(url, static_cast<ui::Checkbox&>(control).state());
    });
    line->addArrangedSubview(box, StackItem::fixed(20, 20));
    // Noted by index so that refresh() can correct the tick later. The map holds the box weakly,
    // and a row built again replaces its entry.
    rowBoxes_[index] = box;
    const graphics::Image icon = services_.icon ? services_.icon(candidate.url.path()) : graphics::Image();
    line->addArrangedSubview(iconView(icon, 24), StackItem::fixed(24, 24));
    // The name and folder take what the fixed columns leave, cut short with "…" beyond it.
    auto texts = StackView::create(StackView::Orientation::vertical, 2, StackView::Alignment::leading);
    texts->addArrangedSubview(makeKitLabel(name, Typography::sectionText(), Palette::primaryText()), StackItem::fillWidth());
    texts->addArrangedSubview(makeKitLabel(candidate.url.deletingLastPathComponent().path(), Typography::sectionSmallText(),
                                           Palette::secondaryText()),
                              StackItem::fillWidth());
    // The texts are the one stretching part of the line. Category and size have set widths, so
    // those columns line up from row to row.
    StackItem fill = StackItem::fillWidth();
    fill.maxWidth = StackItem::infinity;
    line->addArrangedSubview(texts, fill);
    auto category = makeKitLabel(candidate.category, Typography::sectionSmallText(), Palette::secondaryText());
    line->addArrangedSubview(category, StackItem{142.0, std::nullopt, 0, 0, -1, -1});
    // Digits of equal width together with right alignment keep the sizes readable as a column.
    auto size = makeKitLabel(byteCountText(candidate.byteCount), Typography::sectionSmallText().withMonospacedDigits(),
                             Palette::secondaryText());
    size->setAlignment(graphics::TextAlignment::right);
    line->addArrangedSubview(size, StackItem{66.0, std::nullopt, 0, 0, -1, -1});
    auto reveal = makePlainButton(DashboardSymbol::create("magnifyingglass", DashboardDesignSystem::Icon::Role::systemButton),
                                  [weak, url = candidate.url](ui::Control&) {
                                      auto self = weak.lock();
                                      if (self && self->callbacks_.onReveal) self->callbacks_.onReveal(url);
                                  });
    reveal->setToolTip(L10n::tr("Show in Files"));
    reveal->setAccessibilityLabel(L10n::tr("Show %@ in Files", {name}));
    line->addArrangedSubview(reveal, StackItem::fixed(24, 24));
    rowRevealButtons_[index] = reveal;

    auto item = StackView::create(StackView::Orientation::vertical, 4, StackView::Alignment::fill);
    // The first row has no divider above it, which is why the height given to the list treats
    // index 0 apart.
    if (index > 0) item->addArrangedSubview(DashboardSystemItemDivider::create(), fixedHeight(1));
    item->addArrangedSubview(line, fixedHeight(rowHeight));
    return item;
}

// ---- Lifecycle

void ApplicationDeletionOverlay::viewDidMoveToWindow() {
    DashboardSystemWindow::viewDidMoveToWindow();
    if (window()) {
        // Works once per sheet: started_ stays set and the cancelled flag is not taken back, so a
        // sheet put into a window again does not scan a second time.
        if (!started_ && !*cancelled_) start();
    } else if (started_) {
        // Leaving the window ends the sheet's appearance: what it was waiting for is dropped.
        *cancelled_ = true;
        // A move to the Trash is not affected by the flag: applyTrashResult() does not look at it,
        // so its outcome is still taken in and reported.
        spinner_->stopAnimation();
    }
}

void ApplicationDeletionOverlay::start() {
    started_ = true;
    // Asked before the scan so that the warning about a running application can show while the
    // search is still going on.
    refreshRunningState();
    scan();
}

void ApplicationDeletionOverlay::refreshRunningState() {
    // Without a service to ask, the application counts as not running.
    running_ = services_.isRunning && services_.isRunning(application_);
    refresh();
}

void ApplicationDeletionOverlay::scan() {
    std::string name = application_.url.lastPathComponent();
    // Cuts the extension and its dot from the name: "Notes.app" has 9 characters, less 3 and 1
    // leaves "Notes". A name without an extension stays whole.
    if (const std::string extension = application_.url.pathExtension(); !extension.empty())
        name.resize(name.size() - extension.size() - 1);
    ApplicationDeletionIdentity identity{application_.url, std::move(name), application_.bundleIdentifier};
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();
    // The job gets copies of what it needs, since it may run on another thread. It does not touch
    // the sheet there; the weak reference is locked only back on the main queue.
    auto cancelled = cancelled_;
    auto scanner = services_.scan;
    auto work = [weak, cancelled, scanner, identity] {
        auto found = scanner ? scanner(identity) : std::vector<ApplicationDeletionCandidate>{};
        foundation::MainQueue::post([weak, cancelled, found = std::move(found)]() mutable {
            auto self = weak.lock();
            // Two separate cases: the sheet no longer exists, or it still exists but has left its
            // window. Either way the result is dropped.
            if (!self || *cancelled) return;
            self->candidates_ = std::move(found);
            self->selected_.clear();
            // Everything found starts out ticked, so the user takes away what should stay. The set
            // is cleared first to leave no URL from an earlier list.
            for (const auto& candidate : self->candidates_) self->selected_.insert(candidate.url);
            // Has to change before refresh(), which reads it to swap the spinner for the list and
            // to enable the buttons.
            self->scanning_ = false;
            self->reloadRows();
            self->refresh();
        });
    };
    // With no background service the scan runs inside this call and holds it up; its result still
    // arrives through the main queue.
    if (services_.runInBackground) services_.runInBackground(std::move(work));
    else work();
}

// ---- Actions

void ApplicationDeletionOverlay::setSelected(const FileUrl& url, bool selected) {
    if (selected) selected_.insert(url);
    else selected_.erase(url);
    // Needed for more than the tick: with the last file deselected the move button must go off,
    // and with the first one selected it may come on again.
    refresh();
}

void ApplicationDeletionOverlay::selectAll() {
    // Nothing can be chosen before the scan ends, and its result would replace the selection
    // anyway.
    if (scanning_) return;
    for (const auto& candidate : candidates_) selected_.insert(candidate.url);
    // Ticks the boxes of rows that exist now. Rows built later read selected_ themselves.
    refresh();
}

void ApplicationDeletionOverlay::deselectAll() {
    if (scanning_) return;
    selected_.clear();
    refresh();
}

bool ApplicationDeletionOverlay::isBundle(const FileUrl& url) const { return samePath(url) == samePath(application_.url); }

void ApplicationDeletionOverlay::deleteSelected() {
    // The button's state is the gate. refresh() works it out from scanning, deleting, selection,
    // protection, running and recovery, so those conditions hold here without being listed twice.
    // A new condition belongs there.
    if (!moveButton_->isEnabled()) return;
    std::vector<FileUrl> items, bundle;
    // Goes through the candidates and not the set, so the files keep the order of the list and a
    // URL that is no longer listed is left out.
    for (const auto& candidate : candidates_) {
        if (!selected_.count(candidate.url)) continue;
        (candidate.isApplication ? bundle : items).push_back(candidate.url);
    }
    // The bundle goes last: a failure among the leftovers must not leave it in the Trash.
    items.insert(items.end(), bundle.begin(), bundle.end());
    // With candidates of the application, a cache and a settings file, all ticked, the order is
    // now cache, settings, application.
    if (items.empty()) return;
    // Set before the job starts, so refresh() turns off both the move and the cancel button and a
    // second press cannot start another move.
    deleting_ = true;
    refresh();
    // Not tied to the sheet's life: a sheet removed meanwhile lives until the move returns.
    auto self = sharedAs<ApplicationDeletionOverlay>();
    auto mover = services_.moveToTrash;
    auto work = [self, mover, items] {
        ApplicationTrashResult result = mover ? mover(items) : ApplicationTrashResult{};
        foundation::MainQueue::post([self, result = std::move(result)] { self->applyTrashResult(result); });
    };
    if (services_.runInBackground) services_.runInBackground(std::move(work));
    else work();
}

void ApplicationDeletionOverlay::applyTrashResult(const ApplicationTrashResult& result) {
    deleting_ = false;
    // Compared as standardized paths, since the URLs that come back need not be spelled like those
    // in the list.
    std::set<std::string> trashed;
    for (const auto& url : result.trashed) trashed.insert(samePath(url));
    const bool bundleTrashed = trashed.count(samePath(application_.url)) > 0;
    // Both collections have to shrink together. A URL left behind in selected_ would keep the move
    // button enabled for a file that is no longer listed.
    auto removeTrashed = [&] {
        std::erase_if(candidates_, [&](const ApplicationDeletionCandidate& c) { return trashed.count(samePath(c.url)) > 0; });
        std::erase_if(selected_, [&](const FileUrl& url) { return trashed.count(samePath(url)) > 0; });
    };
    if (!result.errorMessage) {
        // Joined with the old value, so a bundle that has once gone to the Trash stays marked as
        // gone.
        bundleWasTrashed_ = bundleWasTrashed_ || bundleTrashed;
        removeTrashed();
        reloadRows();
        refresh();
        reportEnd(true);
        return;
    }
    // An error after some files have moved leaves the job half done. If two of three were moved,
    // one row remains, the report shows, and needsManualRecovery_ keeps the move button off from
    // then on. If nothing was moved, the list stays as it was and the user may try again.
    if (!trashed.empty()) {
        needsManualRecovery_ = true;
        bundleWasTrashed_ = bundleWasTrashed_ || bundleTrashed;
        removeTrashed();
        reloadRows();
    }
    errorMessage_ = result.errorMessage;
    refresh();
}

void ApplicationDeletionOverlay::quitApplication() {
    if (!services_.offerToQuit) return;
    std::weak_ptr<ApplicationDeletionOverlay> weak = sharedAs<ApplicationDeletionOverlay>();
    auto cancelled = cancelled_;
    // The answer may come much later, so the sheet is held weakly and the flag is checked, as
    // after a scan. An application that has quit clears the warning and can free the move button.
    services_.offerToQuit(application_, [weak, cancelled](bool stillRunning) {
        auto self = weak.lock();
        if (!self || *cancelled) return;
        self->running_ = stillRunning;
        self->refresh();
    });
}

void ApplicationDeletionOverlay::cancel() {
    // While a move is under way its result decides how the sheet goes on, so a cancel in that time
    // is ignored.
    if (deleting_) return;
    reportEnd(false);
}

void ApplicationDeletionOverlay::reportEnd(bool deleted) {
    // Once only: a key pressed while the sheet is on its way out must not end it twice.
    if (ended_) return;
    // Set before the callback runs, so a call that comes back here from inside it already finds
    // the sheet ended.
    ended_ = true;
    // The callback may release the last outside reference to the sheet. This one keeps the sheet,
    // and with it the callback being run, alive until the call returns.
    auto keep = sharedAs<ApplicationDeletionOverlay>();
    const auto& callback = deleted ? callbacks_.onDeleted : callbacks_.onCancel;
    // The flag is passed on cancel too: after a partly failed move the caller still learns that
    // the application itself is gone.
    if (callback) callback(bundleWasTrashed_);
}

// ---- Display

ApplicationDeletionOverlay::Notice ApplicationDeletionOverlay::notice() const {
    // The order is the priority. An error report comes before the standing notices, and protection
    // comes before the running warning, since quitting a protected application would not make it
    // deletable.
    if (errorMessage_) return Notice::report;
    if (protected_) return Notice::protectedApplication;
    if (running_) return Notice::running;
    return Notice::none;
}

double ApplicationDeletionOverlay::noticeAreaHeight() const { return errorMessage_ ? reportHeight : noticeHeight; }

// Called whenever candidates_ or the language has changed. The maps are emptied before the reload,
// so that what makeRow() enters for the new rows is not wiped and no old box stays under a wrong
// index.
void ApplicationDeletionOverlay::reloadRows() {
    rowBoxes_.clear();
    rowRevealButtons_.clear();
    list_->reload(candidates_.size());
}

// Sets the texts that depend on the language alone, then calls refresh() for those that also
// depend on state: the status line, the report and the cancel button's title.
void ApplicationDeletionOverlay::refreshTexts() {
    title_->setStringValue(L10n::tr("Delete “%@”", {application_.name}));
    setAccessibilityLabel(title_->stringValue());
    subtitle_->setStringValue(L10n::tr("Select the application and related files to move to Trash."));
    if (sectionTitle_) sectionTitle_->setStringValue(L10n::tr("Files to Delete"));
    selectAllButton_->setTitle(L10n::tr("Select All"));
    deselectAllButton_->setTitle(L10n::tr("Deselect All"));
    protectedText_->setStringValue(L10n::tr("A system application or Vintrel cannot be deleted from this window."));
    runningText_->setStringValue(L10n::tr("Quit the application before deleting it."));
    quitButton_->setTitle(L10n::tr("Quit Application"));
    footerText_->setStringValue(L10n::tr("Files will be moved to Trash. Review name matches before proceeding."));
    moveButton_->setTitle(L10n::tr("Move to Trash"));
    refresh();
}

// Brings the views in line with the state fields and changes none of those fields, so it can be
// called at any time after build() and as often as needed. Code that changes a field read here has
// to call it afterwards.
void ApplicationDeletionOverlay::refresh() {
    status_->setStringValue(scanning_ ? L10n::tr("Searching for related files")
                                      : L10n::tr("Found: %@", {std::int64_t(candidates_.size())}));
    selectAllButton_->setEnabled(!scanning_);
    deselectAllButton_->setEnabled(!scanning_);
    spinnerArea_->setHidden(!scanning_);
    listArea_->setHidden(scanning_);
    // The spinner turns only inside a window. The refresh() during build() therefore leaves it
    // still, and the one from start() sets it going.
    if (scanning_ && window()) spinner_->startAnimation();
    else spinner_->stopAnimation();

    const Notice shown = notice();
    noticeDivider_->setHidden(shown == Notice::none);
    reportArea_->setHidden(shown != Notice::report);
    protectedNotice_->setHidden(shown != Notice::protectedApplication);
    runningNotice_->setHidden(shown != Notice::running);
    report_->setStringValue(errorMessage_.value_or(std::string()));
    // The area's height depends on whether there is a report, so its item is replaced each time
    // along with the visibility.
    filesColumn_->setItem(noticeArea_, fixedHeight(noticeAreaHeight()));

    // Once the application is in the Trash there is nothing left to cancel, so the button offers
    // to close instead.
    cancelButton_->setTitle(L10n::tr(bundleWasTrashed_ ? "Close" : "Cancel"));
    cancelButton_->setEnabled(!deleting_);
    moveButton_->setEnabled(!(scanning_ || deleting_ || selected_.empty() || protected_ || running_ || needsManualRecovery_));

    // Rows come and go as the list scrolls: a box that no longer exists fails to lock, and an
    // index beyond a shortened list is passed over.
    for (auto& [index, weakBox] : rowBoxes_)
        if (auto box = weakBox.lock(); box && index < candidates_.size()) box->setState(selected_.count(candidates_[index].url) > 0);

    setNeedsLayout(true);
    if (auto parent = superview()) parent->setNeedsLayout(true);
    // New texts and heights can shift views at any depth, so the whole content is marked, and the
    // parent above as well. It is a std::function because a lambda cannot call itself by its own
    // name when declared with auto.
    std::function<void(ui::View&)> relayout = [&](ui::View& view) {
        view.setNeedsLayout(true);
        for (const auto& child : view.subviews()) relayout(*child);
    };
    if (content()) relayout(*content());
}

}  // namespace vintrel
