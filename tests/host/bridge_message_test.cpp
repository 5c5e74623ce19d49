#include "core/bridge_message.h"

#include <gtest/gtest.h>

#include "core/save_dialog.h"

namespace brv {
namespace {

TEST(BridgeMessage, LoneSurrogateEscapesBecomeTheReplacementCharacter) {
  struct Case {
    const char* json;
    const char* read;
  };
  for (auto [json, read] : {
           Case{R"("a\ud800b")", "a\xEF\xBF\xBD" "b"},
           Case{R"("\udc00")", "\xEF\xBF\xBD"},
           Case{R"("\uD83D\uDE00")", "\xF0\x9F\x98\x80"},     // a pair stays the character it encodes
           Case{R"("\ud83d\ud83d\ude00")", "\xEF\xBF\xBD\xF0\x9F\x98\x80"},
           Case{R"("\\ud800")", "\\ud800"},                    // an escaped backslash, then plain text
           Case{R"("\u00e4\n")", "\xC3\xA4\n"},
           Case{R"("x\ud800")", "x\xEF\xBF\xBD"},
       }) {
    Json parsed = parse_bridge_message(std::string("{\"language\":") + json + "}");
    ASSERT_TRUE(parsed.is_object()) << json;
    EXPECT_EQ(parsed["language"], read) << json;
  }
}

TEST(BridgeMessage, TextThatIsNoJsonStaysRefused) {
  for (const char* text : {"", "{", R"({"a":"\ud800)", "\\"}) EXPECT_TRUE(parse_bridge_message(text).is_discarded()) << text;
}

TEST(SaveDialogFilter, TheGlobMatchesTheExtensionInAnyLetterCase) {
  EXPECT_EQ(any_case_glob("wav"), "*.[wW][aA][vV]");
  EXPECT_EQ(any_case_glob("zip"), "*.[zZ][iI][pP]");
}

}  // namespace
}  // namespace brv
