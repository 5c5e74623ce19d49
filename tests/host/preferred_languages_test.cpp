/*
 * Checks how locale settings become an ordered list of language tags. A map stands in for the
 * process environment, so the cases neither read nor change the real one. Single locale names are
 * tested first, then whole environments with their order of precedence.
 */
#include "core/preferred_languages.h"

#include <gtest/gtest.h>

#include <map>

namespace {

using Environment = std::map<std::string, std::string>;

// Hands the function a lookup that tells an unset variable (nullopt) from one set to an empty
// string; both kinds occur in the cases below.
std::vector<std::string> languages_of(const Environment& environment) {
  return brv::preferred_languages([&](const char* name) -> std::optional<std::string> {
    auto found = environment.find(name);
    if (found == environment.end()) return std::nullopt;
    return found->second;
  });
}

// The cut comes at the first dot or at sign, then the underscore turns into a hyphen. C and POSIX
// name no language and give an empty tag, also with a codeset behind them.
TEST(LanguageTag, DropsCodesetAndModifierAndWritesATag) {
  EXPECT_EQ(brv::language_tag("de_DE.UTF-8"), "de-DE");
  EXPECT_EQ(brv::language_tag("de_CH@euro"), "de-CH");
  EXPECT_EQ(brv::language_tag("en_US.UTF-8@latin"), "en-US");
  EXPECT_EQ(brv::language_tag("de"), "de");
  EXPECT_EQ(brv::language_tag("gsw_CH"), "gsw-CH");
  EXPECT_EQ(brv::language_tag("C.UTF-8"), "");
  EXPECT_EQ(brv::language_tag("C"), "");
  EXPECT_EQ(brv::language_tag("POSIX"), "");
  EXPECT_EQ(brv::language_tag(""), "");
}

struct EnvironmentCase {
  Environment environment;
  std::vector<std::string> languages;
};

class PreferredLanguages : public testing::TestWithParam<EnvironmentCase> {};

TEST_P(PreferredLanguages, FollowTheEnvironmentInGettextsOrder) {
  EXPECT_EQ(languages_of(GetParam().environment), GetParam().languages);
}

// A tag that comes up twice is listed once: LANGUAGE de_DE and LANG de_DE.UTF-8 both give de-DE.
// An empty item, as in fr::de, is skipped. LC_ALL set to C.UTF-8 gives no language at all, since
// it still hides the German LANG.
INSTANTIATE_TEST_SUITE_P(
    Environments, PreferredLanguages,
    testing::Values(
        EnvironmentCase{{{"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
        EnvironmentCase{{{"LANG", "en_US.UTF-8"}}, {"en-US"}},
        // LANGUAGE comes first, its whole list in order, the locale last.
        EnvironmentCase{{{"LANGUAGE", "en_GB:de"}, {"LANG", "de_DE.UTF-8"}}, {"en-GB", "de", "de-DE"}},
        EnvironmentCase{{{"LANGUAGE", "de_DE"}, {"LANG", "de_DE.UTF-8"}}, {"de-DE"}},
        EnvironmentCase{{{"LANGUAGE", ""}, {"LANG", "de_AT.UTF-8"}}, {"de-AT"}},
        EnvironmentCase{{{"LANGUAGE", "fr::de"}}, {"fr", "de"}},
        // LC_ALL before LC_MESSAGES before LANG; an empty one does not count.
        EnvironmentCase{{{"LC_ALL", "de_CH.UTF-8"}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"de-CH"}},
        EnvironmentCase{{{"LC_ALL", ""}, {"LC_MESSAGES", "fr_FR.UTF-8"}, {"LANG", "en_US.UTF-8"}}, {"fr-FR"}},
        EnvironmentCase{{{"LC_ALL", "C.UTF-8"}, {"LANG", "de_DE.UTF-8"}}, {}},
        EnvironmentCase{{{"LANG", "C"}}, {}},
        EnvironmentCase{{}, {}}));

}  // namespace
