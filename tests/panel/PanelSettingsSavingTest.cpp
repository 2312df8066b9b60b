// Saving settings registers the shortcut first: a refused shortcut never reaches the document,
// a refused save leaves the stored shortcut registered.
#include <gtest/gtest.h>

#include "panel/PanelSettingsSaving.h"
#include "shell/DashboardHotKey.h"
#include "store/StoreTestSupport.h"
#include "support/InterfaceLanguage.h"
#include "PanelFakes.h"

namespace vintrel::testing {
namespace {

// Both modifiers are fixed, so two shortcuts made here differ only in key code and key text, as 49
// "Space" and 12 "Q" do below.
DashboardShortcut shortcut(std::uint32_t keyCode, std::string key) {
    return DashboardShortcut{keyCode, DashboardShortcut::command | DashboardShortcut::option, std::move(key)};
}

class PanelSettingsSavingTest : public StoreTest {
protected:
    // Each test starts with key code 49 both in the document and in the hot key. The log is
    // emptied last, so the counts in the tests cover only what a save registers.
    void SetUp() override {
        StoreTest::SetUp();
        DashboardDocument d = document({reference(1, "Mail")}, {tile(1, 1, {0, 0})});
        d.settings.shortcut = shortcut(49, "Space");
        makeStore(d, {installed("Mail")});
        hotKey.configure(store->document().settings.shortcut);
        system->registrations.clear();
    }
    // Starts from what the store holds at the time of the call, so the shortcut is the one
    // difference until a test changes more. An empty optional asks for no shortcut at all.
    DashboardSettings settingsWith(std::optional<DashboardShortcut> newShortcut) {
        DashboardSettings settings = store->document().settings;
        settings.shortcut = std::move(newShortcut);
        return settings;
    }

    // Must stay declared before the hot key, whose initializer uses it. The tests keep their own
    // reference to read the log and the chord held now.
    std::shared_ptr<FakeSystemHotKey> system = std::make_shared<FakeSystemHotKey>();
    DashboardHotKey hotKey{system};
};

TEST_F(PanelSettingsSavingTest, AnUnchangedShortcutLeavesTheHotKeyAlone) {
    DashboardSettings settings = settingsWith(shortcut(49, "Space"));
    // Another field changes too, which shows that the save went through although no registration
    // took place.
    settings.searchFontSize += 2;
    const auto result = PanelSettingsSaving::save(*store, hotKey, settings);
    EXPECT_FALSE(result.error);
    EXPECT_FALSE(result.shortcutChanged);
    EXPECT_TRUE(system->registrations.empty());
    EXPECT_EQ(store->document().settings.searchFontSize, settings.searchFontSize);
}

TEST_F(PanelSettingsSavingTest, ARefusedShortcutIsReplacedByTheStoredOneAndFlagged) {
    system->refusedKeyCodes = {12};
    DashboardSettings settings = settingsWith(shortcut(12, "Q"));
    settings.searchFontSize += 2;
    const auto result = PanelSettingsSaving::save(*store, hotKey, settings);
    EXPECT_FALSE(result.error);
    EXPECT_TRUE(result.shortcutChanged);
    EXPECT_TRUE(result.registrationFailed);
    EXPECT_EQ(store->document().settings.shortcut, shortcut(49, "Space")) << "the refused shortcut never reaches the document";
    EXPECT_EQ(store->document().settings.searchFontSize, settings.searchFontSize) << "the rest is saved";
    // One save makes two registrations: the try with key code 12, then the stored 49 again, which
    // is the one held at the end.
    ASSERT_EQ(system->registrations.size(), 2u);
    EXPECT_EQ(system->held, (FakeSystemHotKey::Chord{49, shortcut(49, "Space").modifiers}));
    // The settings passed in still ask for key code 12 while the store holds 49, and there is no
    // save error, so the message is about the shortcut.
    EXPECT_EQ(PanelSettingsSaving::launchSettingsBlockMessage(settings, *store, result.error),
              "This shortcut is already used by the desktop or another app.");
}

TEST_F(PanelSettingsSavingTest, ClearingOrChangingTheShortcutCountsAsSuccess) {
    const auto cleared = PanelSettingsSaving::save(*store, hotKey, settingsWith(std::nullopt));
    EXPECT_TRUE(cleared.shortcutChanged);
    EXPECT_FALSE(cleared.registrationFailed);
    EXPECT_FALSE(store->document().settings.shortcut);
    EXPECT_FALSE(system->held);

    // The store holds no shortcut by now, so this save goes from none to key code 12.
    const auto changed = PanelSettingsSaving::save(*store, hotKey, settingsWith(shortcut(12, "Q")));
    EXPECT_TRUE(changed.shortcutChanged);
    EXPECT_FALSE(changed.registrationFailed);
    EXPECT_EQ(store->document().settings.shortcut, shortcut(12, "Q"));
    EXPECT_EQ(PanelSettingsSaving::launchSettingsBlockMessage(settingsWith(shortcut(12, "Q")), *store, std::nullopt),
              std::nullopt);
}

TEST_F(PanelSettingsSavingTest, ARefusedSaveRegistersTheStoredShortcutAgain) {
    // Key code 12 is not refused in this test, so only the grid size can make the save fail.
    DashboardSettings settings = settingsWith(shortcut(12, "Q"));
    settings.gridSize = {0, 6};  // the store refuses it
    const auto result = PanelSettingsSaving::save(*store, hotKey, settings);
    ASSERT_TRUE(result.error);
    EXPECT_FALSE(result.error->empty());
    EXPECT_EQ(store->document().settings.shortcut, shortcut(49, "Space"));
    EXPECT_EQ(system->held, (FakeSystemHotKey::Chord{49, shortcut(49, "Space").modifiers}));

    // Counting starts afresh, so the single registration expected below belongs to the second save
    // alone.
    system->registrations.clear();
    DashboardSettings unchangedShortcut = settingsWith(shortcut(49, "Space"));
    unchangedShortcut.gridSize = {0, 6};
    EXPECT_TRUE(PanelSettingsSaving::save(*store, hotKey, unchangedShortcut).error);
    EXPECT_EQ(system->registrations.size(), 1u) << "even an unchanged shortcut is registered again after a refusal";
}

}  // namespace
}  // namespace vintrel::testing
