#pragma once
#include <functional>
#include <memory>
#include <optional>
#include <string>

#include "panel/PanelBinding.h"
#include "platform/graphics/Color.h"
#include "platform/ui/Event.h"
#include "platform/ui/EventMonitor.h"
#include "platform/ui/TextField.h"
#include "platform/ui/View.h"

namespace vintrel {

// The panel's search text field. It becomes first responder only when focus was asked for (a
// click, an accessibility press, a focus request, redirected typing or Tab reaching it), so the
// window never focuses it by itself. While it edits, the caret takes the field's text colour.
class DashboardSearchTextField : public ui::TextField {
public:
    static const graphics::Color textColour;

    static std::shared_ptr<DashboardSearchTextField> create() { return make<DashboardSearchTextField>(graphics::Rect{}); }

    // The medium system font of `size` points for the text and the placeholder; nothing is
    // touched when the size is unchanged.
    void setSearchFontSize(double size);
    // Makes the field the focused, editing input; true when it is.
    bool focusForInput();
    // Tints (and untints) the window's shared field editor's caret.
    void configureEditor();
    void restoreEditorAppearance();
    bool allowsExplicitFocus() const { return allowsExplicitFocus_; }
    void setAllowsExplicitFocus(bool allows) { allowsExplicitFocus_ = allows; }

    bool acceptsFirstResponder() const override { return allowsExplicitFocus_ && ui::TextField::acceptsFirstResponder(); }
    // Tab asks for the focus: the field is a stop of the key view loop.
    bool canBecomeKeyView() const override { return ui::TextField::acceptsFirstResponder(); }
    bool takeKeyboardFromLoop() override { return focusForInput(); }
    bool acceptsFirstMouse(const ui::Event&) override { return true; }
    void mouseDown(const ui::Event& event) override;
    bool accessibilityPerformPress() override { return focusForInput(); }

protected:
    explicit DashboardSearchTextField(const graphics::Rect& frame) : ui::TextField(frame) {}
    friend class ui::View;

private:
    // The editor whose caret colour was changed, and its colour before.
    ui::FieldEditor* tintedEditor_ = nullptr;
    std::optional<graphics::Color> originalInsertionPointColor_;
    bool allowsExplicitFocus_ = false;
    double fontSize_ = 0;
};

// Hosts the search text field: edits the query through the host's binding, hands Return,
// keypad Enter, the arrows and the context-menu keys (Menu, Shift+F10) to the host's key
// handler and redirects ordinary typing anywhere in the window into the field, both through one
// key-down monitor that lives as long as this view. Main thread only.
class DashboardSearchField : public ui::View {
public:
    struct Inputs {
        PanelBinding<std::string> query;
        // When false neither key routing nor typing redirection happens.
        bool acceptsTyping = true;
        double fontSize = 12;
        // Every change of the value asks the field to take focus.
        std::int64_t focusRequest = 0;
        std::function<bool(const ui::Event&)> onApplicationKeyDown;
    };

    // The field's delegate and the monitor's handler; holds the field weakly.
    class Coordinator {
    public:
        Coordinator(PanelBinding<std::string> query, bool acceptsTyping,
                    std::function<bool(const ui::Event&)> onApplicationKeyDown)
            : query(std::move(query)), acceptsTyping(acceptsTyping), onApplicationKeyDown(std::move(onApplicationKeyDown)) {}
        ~Coordinator() { stopMonitoring(); }

        PanelBinding<std::string> query;
        bool acceptsTyping;
        std::function<bool(const ui::Event&)> onApplicationKeyDown;
        std::int64_t focusRequest = 0;
        std::weak_ptr<DashboardSearchTextField> field;

        // The monitor holds the coordinator weakly: it never keeps it alive.
        static void startMonitoring(const std::shared_ptr<Coordinator>& coordinator);
        void stopMonitoring();
        bool isMonitoring() const { return monitor_ != 0; }
        bool handleApplicationKeyDown(const ui::Event& event);
        bool handleTyping(const ui::Event& event);
        void controlTextDidChange();
        void controlTextDidBeginEditing();
        void controlTextDidEndEditing();

    private:
        // The window of the field when it is the key window and the event's own.
        std::shared_ptr<ui::Window> eligibleWindow(const ui::Event& event) const;
        ui::EventMonitor::Token monitor_ = 0;
    };

    static std::shared_ptr<DashboardSearchField> create(const Inputs& inputs);
    ~DashboardSearchField() override;

    void update(const Inputs& inputs);
    // Removes the monitor and gives the field editor its caret colour back.
    void dismantle();

    const std::shared_ptr<DashboardSearchTextField>& field() const { return field_; }
    const std::shared_ptr<Coordinator>& coordinator() const { return coordinator_; }

    void layout() override;

protected:
    explicit DashboardSearchField(const graphics::Rect& frame) : ui::View(frame) {}
    friend class ui::View;

private:
    void build(const Inputs& inputs);
    std::shared_ptr<DashboardSearchTextField> field_;
    std::shared_ptr<Coordinator> coordinator_;
};

}  // namespace vintrel
