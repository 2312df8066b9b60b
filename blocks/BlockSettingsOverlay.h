#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "blocks/BlockSettingsState.h"
#include "document/GridSize.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Binding.h"
#include "platform/ui/Button.h"
#include "platform/ui/Label.h"
#include "platform/ui/StackView.h"
#include "store/DashboardBlockSnapshot.h"
#include "ui-kit/DashboardKitSupport.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/DashboardSystemWindowDrag.h"

namespace vintrel {

// What the block settings sheet is opened with and reports to.
struct BlockSettingsOverlayInputs {
    DashboardBlockSnapshot block;  // only its record is read
    GridSpan currentSpan;
    GridSize gridSize;
    std::optional<std::string> errorMessage;  // the host's message from the last failed apply
    // The host's check of a proposed size inside the grid; none means acceptable.
    std::function<std::optional<std::string>(GridSpan)> validateResize;
    std::function<void()> onCancel;
    std::function<void(const BlockSettingsUpdate&)> onApply;
    std::function<void()> onDelete;
};

// The in-panel dialog that edits one block: name, size, where its applications come from,
// how it is drawn on the page and opened. It edits a working copy (BlockSettingsState) and
// only calls back: Apply (or Return while enabled) with the update, Cancel (or Escape), Delete
// Block. It never closes itself and never touches the store.
class BlockSettingsOverlay : public DashboardSystemWindow {
public:
    static constexpr double sheetWidth = 560;
    static std::shared_ptr<BlockSettingsOverlay> create(BlockSettingsOverlayInputs inputs);

    // The working copy as it stands.
    const BlockSettingsState& state() const { return state_->value(); }
    const ui::Binding<BlockSettingsState>& stateBinding() const { return stateBinding_; }
    // The host's message after a failed apply (it shows unless a message before it applies).
    void setErrorMessage(std::optional<std::string> message);
    // The height the host offers; the scrolling area is min(max(H − 180, 200), 480) high.
    void setOfferedHeight(double height);
    double scrollAreaHeight() const;
    std::optional<std::string> validationMessage() const;

    const std::shared_ptr<ui::Button>& applyButton() const { return apply_; }
    const std::shared_ptr<ui::Button>& cancelButton() const { return cancel_; }
    const std::shared_ptr<ui::Button>& deleteButton() const { return delete_; }
    const std::shared_ptr<ui::Label>& messageLabel() const { return message_; }
    const std::shared_ptr<ui::Label>& titleLabel() const { return title_; }
    // The rows shown only for some states (tests and the host read whether they show).
    const std::shared_ptr<ui::View>& allApplicationsRows() const { return allApplicationsRows_; }
    const std::shared_ptr<ui::View>& showHiddenRow() const { return showHiddenRow_; }
    const std::shared_ptr<ui::View>& pageAppearanceRows() const { return pageAppearanceRows_; }

protected:
    explicit BlockSettingsOverlay(const graphics::Rect& frame) : DashboardSystemWindow(frame) {}
    friend class ui::View;

private:
    void build();
    std::shared_ptr<ui::View> buildContentSection();
    std::shared_ptr<ui::View> buildLayoutSection();
    void refresh();

    BlockSettingsOverlayInputs inputs_;
    std::shared_ptr<foundation::Observable<BlockSettingsState>> state_;
    ui::Binding<BlockSettingsState> stateBinding_ = ui::Binding<BlockSettingsState>::constant({});
    ui::Binding<DashboardSystemWindowDrag> windowDrag_ = ui::Binding<DashboardSystemWindowDrag>::state({});
    std::optional<double> offeredHeight_;
    ui::BindingObservation stateObservation_, dragObservation_;
    std::unique_ptr<LanguageChangeObserver> language_;

    std::shared_ptr<ui::Label> title_, message_;
    std::shared_ptr<ui::StackView> column_;
    std::shared_ptr<ui::View> scrollArea_, messageRow_, allApplicationsRows_, showHiddenRow_, pageAppearanceRows_;
    std::shared_ptr<ui::Button> apply_, cancel_, delete_;
    std::function<void()> refreshMenus_;
};

}  // namespace vintrel
