/*
 * Tests the message that hands a start's working directory and arguments to a running instance: a
 * tag, then the parts joined by `|`, then one NUL. Most cases build a frame and parse it again,
 * others feed the parser broken frames, and the last checks the UTF-8 test on its own.
 */
#include "core/handover_message.h"

#include <gtest/gtest.h>

namespace brv {
namespace {

// The explicit length keeps the two NUL bytes, at which a plain literal would end.
const std::string kTag("\x06\x06\x00\x00", 4);

struct RoundTrip {
  const char* what;
  Handover sent;
  Handover received;
};

TEST(HandoverMessage, ArrivesAsTheRunningInstanceSplitsIt) {
  const std::string program = "/usr/bin/brelvane";
  // Nothing escapes the separator, so the split can differ from what was sent. In the last case
  // the stray \xc3 becomes one U+FFFD and \xed\xa0\x80 becomes three, one for each byte.
  for (const auto& [what, sent, received] : std::initializer_list<RoundTrip>{
           {"plain", {"/home/ada", {program, "Loop A.wav"}}, {"/home/ada", {program, "Loop A.wav"}}},
           {"program only", {"/", {program}}, {"/", {program}}},
           {"empty argument kept", {"/tmp", {program, ""}}, {"/tmp", {program, ""}}},
           {"an argument holding | arrives as two", {"/tmp", {program, "a|b.mp3"}}, {"/tmp", {program, "a", "b.mp3"}}},
           {"a working directory holding | shifts its tail into the arguments",
            {"/tmp/x|y", {program}},
            {"/tmp/x", {"y", program}}},
           {"a working directory that is not UTF-8 goes empty", {"/tmp/\xff\xfe", {program, "é.flac"}}, {"", {program, "é.flac"}}},
           {"no working directory", {"", {program}}, {"", {program}}},
           {"argument bytes that are not UTF-8 become U+FFFD",
            {"/tmp", {program, "a\xc3(b\xed\xa0\x80"}},
            {"/tmp", {program, "a\xEF\xBF\xBD(b\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD"}}},
       }) {
    EXPECT_EQ(parse_handover_frame(handover_frame(sent)), received) << what;
  }
}

TEST(HandoverMessage, FrameIsTheTagThenTheTextThenOneNul) {
  // 9 bytes of folder, 17 of program and 5 of file name, plus two separators and the NUL, make 34.
  EXPECT_EQ(handover_frame({"/home/ada", {"/usr/bin/brelvane", "x.wav"}}),
            kTag + std::string("/home/ada|/usr/bin/brelvane|x.wav\0", 34));
}

TEST(HandoverMessage, RefusesFramesThatAreNotAHandover) {
  // The parser refuses bad UTF-8 outright, while the sender replaces it.
  for (const auto& [what, frame] : std::initializer_list<std::pair<const char*, std::string>>{
           {"another tag", std::string("\x05\x06\x00\x00/tmp|p\0", 11)},
           {"no NUL at the end", kTag + "/tmp|p"},
           {"bytes after the NUL", kTag + std::string("/tmp|p\0x", 8)},
           {"text that is not UTF-8", kTag + std::string("/tmp\xff|p\0", 8)},
           {"only the tag", kTag},
           {"empty", ""},
       }) {
    EXPECT_FALSE(parse_handover_frame(frame)) << what;
  }
  EXPECT_EQ(parse_handover_frame(kTag + std::string("\0", 1)), (Handover{"", {}})) << "an empty text is a hand-over";
}

TEST(Utf8, AcceptsOnlyWellFormedSequences) {
  // The edges are U+10FFFF and U+D7FF, the last code point before the surrogates. The invalid list
  // has overlong forms, a surrogate, values beyond U+10FFFF and cut-off sequences.
  for (const char* valid : {"", "abc", "\xC3\xA9", "\xE2\x82\xAC", "\xF0\x9D\x84\x9E", "\xF4\x8F\xBF\xBF", "\xED\x9F\xBF"})
    EXPECT_TRUE(is_valid_utf8(valid)) << valid;
  for (const char* invalid : {"\xC0\x80", "\xC1\xBF", "\xE0\x80\xAF", "\xED\xA0\x80", "\xF4\x90\x80\x80", "\xF5\x80\x80\x80",
                              "\xE2\x82", "\x80", "\xFF", "a\xC3"})
    EXPECT_FALSE(is_valid_utf8(invalid)) << invalid;
}

}  // namespace
}  // namespace brv
