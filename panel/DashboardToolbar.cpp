/*
 * Lays out and animates a toolbar row made of a search capsule, round buttons and an optional
 * update banner, with an error banner shown over it during editing. setInputs() stores the new
 * values first, then creates or refreshes the controls from them, and nothing is laid out before
 * the first inputs arrive. placeRow() measures the button group and the banner, chooses between
 * one row and two, and sets the frames, either at once or inside an animation the caller opened.
 * Focus requests travel as a growing counter to the search field, and the update notice reports
 * version changes through an observer that must be removed from the same notice.
 */
#include "panel/DashboardToolbar.h"

#include <algorithm>
#include <cmath>

#include "platform/ui/AnimationContext.h"
#include "platform/ui/SpringTiming.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/ViewTransition.h"
#include "shell/DashboardUpdateBanner.h"
#include "shell/DashboardUpdateNotice.h"
#include "ui-kit/FeatureDemo.h"
#include "ui-kit/l10n/L10n.h"

namespace vintrel {

namespace {
// Stands for one arrangement of the row in the arrangement choice: as wide as that
// arrangement would be.
class ArrangementProbe : public ui::View {
public:
    ArrangementProbe() : ui::View(graphics::Rect{}) {}
    graphics::Size fittingSize() const override { return size; }
    graphics::Size size;
};

// The row's motion as edit mode changes.
const ui::SpringTiming kEditingSpring{0.32, 0.82, 1};

// Unchanged frames are skipped, so repeated layout passes do not start needless animations. A view
// whose frame is still empty is set directly, as it would otherwise grow out of nothing.
void place(ui::View& view, const graphics::Rect& frame, bool animated) {
    if (view.frame() == frame) return;
    if (animated && !view.frame().isEmpty()) view.animator().setFrame(frame);
    else view.setFrame(frame);
}

std::shared_ptr<ui::Button> symbolButton(const std::string& symbolName, double iconSize, double opacity,
                                         const std::string& label, ui::Control::Action action) {
    auto symbol = DashboardSymbol::create(symbolName, DashboardDesignSystem::Icon::Role::glassButton, iconSize);
    symbol->setForeground(ui::DynamicColor(graphics::Color::white(opacity)));
    auto button = ui::Button::create(label, std::move(action));
    button->setBordered(false);
    button->setLabelView(symbol);
    button->setAccessibilityLabel(label);
    return button;
}

// The magnifier focuses the field, as a click on the capsule or Tab reaching the field does: a
// reader still presses it by its label, but it is no stop of its own.
std::shared_ptr<ui::Button> makeMagnifier(double iconSize, ui::Control::Action focusField) {
    auto button = symbolButton("magnifyingglass", iconSize, 0.9, L10n::tr("Enter a search query"), std::move(focusField));
    button->setRefusesFirstResponder(true);
    return button;
}
}  // namespace

DashboardToolbar::~DashboardToolbar() { stopObservingNotice(); }

void DashboardToolbar::stopObservingNotice() {
    // The token belongs to the notice it was obtained from, so it is removed there before the
    // pointer is dropped.
    if (observedNotice_) observedNotice_->versionProperty().removeObserver(noticeToken_);
    observedNotice_ = nullptr;
    // The banner observes the notice too; the next inputs make a new one.
    if (updateBanner_) updateBanner_->removeFromSuperview();
    // With both the banner and the observed notice cleared, the next updateUpdateBanner() that has
    // a notice builds a banner and subscribes again.
    updateBanner_.reset();
}

double DashboardToolbar::searchFieldHeight(double searchFontSize, double toolbarHeight) {
    // Rounds the line height up, keeps it at 28 or more, then caps it at 2 below the bar. In a bar
    // of 44, font size 12 gives 15 and so 28, and size 30 gives 36; a bar of 30 caps the latter at
    // 28.
    return std::min(std::max(std::ceil(1.18 * searchFontSize), 28.0), toolbarHeight - 2);
}

void DashboardToolbar::viewDidCreate() {
    setFlipped(true);
    row_ = PanelContainerView::create();
    addSubview(row_);
    capsule_ = ui::GlassEffectView::create();
    capsule_->setStyle(ui::GlassEffectView::Style::clear);
    featureDemoTarget(capsule_, std::optional<std::string>("toolbar.search"));
    row_->addSubview(capsule_);
    capsuleContent_ = PanelContainerView::create();
    capsule_->setContentView(capsuleContent_);
    std::weak_ptr<DashboardToolbar> weak = sharedAs<DashboardToolbar>();
    // A click anywhere on the capsule focuses the field.
    capsuleButton_ = ui::Button::create("", [weak](ui::Control&) {
        if (auto self = weak.lock()) self->requestSearchFocus();
    });
    capsuleButton_->setBordered(false);
    // The empty hook leaves the button undrawn while it still takes clicks across the capsule.
    capsuleButton_->setDrawHook([](graphics::Painter&, const ui::Button&) {});
    capsuleButton_->setAccessibilityHidden(true);
    // Tab reaches the field itself.
    capsuleButton_->setRefusesFirstResponder(true);
    // Added before the magnifier, the field and the clear button, so it lies beneath them and
    // receives the clicks they do not cover.
    capsuleContent_->addSubview(capsuleButton_);

    auto oneRow = std::make_shared<ArrangementProbe>();
    auto stacked = std::make_shared<ArrangementProbe>();
    oneRowProbe_ = oneRow;
    stackedProbe_ = stacked;
    // The order matters: the first candidate that fits is chosen, so one row is preferred and the
    // stacked form is the fallback. The view is hidden because it serves as a measuring device for
    // placeRow().
    arrangement_ = ui::ViewThatFits::create({oneRowProbe_, stackedProbe_});
    arrangement_->setHidden(true);
    addSubview(arrangement_);
}

void DashboardToolbar::requestSearchFocus() {
    // The field compares this counter with the last value it saw, so each increment asks for focus
    // once. A request made before the field exists is counted here and delivered when the first
    // inputs create it.
    ++searchFocusRequest_;
    updateSearchCapsule(false);
}

void DashboardToolbar::setInputs(const Inputs& inputs) {
    const bool first = !hasInputs_;
    // The first inputs have no earlier state to move from, so starting in edit mode does not run
    // the spring.
    const bool editingChanged = !first && inputs.isEditing != inputs_.isEditing;
    const bool metricsChanged = first || inputs.toolbarHeight != inputs_.toolbarHeight ||
                                inputs.glassButtonIconSize != inputs_.glassButtonIconSize ||
                                inputs.buttonSpacing != inputs_.buttonSpacing;
    // Stored before anything is built, because the button inputs, sizes and callbacks below are
    // read from inputs_.
    inputs_ = inputs;
    hasInputs_ = true;
    std::weak_ptr<DashboardToolbar> weak = sharedAs<DashboardToolbar>();
    if (first) {
        magnifier_ = makeMagnifier(inputs_.glassButtonIconSize, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->requestSearchFocus();
        });
        capsuleContent_->addSubview(magnifier_);
        DashboardSearchField::Inputs field;
        field.query = inputs_.searchQuery;
        field.acceptsTyping = inputs_.acceptsSearchTyping;
        field.fontSize = inputs_.searchFontSize;
        field.onApplicationKeyDown = inputs_.onApplicationKeyDown;
        searchField_ = DashboardSearchField::create(field);
        capsuleContent_->addSubview(searchField_);
        edit_ = DashboardToolbarButton::create(editButtonInputs());
        row_->addSubview(edit_);
        settings_ = DashboardToolbarButton::create(settingsButtonInputs());
        featureDemoTarget(settings_, std::optional<std::string>("toolbar.settings"));
        row_->addSubview(settings_);
    }
    if (metricsChanged && !first) {
        // The symbols are drawn for one icon size: a new size makes them anew.
        magnifier_->removeFromSuperview();
        magnifier_ = makeMagnifier(inputs_.glassButtonIconSize, [weak](ui::Control&) {
            if (auto self = weak.lock()) self->requestSearchFocus();
        });
        // The replacement has to sit above the capsule-wide button, which would otherwise cover it
        // and take its clicks.
        capsuleContent_->addSubview(magnifier_, ui::WindowOrderingMode::above, capsuleButton_);
        if (clear_) {
            clear_->removeFromSuperview();
            // Emptying the pointer makes updateSearchCapsule() below create the clear button again
            // at the new size if the query is not empty.
            clear_.reset();
        }
    }
    updateSearchCapsule(true);
    if (editingChanged) {
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setSpring(kEditingSpring);
            // The buttons change before the row is placed, so placeRow() already finds the Add
            // button present or gone, and the neighbours move to their final slots within the same
            // spring.
            updateButtons();
            placeRow(true);
        });
    } else {
        updateButtons();
        setNeedsLayout();
    }
    updateErrorBanner();
    updateUpdateBanner();
}

DashboardToolbarButton::Inputs DashboardToolbar::editButtonInputs() const {
    // One button serves both states; entering or leaving edit mode swaps its symbol and label,
    // while the action stays the same toggle.
    return {inputs_.isEditing ? "checkmark" : "square.and.pencil",
            L10n::tr(inputs_.isEditing ? "Finish Editing" : "Edit Mode"), inputs_.toolbarHeight,
            inputs_.glassButtonIconSize, inputs_.onToggleEditing};
}

DashboardToolbarButton::Inputs DashboardToolbar::addButtonInputs() const {
    return {"plus", L10n::tr("Add"), inputs_.toolbarHeight, inputs_.glassButtonIconSize, inputs_.onAddBlock};
}

DashboardToolbarButton::Inputs DashboardToolbar::settingsButtonInputs() const {
    return {"gearshape", L10n::tr("Settings"), inputs_.toolbarHeight, inputs_.glassButtonIconSize,
            inputs_.onOpenSettings};
}

void DashboardToolbar::updateButtons() {
    edit_->update(editButtonInputs());
    settings_->update(settingsButtonInputs());
    if (inputs_.isEditing && !add_) {
        add_ = DashboardToolbarButton::create(addButtonInputs());
        featureDemoTarget(add_, std::optional<std::string>("toolbar.add"));
        const double h = inputs_.toolbarHeight;
        // Gives the new button a place right after Edit before its transition starts. With Edit
        // ending at 400 and a spacing of 8, it appears at 408.
        add_->setFrame({edit_->frame().maxX() + inputs_.buttonSpacing, edit_->frame().origin.y, h, h});
        ui::ViewTransition::insert(*row_, add_, ui::ViewTransition::scaleAndFade(0.65), ui::WindowOrderingMode::above,
                                   edit_);
    } else if (!inputs_.isEditing && add_) {
        ui::ViewTransition::remove(add_, ui::ViewTransition::scaleAndFade(0.65));
        // The pointer is cleared as soon as the removal transition has been requested, so
        // placeRow() no longer reserves a slot for the button and Settings can close the gap.
        add_.reset();
    }
    if (add_) add_->update(addButtonInputs());
}

void DashboardToolbar::updateSearchCapsule(bool) {
    // Before the first inputs there is no field to update; focus requests made by then remain in
    // the counter.
    if (!searchField_) return;
    DashboardSearchField::Inputs field;
    field.query = inputs_.searchQuery;
    field.acceptsTyping = inputs_.acceptsSearchTyping;
    field.fontSize = inputs_.searchFontSize;
    field.focusRequest = searchFocusRequest_;
    field.onApplicationKeyDown = inputs_.onApplicationKeyDown;
    searchField_->update(field);

    const bool hasQuery = !inputs_.searchQuery.value().empty();
    // The clear button exists exactly while the query is not empty. If that already holds, there
    // is nothing to add, remove or animate.
    if (hasQuery == static_cast<bool>(clear_)) return;
    std::weak_ptr<DashboardToolbar> weak = sharedAs<DashboardToolbar>();
    // The clear button comes and goes with the query (ease in and out, 0.22 s).
    ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
        context.setDuration(0.22);
        context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
        if (hasQuery) {
            clear_ = symbolButton("xmark.circle.fill", inputs_.glassButtonIconSize, 0.75, L10n::tr("Clear Search"),
                                  [weak](ui::Control&) {
                                      // Writes through the query binding and leaves the button in
                                      // place; a later pass that finds the query empty removes it.
                                      if (auto self = weak.lock()) self->inputs_.searchQuery.write("");
                                  });
            // Gives the new button its frame before the insertion transition begins. The call
            // after the branch also covers removal, where the field widens into the freed space.
            layoutCapsule();
            ui::ViewTransition::insert(*capsuleContent_, clear_, ui::ViewTransition::scaleAndFade(0.7));
        } else {
            ui::ViewTransition::remove(clear_, ui::ViewTransition::scaleAndFade(0.7));
            clear_.reset();
        }
        layoutCapsule();
    });
}

void DashboardToolbar::updateErrorBanner() {
    // An error is shown during editing alone, so leaving edit mode removes the banner even if the
    // message is still set.
    const bool shows = inputs_.isEditing && inputs_.editingError;
    if (shows && !errorBanner_) {
        errorBanner_ = EditingErrorBanner::create(*inputs_.editingError);
        setNeedsLayout();
        // layout() runs at once instead of waiting for the next pass, so the banner has its final
        // frame when it starts to slide in.
        layout();
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.22);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            ui::ViewTransition::insert(*this, errorBanner_, ui::ViewTransition::moveFromLeadingEdgeAndFade());
        });
    } else if (!shows && errorBanner_) {
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.22);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            ui::ViewTransition::remove(errorBanner_, ui::ViewTransition::moveFromLeadingEdgeAndFade());
        });
        errorBanner_.reset();
    } else if (errorBanner_) {
        // A banner that is already showing takes the new text in place, without a transition; the
        // layout pass then fits its frame to the text.
        errorBanner_->setErrorMessage(*inputs_.editingError);
        setNeedsLayout();
    }
}

void DashboardToolbar::updateUpdateBanner() {
    if (!inputs_.updateNotice) return;
    // Packs three sizes into one number to compare: height 44, font 15 and icon 18 give
    // 44,015,018. The banner receives its sizes at creation, so a changed key leads to a new one.
    const double key = inputs_.toolbarHeight * 1e6 + inputs_.searchFontSize * 1e3 + inputs_.glassButtonIconSize;
    // An unchanged banner is kept, which lets this run on every setInputs() without rebuilding it
    // or subscribing again.
    if (updateBanner_ && key == bannerMetricsKey_ && observedNotice_ == inputs_.updateNotice) return;
    if (updateBanner_) updateBanner_->removeFromSuperview();
    bannerMetricsKey_ = key;
    updateBanner_ = DashboardUpdateBanner::create(
        *inputs_.updateNotice, {inputs_.toolbarHeight, inputs_.searchFontSize, inputs_.glassButtonIconSize});
    row_->addSubview(updateBanner_);
    // A banner rebuilt for new sizes keeps the existing subscription. When the notice itself
    // changes, the old observer is removed first, so the former notice can no longer move this
    // row.
    if (observedNotice_ != inputs_.updateNotice) {
        if (observedNotice_) observedNotice_->versionProperty().removeObserver(noticeToken_);
        observedNotice_ = inputs_.updateNotice;
        std::weak_ptr<DashboardToolbar> weak = sharedAs<DashboardToolbar>();
        noticeToken_ = observedNotice_->versionProperty().observe([weak](const std::optional<std::string>& version) {
            auto self = weak.lock();
            // The banner is looked up at the time of the call, so a version change reaches the
            // current banner even if it was rebuilt after the subscription.
            if (!self || !self->updateBanner_) return;
            // The offer arrives with a scale and fade, and the row makes room for it.
            ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
                context.setDuration(0.22);
                context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
                self->placeRow(true);
                // The transition runs just for a version that is present; when the version goes
                // away, the row still closes up with the animation.
                if (version) ui::ViewTransition::insert(*self->row_, self->updateBanner_, ui::ViewTransition::scaleAndFade(0.95));
            });
        });
    }
    setNeedsLayout();
}

graphics::Size DashboardToolbar::groupSize() const {
    const double h = inputs_.toolbarHeight;
    const double buttons = inputs_.isEditing ? 3 : 2;
    // There is one gap fewer than there are buttons. With height 44 and spacing 8, the buttons
    // take 96 normally and 148 in edit mode, besides the capsule and its gap.
    return {capsuleWidth + groupSpacing + buttons * h + (buttons - 1) * inputs_.buttonSpacing, h};
}

graphics::Size DashboardToolbar::updateBannerSize() const {
    // A zero size stands for no banner, so callers test the width alone, whether the banner is
    // absent, hidden or has nothing to show.
    if (!updateBanner_ || updateBanner_->isHidden()) return {0, 0};
    const graphics::Size size = updateBanner_->intrinsicContentSize();
    return size.width > 0 ? size : graphics::Size{0, 0};
}

double DashboardToolbar::heightForWidth(double width) const {
    const graphics::Size group = groupSize();
    const graphics::Size banner = updateBannerSize();
    if (banner.width <= 0) return group.height;
    const double oneRow = group.width + groupSpacing + banner.width;
    // Has to make the same choice as placeRow(), or the reserved height would not match the row.
    // With a group 500 by 44, a banner 200 by 40 and a gap of 10, one row needs 710: a width of
    // 720 gives height 44, and 700 gives 94.
    return oneRow <= width ? std::max(group.height, banner.height) : group.height + groupSpacing + banner.height;
}

void DashboardToolbar::layout() {
    if (!hasInputs_) return;
    placeRow(false);
    if (errorBanner_) {
        const graphics::Size size = errorBanner_->intrinsicContentSize();
        // Centred vertically at the leading edge and cut to the toolbar's width, so a long message
        // does not reach past it.
        errorBanner_->setFrame({0, (bounds().size.height - size.height) / 2, std::min(size.width, bounds().size.width),
                                size.height});
    }
}

// The caller supplies the animation context; passing true outside one would leave the timing to
// the animator's defaults.
void DashboardToolbar::placeRow(bool animated) {
    const double h = inputs_.toolbarHeight;
    const graphics::Size group = groupSize();
    const graphics::Size banner = updateBannerSize();
    const bool hasBanner = banner.width > 0;
    const graphics::Size oneRow{group.width + (hasBanner ? groupSpacing + banner.width : 0),
                                std::max(group.height, banner.height)};
    const graphics::Size stacked{std::max(group.width, banner.width),
                                 group.height + (hasBanner ? groupSpacing + banner.height : 0)};
    // The probes report a height of 0, so width alone decides which arrangement fits.
    static_cast<ArrangementProbe&>(*oneRowProbe_).size = {oneRow.width, 0};
    static_cast<ArrangementProbe&>(*stackedProbe_).size = {stacked.width, 0};
    arrangement_->setFrame({0, 0, bounds().size.width, 0});
    arrangement_->layout();
    // Without a banner both arrangements are equally wide and stacking means nothing, so a choice
    // of the second probe is ignored.
    stacked_ = hasBanner && arrangement_->chosen() == stackedProbe_;

    const graphics::Size rowSize = stacked_ ? stacked : oneRow;
    // Centres the row and then shifts it by rowOffset(). A row of 600 in a width of 800 starts at
    // 100 before the shift. The frames below are relative to the row, not to the toolbar.
    place(*row_, {(bounds().size.width - rowSize.width) / 2 + rowOffset(), 0, rowSize.width, rowSize.height}, animated);
    const double groupX = stacked_ ? (rowSize.width - group.width) / 2 : 0;
    const double groupY = stacked_ ? 0 : (rowSize.height - h) / 2;
    place(*capsule_, {groupX, groupY, capsuleWidth, h}, animated);
    capsule_->setCornerRadius(h / 2);
    double x = groupX + capsuleWidth + groupSpacing;
    // This order fixes the slots. With height 44 and spacing 8 they start 52 apart; a missing Add
    // button takes no slot, so Settings follows Edit directly.
    for (const auto& button : {edit_, add_, settings_}) {
        if (!button) continue;
        // The Add button is set in place without animation because its own scale and fade already
        // brings it in.
        place(*button, {x, groupY, h, h}, animated && button != add_);
        x += h + inputs_.buttonSpacing;
    }
    if (updateBanner_) {
        // Stacked, the banner is centred under the group; in one row it follows the group and is
        // centred on the row's height.
        const graphics::Rect frame = stacked_ ? graphics::Rect{(rowSize.width - banner.width) / 2, h + groupSpacing,
                                                               banner.width, banner.height}
                                              : graphics::Rect{group.width + groupSpacing,
                                                               (rowSize.height - banner.height) / 2, banner.width,
                                                               banner.height};
        place(*updateBanner_, frame, animated);
    }
    layoutCapsule();
}

void DashboardToolbar::layoutCapsule() {
    if (!searchField_) return;
    const double h = inputs_.toolbarHeight;
    const double icon = inputs_.glassButtonIconSize;
    capsuleContent_->setFrame({0, 0, capsuleWidth, h});
    capsuleButton_->setFrame({0, 0, capsuleWidth, h});
    double x = capsulePadding;
    magnifier_->setFrame({x, (h - icon) / 2, icon, icon});
    x += icon + capsuleSpacing;
    // The clear button takes its room from the field's right end. With padding 12, spacing 8 and
    // icon 18, the field starts at 38 and ends 12 before the capsule's edge, or 38 before it when
    // the button shows.
    const double right = capsuleWidth - capsulePadding - (clear_ ? icon + capsuleSpacing : 0);
    const double fieldHeight = searchFieldHeight(inputs_.searchFontSize, h);
    // Large icons or padding could leave no room between the two ends; the width then stops at 0
    // instead of going negative.
    searchField_->setFrame({x, (h - fieldHeight) / 2, std::max(0.0, right - x), fieldHeight});
    if (clear_) clear_->setFrame({capsuleWidth - capsulePadding - icon, (h - icon) / 2, icon, icon});
}

}  // namespace vintrel
