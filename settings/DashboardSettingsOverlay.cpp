// The settings window: its frame, tab bar, content area and footer, and the working copy's
// live application. The General and About tabs are in files of their own.
#include "settings/DashboardSettingsOverlay.h"

#include "panel/PanelServices.h"
#include "platform/foundation/UserDefaults.h"
#include "platform/layers/TimingFunction.h"
#include "platform/ui/AnimationContext.h"
#include "platform/ui/Separator.h"
#include "platform/ui/ViewAnimator.h"
#include "platform/ui/ViewTransition.h"
#include "settings/DashboardSettingsTabBar.h"
#include "shell/DashboardInfoDictionary.h"
#include "shell/DashboardShortcutRecorder.h"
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

// The fixed-height area one tab shows in, 20 points in from each side; what leaves or enters
// fades, and nothing draws past its edges.
class SettingsContentArea : public ui::View {
public:
    // Starts with an empty frame; the stack that holds the area gives it its real one. Clipping is
    // what keeps a tab taller than the area from being drawn over the footer.
    static std::shared_ptr<SettingsContentArea> create() {
        auto area = make<SettingsContentArea>(graphics::Rect{});
        area->setClipsToBounds(true);
        return area;
    }
    // Every child gets the same frame, so during a transition the leaving and the entering tab lie
    // exactly on top of each other. An area 600 wide gives a child 560 wide starting at 20; one
    // only 30 wide would give -10, which is raised to 0.
    void layout() override {
        const graphics::Rect b = bounds();
        for (const auto& child : subviews()) child->setFrame({b.origin.x + 20, b.origin.y, std::max(b.size.width - 40, 0.0), b.size.height});
    }
    // The height does not depend on the tab shown, so switching tabs leaves the height of this
    // area alone.
    graphics::Size intrinsicContentSize() const override { return {-1, DashboardSettingsOverlay::contentHeight}; }

protected:
    explicit SettingsContentArea(const graphics::Rect& frame) : View(frame) {}
    friend class ui::View;
    // A tab is inserted without a frame of its own choosing. Asking for layout here is what makes
    // layout() place it.
    void didAddSubview(const std::shared_ptr<ui::View>&) override { setNeedsLayout(true); }
};

// Rows shown or hidden change the heights of every stack around them, and a stack measures
// again only when laid out anew: the whole (small) tree is laid out again.
void needsLayoutThroughout(ui::View& view) {
    // This only marks the views; the layout itself happens in a later pass, so several refreshes
    // in a row do not each lay out the tree.
    view.setNeedsLayout(true);
    for (const auto& child : view.subviews()) needsLayoutThroughout(*child);
}

}  // namespace

// Fields not set here keep their defaults. hotKey is a plain pointer to an object of the shared
// PanelServices, so the overlay does not own it and relies on the services outliving it.
DashboardSettingsOverlayEnvironment DashboardSettingsOverlayEnvironment::standard() {
    DashboardSettingsOverlayEnvironment environment;
    environment.hotKey = &PanelServices::shared().resolvedHotKey();
    environment.analyticsConsent = PanelServices::shared().analyticsConsent;
    environment.info = DashboardInfoDictionary::main();
    return environment;
}

// Setup is done here and not in the constructor because the callbacks and build() need a shared
// reference to the overlay, which exists only once make() has returned. The order counts: the
// draft is filled from the inputs, the observable from the draft, the binding from the observable,
// and build() uses all of them.
std::shared_ptr<DashboardSettingsOverlay> DashboardSettingsOverlay::create(const DashboardSettingsOverlayInputs& inputs,
                                                                           Environment environment) {
    auto overlay = make<DashboardSettingsOverlay>(graphics::Rect{});
    overlay->inputs_ = inputs;
    overlay->environment_ = std::move(environment);
    overlay->draft_ = DashboardSettingsDraft::filledFrom(inputs.currentSettings);
    // working_ is the observable twin of draft_.working. Code that changes the draft's copy has to
    // set this one as well, as edit(), update() and resetDashboard() do, or the controls go on
    // showing old values.
    overlay->working_ = std::make_shared<foundation::Observable<DashboardSettings>>(overlay->draft_.working);
    std::weak_ptr<DashboardSettingsOverlay> weak = overlay;
    // Supplies the observing part of the binding below. Its writing part is not used, since
    // writing straight into the observable would bypass the draft and the owner.
    auto base = ui::Binding<DashboardSettings>::to(overlay->working_);
    // Controls write through the overlay, so every write is validated and handed over.
    overlay->workingBinding_ = ui::Binding<DashboardSettings>(
        [source = overlay->working_] { return source->value(); },
        [weak](const DashboardSettings& value) {
            if (auto self = weak.lock()) self->edit(value);
        },
        [base](std::function<void()> changed) { return base.observe(std::move(changed)); });
    overlay->dragObservation_ = overlay->windowDrag_.observe([weak] {
        if (auto self = weak.lock()) self->setOffset(self->windowDrag_.get().offset);
    });
    // The kit shows texts as they were passed: a new language rebuilds every text over the
    // same state (copy, tab, offset, scroll position and stored lines stay).
    overlay->language_ = std::make_unique<LanguageChangeObserver>([weak] {
        if (auto self = weak.lock()) self->build();
    });
    overlay->build();
    return overlay;
}

// The environment function is called for each overlay and not once for the factory, so every
// window gets current values. An empty function means the standard environment.
DashboardSettingsOverlayFactory DashboardSettingsOverlay::factory(std::function<Environment()> environment) {
    return [environment = std::move(environment)](const DashboardSettingsOverlayInputs& inputs)
               -> std::shared_ptr<DashboardSettingsOverlayView> {
        return create(inputs, environment ? environment() : Environment::standard());
    };
}

DashboardSettingsOverlay::~DashboardSettingsOverlay() = default;

// Replaces everything inside the window, at creation and again when the language or the set of
// visible tabs changes. Settings, selected tab and messages live outside the views and survive.
// The scroll position does not, so it is read from the old views first and set on the new ones
// last.
void DashboardSettingsOverlay::build() {
    // Returns null for the About tab and for a tab not yet built. It is called twice on purpose:
    // before the rebuild it finds the old scroll view, afterwards the new one.
    auto shownScroll = [this]() -> std::shared_ptr<ui::ScrollView> {
        switch (selectedTab_) {
        case DashboardSettingsTab::general: return general_.scroll;
        case DashboardSettingsTab::interface: return interface_.scroll;
        case DashboardSettingsTab::appearance: return appearance_.scroll;
        case DashboardSettingsTab::about: return nullptr;
        }
        return nullptr;
    };
    std::optional<graphics::Point> scrollOrigin;
    if (auto scroll = shownScroll()) scrollOrigin = scroll->documentVisibleRect().origin;

    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    auto column = StackView::create(StackView::Orientation::vertical, 0, StackView::Alignment::fill);
    tabBar_ = DashboardSettingsTabBar::create(selectedTab_, inputs_.showsDebugAppearance, [weak](DashboardSettingsTab tab) {
        if (auto self = weak.lock()) self->selectTab(tab);
    });
    // The tab bar is also the handle by which the window is dragged; create() observes windowDrag_
    // and moves the overlay by its offset.
    dashboardSystemDragHandle(tabBar_, windowDrag_);
    column->addArrangedSubview(tabBar_, StackItem::fillWidth());
    auto divider = ui::Separator::create();
    divider->setAlphaValue(0.35);
    StackItem hairline = StackItem::fillWidth();
    hairline.height = 1;
    column->addArrangedSubview(divider, hairline);
    contentArea_ = SettingsContentArea::create();
    StackItem area = StackItem::fillWidth();
    area.height = contentHeight;
    column->addArrangedSubview(contentArea_, area);
    column->addArrangedSubview(makeFooter(), StackItem::fillWidth());
    adoptContent(column, windowWidth);
    // The window shows no title of its own: readers hear it by the name of its toolbar button.
    setAccessibilityLabel(L10n::tr("Settings"));
    // The old tab view went away with the old content area. Forgetting it keeps showSelectedTab()
    // from running a removal transition on it.
    tabView_ = nullptr;
    showSelectedTab(false);
    // The new scroll view has no laid-out content yet, so layout is forced before the old position
    // is set.
    if (auto scroll = shownScroll(); scrollOrigin && scroll) {
        layoutSubtreeIfNeeded();
        scroll->scrollToPoint(*scrollOrigin);
    }
}

// Creates the message row and the Close button and keeps their handles. refresh() uses
// messageLabel_ and messageRow_ without a check, so build() must call this before
// showSelectedTab().
std::shared_ptr<ui::View> DashboardSettingsOverlay::makeFooter() {
    std::weak_ptr<DashboardSettingsOverlay> weak = sharedAs<DashboardSettingsOverlay>();
    auto row = StackView::create(StackView::Orientation::horizontal, 12, StackView::Alignment::center);
    auto message = StackView::create(StackView::Orientation::horizontal, 6, StackView::Alignment::center);
    auto warning = DashboardSymbol::create("exclamationmark.triangle.fill", DashboardDesignSystem::Icon::Role::systemButton, 11.0);
    warning->setForeground(Palette::red());
    message->addArrangedSubview(warning);
    messageLabel_ = makeKitLabel({}, Typography::sectionSmallText(), Palette::red(), true);
    // A longer message is cut after two lines; refresh() puts the full text in the tooltip too.
    messageLabel_->setMaximumNumberOfLines(2);
    message->addArrangedSubview(messageLabel_, StackItem::fillWidth());
    messageRow_ = message;
    StackItem messageItem = StackItem::fillWidth();
    row->addArrangedSubview(messageRow_, messageItem);
    row->addSpacer();
    close_ = makeDashboardSystemActionButton(L10n::tr("Close"), false, ui::ButtonRole::none, [weak] {
        if (auto self = weak.lock(); self && self->inputs_.onClose) self->inputs_.onClose();
    });
    // Escape closes the window alone, as a dialog's Cancel does; while the shortcut recorder
    // records it is the recorder's (see performKeyEquivalent).
    close_->setKeyEquivalent("\x1b");
    row->addArrangedSubview(close_);
    return DashboardSystemFooter::create(row);
}

// Builds the view for selectedTab_ and swaps it for the one shown. Tabs are not cached, so a tab
// opened again takes its values from the working copy. The refresh at the end sets the messages
// and enabled states that the builders leave open.
void DashboardSettingsOverlay::showSelectedTab(bool animated) {
    auto next = makeTab(selectedTab_);
    auto previous = tabView_;
    tabView_ = next;
    auto swap = [&] {
        // There is no previous view right after build(), and then the new one is simply inserted.
        if (previous) ui::ViewTransition::remove(previous, ui::ViewTransition::fade());
        ui::ViewTransition::insert(*contentArea_, next, ui::ViewTransition::fade());
    };
    if (animated) {
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.16);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            swap();
        });
    } else {
        swap();
    }
    applyDefaultButtonStyle();
    refresh();
}

std::shared_ptr<ui::View> DashboardSettingsOverlay::makeTab(DashboardSettingsTab tab) {
    switch (tab) {
    case DashboardSettingsTab::general: return makeGeneralTab();
    case DashboardSettingsTab::about: return makeAboutTab();
    case DashboardSettingsTab::interface: return makeInterfaceTab();
    case DashboardSettingsTab::appearance: return makeAppearanceTab();
    }
    return makeGeneralTab();
}

// Ignores a choice while the window drag blocks selection, so that letting go of the tab bar after
// a drag does not change the tab. Tabs that are not visible and the tab already shown are ignored
// as well; the latter would otherwise be rebuilt and lose its scroll position.
void DashboardSettingsOverlay::selectTab(DashboardSettingsTab tab) {
    if (windowDrag_.get().blocksSelection) return;
    const auto visible = DashboardSettingsTabs::visibleTabs(inputs_.showsDebugAppearance);
    if (std::find(visible.begin(), visible.end(), tab) == visible.end() || tab == selectedTab_) return;
    // Has to be set before showSelectedTab(), which reads it to decide what to build.
    selectedTab_ = tab;
    tabBar_->setSelection(tab);
    showSelectedTab(true);
}

// Takes new inputs from the owner. Both comparisons must come before inputs_ is overwritten, since
// afterwards there would be nothing left to compare with.
void DashboardSettingsOverlay::update(const DashboardSettingsOverlayInputs& inputs) {
    const bool settingsChanged = inputs.currentSettings != inputs_.currentSettings;
    const bool tabsChanged = inputs.showsDebugAppearance != inputs_.showsDebugAppearance;
    inputs_ = inputs;
    // The observable is set only if the draft reports that it took the settings over, so controls
    // are not notified when the copy stays as it is.
    if (settingsChanged && draft_.adopt(inputs_.currentSettings)) working_->set(draft_.working);
    if (tabsChanged) {
        const auto visible = DashboardSettingsTabs::visibleTabs(inputs_.showsDebugAppearance);
        // The selected tab may be the one that has just been withdrawn; General takes its place.
        // build() ends in a refresh of its own, hence the return below.
        if (std::find(visible.begin(), visible.end(), selectedTab_) == visible.end()) selectedTab_ = DashboardSettingsTab::general;
        build();
        return;
    }
    refresh();
}

bool DashboardSettingsOverlay::performKeyEquivalent(const ui::Event& event) {
    // Returning false leaves the key unhandled here, so Escape does not reach the Close button's
    // key equivalent while a shortcut is being recorded.
    if (DashboardShortcutRecorder::RecorderButton::isAnyRecording()) return false;
    return DashboardSettingsOverlayView::performKeyEquivalent(event);
}

// The one path for changes made in bound controls. The observable takes the draft's copy and not
// the argument, so controls show what the draft really holds. Handing over comes before the
// refresh so that the message line reflects the outcome.
void DashboardSettingsOverlay::edit(const DashboardSettings& working) {
    draft_.write(working);
    working_->set(draft_.working);
    handOver();
    refresh();
}

void DashboardSettingsOverlay::handOver() {
    // The draft decides whether there is something to send, given the owner's settings and the
    // smallest grid allowed. If it returns nothing, onChange is not called, while the typed value
    // stays in the copy.
    if (auto value = draft_.handOver(inputs_.currentSettings, inputs_.minimumGridSize); value && inputs_.onChange)
        inputs_.onChange(*value);
}

void DashboardSettingsOverlay::resetAppearance() {
    setSlowsBlockAnimations(false);
    // The switch is set by hand, and only if the Appearance tab has been built.
    if (appearance_.slowBlockAnimations) appearance_.slowBlockAnimations->toggle()->setState(false);
    // Unvalidated: an invalid grid in the copy comes back as the owner's refusal.
    if (inputs_.onChange) inputs_.onChange(draft_.appearanceReset());
}

// One line has room for one message, so the order is a ranking. With an invalid grid and a failed
// export, the grid message shows first; the export error stays stored and appears once the grid is
// valid.
std::optional<std::string> DashboardSettingsOverlay::statusMessage() const {
    if (auto message = draft_.validationMessage(inputs_.minimumGridSize)) return message;
    if (inputs_.shortcutRegistrationFailed) return L10n::tr("This shortcut is already used by the desktop or another app.");
    if (transferError_) return transferError_;
    return inputs_.errorMessage;
}

// Brings all views in line with the stored state. Methods that change a message or an input call
// this last. It writes to the controls only and does not touch the draft.
void DashboardSettingsOverlay::refresh() {
    const auto message = statusMessage();
    // The comparison needs the text still on screen, so it must run before the label is given the
    // new one below.
    if (selectedTab_ == DashboardSettingsTab::appearance && messageLabel_->stringValue() != message.value_or(std::string())) {
        // On the Appearance tab a slider's steps come and go as messages: they ease in and out.
        ui::AnimationContext::runAnimationGroup([&](ui::AnimationContext& context) {
            context.setDuration(0.18);
            context.setTimingFunction(layers::TimingFunction::easeInEaseOut());
            messageRow_->animator().setAlphaValue(message ? 1 : 0);
        });
    } else {
        // An earlier fade may have left the row transparent. Setting it back here means that a
        // message on another tab can be seen.
        messageRow_->setAlphaValue(1);
    }
    messageLabel_->setStringValue(message.value_or(std::string()));
    messageLabel_->setToolTip(message.value_or(std::string()));
    messageRow_->setHidden(!message);
    refreshGeneral();
    refreshInterface();
    refreshAppearance();
    needsLayoutThroughout(*this);
    // The overlay's own height may have changed with its rows, and its parent is the one that
    // places it.
    if (auto parent = superview()) parent->setNeedsLayout(true);
}

// With a version of 2.3 and a build of 45 the English text is "Version 2.3 (45)"; without a build
// it is "Version 2.3". A missing version falls back to 1.0.
std::string DashboardSettingsOverlay::versionDescription(const foundation::PropertyList& info) {
    const std::string version = info.stringForKey("CFBundleShortVersionString").value_or("1.0");
    if (auto build = info.stringForKey("CFBundleVersion")) return L10n::tr("Version %@ (%@)", {version, *build});
    return L10n::tr("Version %@", {version});
}

void DashboardSettingsOverlay::openLink(const std::string& url) const {
    if (inputs_.openURL) inputs_.openURL(url);
}

}  // namespace vintrel
