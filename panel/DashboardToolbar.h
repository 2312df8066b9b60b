#pragma once
#include <cstdint>
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panel/DashboardSearchField.h"
#include "panel/DashboardToolbarButton.h"
#include "panel/EditingErrorBanner.h"
#include "panel/PanelBinding.h"
#include "panel/PanelContainerView.h"
#include "platform/foundation/Observable.h"
#include "platform/ui/Button.h"
#include "platform/ui/GlassEffectView.h"
#include "platform/ui/ViewThatFits.h"
#include "ui-kit/DashboardSymbol.h"

namespace vintrel {

class DashboardUpdateBanner;
class DashboardUpdateNotice;

// The top of the panel: a capsule of clear glass holding the search field, the round edit, Add
// (edit mode only) and Settings buttons, the update offer beside them (or under them when the
// row does not fit) and, in edit mode, the message of a refused edit over the leading edge.
// Entering edit mode slides the row by half a button so the search capsule stays put. Main
// thread only.
class DashboardToolbar : public ui::View {
public:
    static constexpr double capsuleWidth = 332;
    static constexpr double groupSpacing = 12;
    static constexpr double capsuleSpacing = 9;
    static constexpr double capsulePadding = 16;

    struct Inputs {
        PanelBinding<std::string> searchQuery;
        DashboardUpdateNotice* updateNotice = nullptr;
        bool acceptsSearchTyping = true;
        std::function<bool(const ui::Event&)> onApplicationKeyDown;
        double searchFontSize = 12;
        double glassButtonIconSize = 14;
        double toolbarHeight = 37;
        // Held; no control calls it.
        std::function<void()> onSearch;
        bool isEditing = false;
        std::optional<std::string> editingError;
        std::function<void()> onAddBlock;
        std::function<void()> onOpenSettings;
        std::function<void()> onToggleEditing;
        double buttonSpacing = 8;
    };

    static std::shared_ptr<DashboardToolbar> create() { return make<DashboardToolbar>(graphics::Rect{}); }
    ~DashboardToolbar() override;

    void setInputs(const Inputs& inputs);
    // Lets go of the update notice (its owner may go first).
    void stopObservingNotice();

    // The search field's height for a font size and a toolbar height.
    static double searchFieldHeight(double searchFontSize, double toolbarHeight);
    // How far the row slides right in edit mode.
    double rowOffset() const { return inputs_.isEditing ? (inputs_.toolbarHeight + inputs_.buttonSpacing) * 0.5 : 0; }
    // True while the update offer sits under the search and the buttons.
    bool usesStackedArrangement() const { return stacked_; }
    std::int64_t searchFocusRequest() const { return searchFocusRequest_; }

    const std::shared_ptr<DashboardSearchField>& searchField() const { return searchField_; }
    const std::shared_ptr<ui::GlassEffectView>& searchCapsule() const { return capsule_; }
    const std::shared_ptr<ui::Button>& magnifierButton() const { return magnifier_; }
    const std::shared_ptr<ui::Button>& capsuleButton() const { return capsuleButton_; }
    // Null while the query is empty.
    const std::shared_ptr<ui::Button>& clearButton() const { return clear_; }
    const std::shared_ptr<DashboardToolbarButton>& editButton() const { return edit_; }
    // Null outside edit mode.
    const std::shared_ptr<DashboardToolbarButton>& addButton() const { return add_; }
    const std::shared_ptr<DashboardToolbarButton>& settingsButton() const { return settings_; }
    // Null while no message shows.
    const std::shared_ptr<EditingErrorBanner>& errorBanner() const { return errorBanner_; }
    const std::shared_ptr<DashboardUpdateBanner>& updateBanner() const { return updateBanner_; }
    const std::shared_ptr<PanelContainerView>& row() const { return row_; }

    double heightForWidth(double width) const override;
    void layout() override;

protected:
    explicit DashboardToolbar(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;
    void viewDidCreate() override;

private:
    void requestSearchFocus();
    void updateSearchCapsule(bool queryChanged);
    void updateButtons();
    void updateErrorBanner();
    void updateUpdateBanner();
    DashboardToolbarButton::Inputs editButtonInputs() const;
    DashboardToolbarButton::Inputs addButtonInputs() const;
    DashboardToolbarButton::Inputs settingsButtonInputs() const;
    graphics::Size groupSize() const;
    graphics::Size updateBannerSize() const;
    // Places the row and everything in it; animated inside the caller's group.
    void placeRow(bool animated);
    void layoutCapsule();

    Inputs inputs_;
    bool hasInputs_ = false;
    std::int64_t searchFocusRequest_ = 0;
    bool stacked_ = false;

    std::shared_ptr<PanelContainerView> row_;
    std::shared_ptr<ui::ViewThatFits> arrangement_;
    std::shared_ptr<ui::View> oneRowProbe_, stackedProbe_;
    std::shared_ptr<ui::GlassEffectView> capsule_;
    std::shared_ptr<PanelContainerView> capsuleContent_;
    std::shared_ptr<ui::Button> capsuleButton_;
    std::shared_ptr<ui::Button> magnifier_;
    std::shared_ptr<DashboardSearchField> searchField_;
    std::shared_ptr<ui::Button> clear_;
    std::shared_ptr<DashboardToolbarButton> edit_, add_, settings_;
    std::shared_ptr<EditingErrorBanner> errorBanner_;
    std::shared_ptr<DashboardUpdateBanner> updateBanner_;
    DashboardUpdateNotice* observedNotice_ = nullptr;
    foundation::Observable<std::optional<std::string>>::Token noticeToken_ = 0;
    double bannerMetricsKey_ = -1;
};

}  // namespace vintrel
