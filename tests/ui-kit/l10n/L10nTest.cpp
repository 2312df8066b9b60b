/*
 * Tests how the interface language is chosen and how texts are looked up in it.
 * DashboardLocalization::resolve turns a stored choice and a list of preferred languages into a
 * language code, and L10n::tr depends on the same two inputs at the time of the call. The fixture
 * replaces both for the whole process, and choose() writes the stored choice straight to the
 * defaults, with no DashboardLocalization object involved.
 */
#include "ui-kit/l10n/L10n.h"

#include <limits>

#include <gtest/gtest.h>

#include "platform/foundation/Languages.h"
#include "platform/foundation/UserDefaults.h"
#include "ui-kit/l10n/DashboardLocalization.h"

namespace vintrel {
namespace {

using foundation::Languages::setPreferredLanguagesOverride;
using foundation::UserDefaults;

const char* const kRecentsRu = "\xD0\x9D\xD0\xB5\xD0\xB4\xD0\xB0\xD0\xB2\xD0\xBD\xD0\xB8\xD0\xB5";  // Недавние

// Every test runs against in-memory defaults and a pinned list of preferred languages, so
// neither the machine's settings nor its environment leak in.
class L10nTest : public ::testing::Test {
protected:
    // The store is installed as the standard one and also kept in defaults_, so that a test can
    // change the choice behind L10n::tr, which takes no defaults of its own.
    void SetUp() override {
        defaults_ = UserDefaults::inMemory();
        UserDefaults::setStandard(defaults_);
        setPreferredLanguagesOverride(std::vector<std::string>{"en-US"});
    }
    // Both overrides are process-wide, so they are undone here; otherwise later tests in the same
    // program would run with this test's store and languages.
    void TearDown() override {
        UserDefaults::setStandard(nullptr);
        setPreferredLanguagesOverride(std::nullopt);
    }
    // Writes the raw value without checking it, which lets a test store an unsupported code such
    // as "fr".
    void choose(std::string_view preference) { defaults_->setString("DashboardLanguage", preference); }

    // The same object as UserDefaults::standard() while a test runs.
    std::shared_ptr<UserDefaults> defaults_;
};

// These cases need no fixture, because resolve gets both the choice and the preferred languages as
// arguments.
TEST(DashboardLocalizationTest, ResolvePrefersTheChoiceThenThePreferredLanguages) {
    using Languages = std::vector<std::string>;
    // A supported choice wins outright: "en" stays English even when ru-RU is preferred. Otherwise
    // the first preferred language that has a table decides, matched without its region: in de-DE,
    // ru-RU, en-US the German one is skipped and ru-RU gives "ru". If none matches, or the list is
    // empty, the result is "en".
    const struct {
        std::string_view preference;
        Languages preferred;
        std::string resolved;
    } cases[] = {
        {"system", {"de-DE", "ru-RU", "en-US"}, "ru"},
        {"system", {"de-DE"}, "en"},
        {"system", {}, "en"},
        {"en", {"ru-RU"}, "en"},
        {"ru", {"en-GB"}, "ru"},
        {"fr", {"ru_RU"}, "ru"},               // an unknown choice resolves like "system"
        {"RU", {}, "en"},                      // codes match exactly, case included
        {"system", {"", "und", "zh-Hans-CN", "ru"}, "ru"},
        {"system", {"en-GB", "ru-RU"}, "en"},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(DashboardLocalization::resolve(c.preference, c.preferred), c.resolved) << c.preference;
    }
}

// Only the two language codes have a flag of their own; "system" and an unsupported code such as
// "de" share one general symbol.
TEST(DashboardLocalizationTest, FlagsForTheChoices) {
    EXPECT_EQ(DashboardLocalization::flag("en"), "\U0001F1EC\U0001F1E7");
    EXPECT_EQ(DashboardLocalization::flag("ru"), "\U0001F1F7\U0001F1FA");
    EXPECT_EQ(DashboardLocalization::flag("system"), "\U0001F310");
    EXPECT_EQ(DashboardLocalization::flag("de"), "\U0001F310");
}

TEST_F(L10nTest, PreferenceStartsFromTheStoredChoiceAndReadsUnknownOnesAsSystem) {
    // An absent value and an empty string are separate cases: nullopt leaves the key unset, while
    // "" is stored. Both read as "system".
    const struct {
        std::optional<std::string> stored;
        std::string preference;
    } cases[] = {{std::nullopt, "system"}, {"ru", "ru"}, {"en", "en"}, {"system", "system"}, {"fr", "system"}, {"", "system"}};
    for (const auto& c : cases) {
        // A new store for each case keeps the previous choice from carrying over.
        auto defaults = UserDefaults::inMemory();
        if (c.stored) defaults->setString("DashboardLanguage", *c.stored);
        DashboardLocalization localization(defaults);
        EXPECT_EQ(localization.preference(), c.preference);
        EXPECT_EQ(defaults->string("DashboardLanguage"), c.stored);  // not written back
    }
    defaults_->setInteger("DashboardLanguage", 3);  // a value of the wrong kind reads as absent
    // Built without an argument, the object reads the standard defaults, which the fixture has set
    // to defaults_.
    EXPECT_EQ(DashboardLocalization().preference(), "system");
}

TEST_F(L10nTest, SettingThePreferenceWritesEveryTimeButNotifiesOnlyOnChange) {
    DashboardLocalization localization;  // writes to UserDefaults::standard(), as the launcher's does
    std::vector<std::string> seen;
    // The observer records the value it was given together with a text looked up at that moment,
    // so one string shows both what was reported and what was already stored.
    const auto token = localization.observePreference([&](const std::string& value) {
        // The new choice is already stored when observers run, so texts re-read now are new.
        seen.push_back(value + ":" + L10n::tr("Recents"));
    });

    localization.setPreference("ru");
    localization.setPreference("ru");
    // Removing the key behind the object's back makes the next write visible. The object still
    // holds "ru", so the third call is no change for observers, yet the key must be back
    // afterwards.
    defaults_->remove("DashboardLanguage");
    localization.setPreference("ru");  // unchanged: not told, but written again
    EXPECT_EQ(defaults_->string("DashboardLanguage"), "ru");
    // Three calls leave one entry: the step from "system" to "ru". The two repeats add nothing.
    EXPECT_EQ(seen, std::vector<std::string>{std::string("ru:") + kRecentsRu});

    localization.removePreferenceObserver(token);
    // This is a real change, so a still registered observer would have made the count 2.
    localization.setPreference("en");
    EXPECT_EQ(seen.size(), 1u);
    EXPECT_EQ(localization.preference(), "en");
}

TEST_F(L10nTest, TrLooksUpTheChosenLanguageOnEveryCall) {
    EXPECT_EQ(L10n::tr("Recents"), "Recents");  // no choice stored: the system's en-US

    // Nothing is stored yet, so replacing the preferred languages alone must change the next
    // lookup. A language remembered from the first call would still give the English text.
    setPreferredLanguagesOverride(std::vector<std::string>{"de-DE", "ru-RU"});
    EXPECT_EQ(L10n::tr("Recents"), kRecentsRu);

    choose("en");
    EXPECT_EQ(L10n::tr("Recents"), "Recents");
    choose("ru");
    EXPECT_EQ(L10n::tr("Recents"), kRecentsRu);
    choose("fr");  // resolved like "system": de-DE is skipped, ru-RU wins
    EXPECT_EQ(L10n::tr("Recents"), kRecentsRu);

    choose("ru");
    EXPECT_EQ(L10n::tr("A text no table has"), "A text no table has");
    EXPECT_EQ(L10n::tr("Ready: 100%"), "Ready: 100%");  // no arguments: nothing is formatted
    EXPECT_EQ(L10n::tr("Ready: 100%%"), "Ready: 100%%");
}

TEST_F(L10nTest, TrFormatsArgumentsWithTheChosenLanguage) {
    // The language decides both which text is used and how numbers are written: 2.5 becomes "2,5"
    // in Russian and "2.5" in English. In the last case the only argument is itself "%@.app"; its
    // placeholder is kept as plain text, and the second placeholder of the key stays because no
    // argument is left for it.
    const struct {
        std::string_view language;
        std::string_view key;
        std::vector<FormatArgument> arguments;
        std::string expected;
    } cases[] = {
        {"ru", "Version %@ is available", {"2.1"}, "\xD0\x94\xD0\xBE\xD1\x81\xD1\x82\xD1\x83\xD0\xBF\xD0\xBD\xD0\xB0 "
                                                   "\xD0\xB2\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F 2.1"},
        {"en", "Version %@ is available", {"2.1"}, "Version 2.1 is available"},
        {"en", "Unsupported document version: %@", {0}, "Unsupported document version: 0"},
        {"ru", "Backup version %@ is not supported.", {std::int64_t{2}},
         "\xD0\x92\xD0\xB5\xD1\x80\xD1\x81\xD0\xB8\xD1\x8F \xD1\x80\xD0\xB5\xD0\xB7\xD0\xB5\xD1\x80\xD0\xB2\xD0\xBD"
         "\xD0\xBE\xD0\xB9 \xD0\xBA\xD0\xBE\xD0\xBF\xD0\xB8\xD0\xB8 2 \xD0\xBD\xD0\xB5 \xD0\xBF\xD0\xBE\xD0\xB4\xD0"
         "\xB4\xD0\xB5\xD1\x80\xD0\xB6\xD0\xB8\xD0\xB2\xD0\xB0\xD0\xB5\xD1\x82\xD1\x81\xD1\x8F."},
        {"ru", "Value %@", {2.5}, "Value 2,5"},  // not in a table: the key is formatted in Russian
        {"en", "Value %@", {2.5}, "Value 2.5"},
        {"en", "Could not move \xE2\x80\x9C%@\xE2\x80\x9D to Trash: %@", {"%@.app"},
         "Could not move \xE2\x80\x9C%@.app\xE2\x80\x9D to Trash: %@"},  // too few arguments; no re-scan
    };
    for (const auto& c : cases) {
        choose(c.language);
        EXPECT_EQ(L10n::tr(c.key, c.arguments), c.expected) << c.key;
    }
    // The call form of every view: one braced argument is an argument, not a language.
    choose("en");
    EXPECT_EQ(L10n::tr("Version %@ is available", {"2.1"}), "Version 2.1 is available");
    // Empty braces count as no arguments, so the placeholder stays in the text.
    EXPECT_EQ(L10n::tr("Version %@ is available", {}), "Version %@ is available");
    // The maximum is 2^64 - 1, which a signed 64-bit integer cannot hold, so unsigned arguments
    // have to keep their full range up to the printed digits.
    const std::size_t count = 12;
    EXPECT_EQ(L10n::tr("%@ of %@", {count, std::numeric_limits<std::uint64_t>::max()}), "12 of 18446744073709551615");
}

TEST_F(L10nTest, TrInAGivenLanguageIgnoresTheChoice) {
    // With English stored, a Russian result below can only come from the language passed in the
    // call.
    choose("en");
    EXPECT_EQ(L10n::tr("Recents", LanguageCode{"ru"}), kRecentsRu);
    EXPECT_EQ(L10n::tr("Recents", LanguageCode{"en"}), "Recents");
    EXPECT_EQ(L10n::tr("Recents", LanguageCode{"de"}), "Recents");  // no table: the English one
    EXPECT_EQ(L10n::tr("Not a key", LanguageCode{"ru"}), "Not a key");
}

TEST_F(L10nTest, KnownTranslationsAndDisplayedBlockTitles) {
    // The second argument is the key. The text has to equal that key's entry in one of the
    // languages, whichever is chosen now, and the match is exact, so "recents" fails on its case.
    EXPECT_TRUE(L10n::isKnownTranslation("Recents", "Recents"));
    EXPECT_TRUE(L10n::isKnownTranslation(kRecentsRu, "Recents"));
    EXPECT_FALSE(L10n::isKnownTranslation(kRecentsRu, "All Applications"));
    EXPECT_FALSE(L10n::isKnownTranslation("recents", "Recents"));
    EXPECT_TRUE(L10n::isKnownTranslation("Anything", "Anything"));  // a key is its own translation

    const char* const allRu = "\xD0\x92\xD1\x81\xD0\xB5 \xD0\xBF\xD1\x80\xD0\xB8\xD0\xBB\xD0\xBE\xD0\xB6\xD0\xB5"
                              "\xD0\xBD\xD0\xB8\xD1\x8F";  // Все приложения
    // An automatic title that is a known translation in either language is traced back to its key
    // and shown in the chosen language, so the Russian title stored earlier reads "Recents" in
    // English. A title that matches no entry is shown unchanged; one trailing space is enough to
    // prevent the match.
    const struct {
        std::string_view language;
        std::string_view title;
        bool isAutomatic;
        std::string shown;
    } cases[] = {
        {"en", kRecentsRu, true, "Recents"},
        {"en", kRecentsRu, false, kRecentsRu},  // a title the user typed stays as typed
        {"ru", "Recents", true, kRecentsRu},
        {"ru", "All Applications", true, allRu},
        {"en", allRu, true, "All Applications"},
        {"ru", "My Apps", true, "My Apps"},
        {"ru", "Recents ", true, "Recents "},
    };
    for (const auto& c : cases) {
        choose(c.language);
        EXPECT_EQ(L10n::displayBlockTitle(c.title, c.isAutomatic), c.shown) << c.title;
    }
}

}  // namespace
}  // namespace vintrel
