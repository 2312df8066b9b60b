/*
 * Checks how the user's preferred languages are worked out from locale variables and turned into
 * identifiers such as "ru-RU". Single locale names are converted first, then whole environments,
 * where order, precedence and duplicates matter. The environment is passed in as a lookup
 * function, so these cases do not touch the variables of the running process. An override can
 * replace the whole result, and a last test reduces an identifier to its bare language code.
 */
#include "platform/foundation/Languages.h"

#include <map>

#include <gtest/gtest.h>

namespace vintrel::foundation {
namespace {

using Env = std::map<std::string, std::string>;

// Answers a lookup the way getenv does, with a null pointer for a variable that is not set, so
// unset and set-but-empty stay distinct. The returned pointer refers to text inside env, which
// outlives the call.
std::vector<std::string> languagesFrom(const Env& env) {
    return Languages::preferredLanguages([&](const char* name) -> const char* {
        const auto it = env.find(name);
        return it == env.end() ? nullptr : it->second.c_str();
    });
}

// The codeset after "." and the modifier after "@" are cut off, and the region is put in upper
// case. A region is two letters or three digits: "es_419" passes and "ru_RUS" does not. "C" and
// "POSIX" name no language, with or without a codeset.
TEST(LanguagesTest, LocaleNamesBecomeLanguageIdentifiers) {
    const struct {
        std::string_view name;
        std::optional<std::string> identifier;
    } cases[] = {
        {"ru_RU.UTF-8", "ru-RU"},
        {"de_DE@euro", "de-DE"},
        {"en_US.ISO-8859-1@euro", "en-US"},
        {"pt_br", "pt-BR"},
        {"es_419", "es-419"},
        {"en", "en"},
        {"ast_ES", "ast-ES"},
        {"C", std::nullopt},
        {"POSIX", std::nullopt},
        {"C.UTF-8", std::nullopt},
        {"", std::nullopt},
        {"english", std::nullopt},
        {"ru_RUS", std::nullopt},
        {"../etc", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Languages::identifierFromLocaleName(c.name), c.identifier) << c.name;
}

// Entries of LANGUAGE come first, followed by one locale: the first non-empty of LC_ALL,
// LC_MESSAGES and LANG. So "de:ru_RU" with LANG "en_US.UTF-8" gives de, ru-RU, en-US. Empty
// entries are skipped and repeats dropped.
TEST(LanguagesTest, PreferredLanguagesFollowTheEnvironmentInOrder) {
    const struct {
        Env env;
        std::vector<std::string> languages;
    } cases[] = {
        {{{"LANG", "ru_RU.UTF-8"}}, {"ru-RU"}},
        {{{"LANGUAGE", "de:ru_RU"}, {"LANG", "en_US.UTF-8"}}, {"de", "ru-RU", "en-US"}},
        {{{"LC_ALL", "fr_FR.UTF-8"}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, {"fr-FR"}},
        {{{"LC_ALL", ""}, {"LC_MESSAGES", "de_DE"}, {"LANG", "ru_RU"}}, {"de-DE"}},
        {{{"LANG", "C"}}, {}},
        {{{"LC_ALL", "POSIX"}, {"LANG", "ru_RU"}}, {}},  // LC_ALL decides, even when it says "no language"
        {{{"LANGUAGE", "::ru::"}, {"LANG", "ru_RU.UTF-8"}}, {"ru", "ru-RU"}},
        {{{"LANGUAGE", "en_GB:en_GB"}, {"LANG", "en_GB.UTF-8"}}, {"en-GB"}},
        {{}, {}},
    };
    for (const auto& c : cases) EXPECT_EQ(languagesFrom(c.env), c.languages);
}

TEST(LanguagesTest, OverrideReplacesTheEnvironment) {
    Languages::setPreferredLanguagesOverride(std::vector<std::string>{"ru-RU", "en"});
    EXPECT_EQ(Languages::preferredLanguages(), (std::vector<std::string>{"ru-RU", "en"}));
    // The override outlives this test, so it has to be cleared or later callers in the same
    // process would still get these two languages.
    Languages::setPreferredLanguagesOverride(std::nullopt);
}

// Both "-" and "_" end the code, and the result is in lower case. "und" stands for an undetermined
// language and therefore gives no code.
TEST(LanguagesTest, LanguageCodeOfAnIdentifier) {
    const struct {
        std::string_view identifier;
        std::optional<std::string> code;
    } cases[] = {
        {"en-GB", "en"},
        {"ru_RU", "ru"},
        {"ru-RU.UTF-8", "ru"},
        {"zh-Hans-CN", "zh"},
        {"EN", "en"},
        {"de", "de"},
        {"", std::nullopt},
        {"und-US", std::nullopt},
        {"123", std::nullopt},
        {"-", std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(Languages::languageCode(c.identifier), c.code) << c.identifier;
}

}  // namespace
}  // namespace vintrel::foundation
