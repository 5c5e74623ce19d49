/*
 * Checks which language tags count as German, through one table of tags and expected answers.
 */
#include "core/language.h"

#include <gtest/gtest.h>

namespace {

struct LanguageCase {
  const char* language;
  bool german;
};

class GermanLanguage : public testing::TestWithParam<LanguageCase> {};

TEST_P(GermanLanguage, FollowsTheTagsPrefix) {
  EXPECT_EQ(brv::is_german_language(GetParam().language), GetParam().german) << '"' << GetParam().language << '"';
}

// "de" must be the whole tag or be followed by `-` or `_`, so "de-" passes and "deu" does not.
// Unicode spaces such as U+00A0 and U+3000 are trimmed at both ends; U+200B is not white space, so
// it stays and spoils the prefix.
INSTANTIATE_TEST_SUITE_P(Tags, GermanLanguage,
                         testing::Values(LanguageCase{"de", true}, LanguageCase{" DE ", true},
                                         LanguageCase{"de-DE", true}, LanguageCase{"de_ch", true},
                                         LanguageCase{"\tDe-AT\n", true}, LanguageCase{"deu", false},
                                         LanguageCase{"", false}, LanguageCase{"en", false},
                                         LanguageCase{"en-DE", false}, LanguageCase{"d e", false},
                                         LanguageCase{"de-", true}, LanguageCase{"gsw", false},
                                         LanguageCase{"\u00A0de\u3000", true},
                                         LanguageCase{"\u2028DE_de\u0085", true},
                                         LanguageCase{"\u200Bde", false}));

}  // namespace
