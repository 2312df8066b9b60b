#pragma once
#include <cstdint>
#include <functional>
#include <map>
#include <memory>
#include <optional>
#include <set>
#include <string>
#include <vector>

#include "catalog/AppItem.h"
#include "catalog/ApplicationDeletionCandidate.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Checkbox.h"
#include "platform/ui/Label.h"
#include "platform/ui/LazyListView.h"
#include "platform/ui/ProgressIndicator.h"
#include "platform/ui/ScrollView.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemWindowDrag.h"
#include "uninstall/ApplicationDeletionServices.h"

namespace vintrel {

// The in-panel sheet in which the user uninstalls an application: it checks whether the
// application runs and scans for its leftover files when first shown, lists the bundle and
// every related file with a check box (all ticked), warns when the application is protected
// or running, and moves the ticked items to the Trash, the bundle last, with roll-back. It
// reports the outcome once, through onDeleted (a move succeeded) or onCancel (the user
// closed it), both saying whether the bundle is in the Trash; the presenter closes it. It never
// deletes anything itself and never touches the layout.
//
// Scan and move run off the main thread and come back on the main queue. Removing the sheet
// from its window (or destroying it) cancels it: a later scan or running-test result is
// dropped. The move is never cancelled: a sheet removed meanwhile lives until it returns and
// still reports a success.
class ApplicationDeletionOverlay : public DashboardSystemWindow {
public:
    static constexpr double sheetWidth = 760;
    static constexpr double listHeight = 340;
    static constexpr double rowHeight = 48;
    static constexpr double noticeHeight = 36;
    static constexpr double reportHeight = 120;

    struct Callbacks {
        std::function<void(bool bundleWasTrashed)> onCancel;
        std::function<void(bool bundleWasTrashed)> onDeleted;
        std::function<void(const foundation::FileUrl&)> onReveal;
    };

    static std::shared_ptr<ApplicationDeletionOverlay> create(AppItem application, Callbacks callbacks,
                                                              ApplicationDeletionServices services = ApplicationDeletionServices::standard());
    ~ApplicationDeletionOverlay() override;

    // ---- State
    const AppItem& application() const { return application_; }
    const std::vector<ApplicationDeletionCandidate>& candidates() const { return candidates_; }
    const std::set<foundation::FileUrl>& selected() const { return selected_; }
    bool isScanning() const { return scanning_; }
    bool isDeleting() const { return deleting_; }
    const std::optional<std::string>& errorMessage() const { return errorMessage_; }
    bool needsManualRecovery() const { return needsManualRecovery_; }
    bool isRunning() const { return running_; }
    bool bundleWasTrashed() const { return bundleWasTrashed_; }
    // A system application (under the system root's /System/), the launcher itself, or an
    // entry the services protect.
    bool isProtectedApplication() const { return protected_; }
    const ui::Binding<DashboardSystemWindowDrag>& windowDrag() const { return windowDrag_; }

    // ---- Actions (as the buttons run them)
    void setSelected(const foundation::FileUrl& url, bool selected);
    void selectAll();
    void deselectAll();
    // Moves the ticked rows to the Trash, the bundle last; nothing when none is ticked.
    void deleteSelected();
    void quitApplication();
    void cancel();

    // ---- Views (for the presenter and tests)
    const std::shared_ptr<ui::Button>& moveButton() const { return moveButton_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancelButton_; }
    const std::shared_ptr<ui::Button>& selectAllButton() const { return selectAllButton_; }
    const std::shared_ptr<ui::Button>& deselectAllButton() const { return deselectAllButton_; }
    const std::shared_ptr<ui::Button>& quitButton() const { return quitButton_; }
    const std::shared_ptr<ui::Label>& statusLabel() const { return status_; }
    const std::shared_ptr<ui::Label>& reportLabel() const { return report_; }
    const std::shared_ptr<ui::LazyListView>& list() const { return list_; }
    const std::shared_ptr<ui::View>& header() const { return header_; }
    // The notice area's height now (the report, a warning or nothing).
    double noticeAreaHeight() const;
    // Which notice shows: none, the report, the lock or the running warning.
    enum class Notice { none, report, protectedApplication, running };
    Notice notice() const;

    // A size as the rows show it: "—" when unknown, else decimal units in the chosen
    // language ("12 KB", "1,5 МБ").
    static std::string byteCountText(std::optional<std::int64_t> byteCount);

protected:
    explicit ApplicationDeletionOverlay(const graphics::Rect& frame) : DashboardSystemWindow(frame) {}
    friend class ui::View;
    void viewDidMoveToWindow() override;

private:
    void build();
    std::shared_ptr<ui::View> buildHeader();
    std::shared_ptr<ui::View> buildFilesSection();
    std::shared_ptr<ui::View> buildFooter();
    std::shared_ptr<ui::View> makeRow(std::size_t index);
    void start();
    void refreshRunningState();
    void scan();
    void applyTrashResult(const ApplicationTrashResult& result);
    bool isBundle(const foundation::FileUrl& url) const;
    void reportEnd(bool deleted);
    void refresh();
    void refreshTexts();
    void reloadRows();

    AppItem application_;
    Callbacks callbacks_;
    ApplicationDeletionServices services_;

    std::vector<ApplicationDeletionCandidate> candidates_;
    std::set<foundation::FileUrl> selected_;
    bool scanning_ = true;
    bool deleting_ = false;
    std::optional<std::string> errorMessage_;
    bool needsManualRecovery_ = false;
    bool running_ = false;
    bool bundleWasTrashed_ = false;
    bool protected_ = false;
    ui::Binding<DashboardSystemWindowDrag> windowDrag_ = ui::Binding<DashboardSystemWindowDrag>::state({});

    bool started_ = false;
    // The sheet left its window (or is going): late scan and running-test results are dropped.
    std::shared_ptr<bool> cancelled_ = std::make_shared<bool>(false);
    bool ended_ = false;

    std::shared_ptr<ui::View> header_;
    std::shared_ptr<ui::Label> sectionTitle_, title_, subtitle_, status_, footerText_, report_, protectedText_, runningText_;
    std::shared_ptr<ui::Button> selectAllButton_, deselectAllButton_, quitButton_, cancelButton_, moveButton_;
    std::shared_ptr<ui::ProgressIndicator> spinner_;
    std::shared_ptr<ui::View> spinnerArea_, listArea_, noticeDivider_, noticeArea_, reportArea_, protectedNotice_, runningNotice_;
    std::shared_ptr<ui::StackView> filesColumn_;
    std::shared_ptr<ui::LazyListView> list_;
    std::map<std::size_t, std::weak_ptr<ui::Checkbox>> rowBoxes_;
    std::map<std::size_t, std::weak_ptr<ui::View>> rowRevealButtons_;
    ui::BindingObservation dragObservation_;
    std::unique_ptr<LanguageChangeObserver> language_;
};

}  // namespace vintrel
