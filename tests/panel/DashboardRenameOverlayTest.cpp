// The rename dialog: the field has the keyboard and the name selected once the dialog is
// presented, the 128-character limit counts what was typed, Save trims, Return in the field
// submits unchecked, Escape cancels.
#include <gtest/gtest.h>

#include "panel/DashboardRenameOverlay.h"
#include "ui-kit/DashboardSystemDialogKit.h"
#include "ui-kit/KitTestSupport.h"

namespace vintrel::test {
namespace {

std::string repeated(const std::string& piece, int count) {
    std::string text;
    for (int i = 0; i < count; ++i) text += piece;
    return text;
}

TEST(DashboardRenameName, SaveNeedsANameWithinTheLimitAsTyped) {
    const std::string accented = "e\xCC\x81";  // one user-perceived character in two code points
    struct Case {
        std::string typed;
        bool canSave;
    };
    const Case cases[] = {
        {repeated("a", 128), true},
        {repeated("a", 129), false},
        {repeated(accented, 128), true},
        {repeated(accented, 129), false},
        {" " + repeated("a", 127) + " ", false},  // 129 as typed, though 127 after trimming
        {"  Mail  ", true},
        {"   ", false},
        {"\n\t", false},
        {"", false},
    };
    for (const auto& c : cases) EXPECT_EQ(DashboardRenameName::canSave(c.typed), c.canSave) << c.typed.size();
    EXPECT_EQ(DashboardRenameName::submitted("  Mail \n"), "Mail");
}

// The dialog as the panel shows it: entering hidden in the kit's modal, then presented.
class DashboardRenameOverlayTest : public KitTest {
protected:
    void SetUp() override {
        KitTest::SetUp();
        dialog = DashboardRenameOverlay::create("Rename Block", "Tools", [this] { ++cancels; },
                                                [this](const std::string& name) { saved.push_back(name); });
        modal = show(DashboardSystemModal::create(false, true, dialog));
        modal->setPresented(true);
        window->displayIfNeeded();
    }

    std::shared_ptr<DashboardRenameOverlay> dialog;
    std::shared_ptr<DashboardSystemModal> modal;
    int cancels = 0;
    std::vector<std::string> saved;
};

TEST_F(DashboardRenameOverlayTest, TheFieldStartsFocusedWithTheNameAndSaveTrims) {
    EXPECT_EQ(dialog->frame().size.width, DashboardRenameOverlay::dialogWidth);
    EXPECT_EQ(dialog->nameField()->stringValue(), "Tools");
    EXPECT_EQ(window->firstResponder(), dialog->nameField());
    dialog->setName("  Work  ");
    click(*dialog->saveButton());
    EXPECT_EQ(saved, std::vector<std::string>{"Work"});
}

// Typed at once, as a desktop's rename takes it: the name is selected, so the keys replace it.
TEST_F(DashboardRenameOverlayTest, TypingAtOnceReplacesTheSelectedName) {
    ASSERT_EQ(window->firstResponder(), dialog->nameField());
    harness->typeText("Zed");
    EXPECT_EQ(dialog->name(), "Zed");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    harness->pressKey(kReturn);
    EXPECT_EQ(saved, std::vector<std::string>{"Zed"});
}

TEST_F(DashboardRenameOverlayTest, ReturnInTheFieldSubmitsEvenWhatSaveRefuses) {
    dialog->setName("   ");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    click(*dialog->saveButton());
    EXPECT_TRUE(saved.empty());
    harness->pressKey(kReturn);
    EXPECT_EQ(saved, std::vector<std::string>{""}) << "the store decides";
    dialog->setName(repeated("b", 129));
    harness->pressKey(kReturn);
    ASSERT_EQ(saved.size(), 2u);
    EXPECT_EQ(saved.back(), repeated("b", 129));
}

TEST_F(DashboardRenameOverlayTest, EscapeCancelsAndTypingFollowsTheLimit) {
    dialog->setName(repeated("c", 127));
    harness->typeText("d");
    EXPECT_EQ(dialog->name(), repeated("c", 127) + "d");
    EXPECT_TRUE(dialog->saveButton()->isEnabled());
    harness->typeText("e");
    EXPECT_FALSE(dialog->saveButton()->isEnabled());
    harness->pressKey(kEscape);
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(saved.empty());
}

// Tab walks the field, Cancel and Save in reading order and round again; Shift+Tab walks back;
// Space presses the button that has the keyboard.
TEST_F(DashboardRenameOverlayTest, TabWalksTheFieldAndTheButtons) {
    const std::vector<std::shared_ptr<ui::Responder>> order{dialog->cancelButton(), dialog->saveButton(),
                                                             dialog->nameField()};
    for (const auto& next : order) {
        harness->pressKey(kTab, 0, "\t");
        EXPECT_EQ(window->firstResponder(), next);
    }
    harness->pressKey(kShiftTab, kXShift);
    EXPECT_EQ(window->firstResponder(), dialog->saveButton());
    harness->pressKey(kShiftTab, kXShift);
    EXPECT_EQ(window->firstResponder(), dialog->cancelButton());
    harness->pressKey(kSpace, 0, " ");
    EXPECT_EQ(cancels, 1);
    EXPECT_TRUE(saved.empty());
}

}  // namespace
}  // namespace vintrel::test
