/*
 * Checks how a JSON message from the page is read into an id and either a bridge call or the text
 * of a refusal. The id is read apart from the outcome, so that a refused message can still be
 * answered. The cases cover lone surrogates, missing or wrongly typed members and the limit on
 * nesting. The glob for the save dialog's filter is tested here as well.
 */
#include "core/bridge_message.h"

#include <gtest/gtest.h>

#include "core/save_dialog.h"

namespace brv {
namespace {

constexpr const char* kId = "9b1c:17";

// args goes in as raw JSON text, so escapes and nesting reach the parser exactly as a case spells
// them.
std::string message_with_args(const std::string& args) {
  return std::string(R"({"id":")") + kId + R"(","command":"automation_echo","args":)" + args + "}";
}

// levels arrays or objects, one inside the other, around a number.
std::string nested(std::size_t levels, bool objects) {
  std::string text;
  // An object level takes six characters, five to open and one to close, and the number one more:
  // two levels give 13.
  text.reserve(levels * 6 + 1);
  for (std::size_t level = 0; level < levels; ++level) text += objects ? R"({"a":)" : "[";
  text += "1";
  text.append(levels, objects ? '}' : ']');
  return text;
}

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
    auto read_message = read_bridge_message(message_with_args(std::string("{\"language\":") + json + "}")).call;
    ASSERT_TRUE(std::holds_alternative<BridgeCall>(read_message)) << json;
    EXPECT_EQ(std::get<Json>(std::get<BridgeCall>(read_message).argument)["language"], read) << json;
  }
}

TEST(BridgeMessage, AMessageThatNamesNoCommandIsRefused) {
  // Broken JSON, a text cut off inside an escape and valid JSON without a string command all get
  // the same refusal.
  for (const char* text : {"", "{", R"({"command":"a","args":{"a":"\ud800)", "\\", "[]", R"({"args":{}})",
                           R"({"command":1,"args":{}})"})
    EXPECT_EQ(std::get<std::string>(read_bridge_message(text).call), "malformed bridge call") << text;
}

TEST(BridgeMessage, MissingArgsAreAnEmptyObject) {
  auto read_message = read_bridge_message(R"({"id":"1","command":"check_for_update"})").call;
  ASSERT_TRUE(std::holds_alternative<BridgeCall>(read_message));
  EXPECT_EQ(std::get<BridgeCall>(read_message).command, "check_for_update");
  EXPECT_EQ(std::get<Json>(std::get<BridgeCall>(read_message).argument), Json::object());
}

// Only the id of the outermost object counts: "inner" belongs to the arguments and is passed over
// although it comes first. A number, an empty string or no id at all reads as empty.
TEST(BridgeMessage, TheIdIsReadWhenItIsANonEmptyString) {
  struct Case {
    const char* text;
    const char* id;
  };
  for (auto [text, id] : {
           Case{R"({"id":"a1:2","command":"automation_echo"})", "a1:2"},
           Case{R"({"command":"automation_echo","args":{"id":"inner"},"id":"outer"})", "outer"},
           Case{R"({"id":"x"})", "x"},  // refused, but its refusal can be answered
           Case{R"({"id":7,"command":"automation_echo"})", ""},
           Case{R"({"id":"","command":"automation_echo"})", ""},
           Case{R"({"command":"automation_echo"})", ""},
           Case{R"(["id"])", ""},
       })
    EXPECT_EQ(read_bridge_message(text).id, id) << text;
}

// Copying or printing a value recurses once per level: a page that chose the depth could
// exhaust the host's stack, so nesting is bounded while parsing.
TEST(BridgeMessage, NestingIsBoundedWhileParsing) {
  const std::string too_deep = "malformed bridge call: nested deeper than 256 levels";
  struct Case {
    const char* name;
    std::string text;
    bool read;
    std::string id = kId;  // the refusal too goes back to the call that sent the message
  };
  // message_with_args adds one level, so with the 256 named in the refusal 255 levels of arguments
  // pass and 256 do not. An id that follows the deep part must still be found, while brackets
  // inside a string do not count as levels.
  for (const auto& [name, text, read, id] : {
           // The envelope is the first level.
           Case{"objects up to the bound", message_with_args(nested(kMaxMessageDepth - 1, true)), true},
           Case{"arrays up to the bound", message_with_args(nested(kMaxMessageDepth - 1, false)), true},
           Case{"objects one level deeper", message_with_args(nested(kMaxMessageDepth, true)), false},
           Case{"arrays one level deeper", message_with_args(nested(kMaxMessageDepth, false)), false},
           Case{"100,000 levels of objects", message_with_args(nested(100'000, true)), false},
           Case{"100,000 levels of arrays", message_with_args(nested(100'000, false)), false},
           // No JSON text: not even its id can be read.
           Case{"100,000 levels that never close", message_with_args(std::string(100'000, '[')), false, ""},
           Case{"100,000 levels before the command and the id",
                R"({"args":)" + nested(100'000, false) + R"(,"command":"a","id":")" + kId + R"("})", false},
           Case{"brackets inside a string", message_with_args(R"({"text":")" + std::string(100'000, '[') + R"("})"), true},
       }) {
    auto [read_id, read_message] = read_bridge_message(text);
    EXPECT_EQ(read_id, id) << name;
    if (read) {
      ASSERT_TRUE(std::holds_alternative<BridgeCall>(read_message)) << name;
      // Only messages within the bound get here, so parsing and dumping them recurses to a limited
      // depth.
      EXPECT_EQ(std::get<Json>(std::get<BridgeCall>(read_message).argument).dump(), Json::parse(text)["args"].dump()) << name;
    } else {
      ASSERT_TRUE(std::holds_alternative<std::string>(read_message)) << name;
      EXPECT_EQ(std::get<std::string>(read_message), too_deep) << name;
    }
  }
}

TEST(SaveDialogFilter, TheGlobMatchesTheExtensionInAnyLetterCase) {
  EXPECT_EQ(any_case_glob("wav"), "*.[wW][aA][vV]");
  EXPECT_EQ(any_case_glob("zip"), "*.[zZ][iI][pP]");
}

}  // namespace
}  // namespace brv
