/*
 * Checks a body that arrives in parts but is read as one stream, and the parser for the text that
 * labels each part. A reader thread drains the body while the test plays the page and pushes the
 * next part only once it has been asked for.
 */
#include "core/chunked_body.h"

#include <gtest/gtest.h>

#include <atomic>
#include <string>
#include <thread>

namespace brv {
namespace {

RawBody text(std::string_view bytes) { return raw_body_of({bytes.begin(), bytes.end()}); }

// Zero bytes mean the end. With the default chunk of 3, "RIFF" cannot be read in one call, so
// reads and parts do not line up.
std::string read_all(ByteSource& source, std::size_t chunk = 3) {
  std::string read;
  std::vector<std::uint8_t> buffer(chunk);
  while (std::size_t count = source.read(buffer)) read.append(buffer.begin(), buffer.begin() + static_cast<long>(count));
  return read;
}

TEST(ChunkedBody, ReadsThePartsAsOneBodyAndAsksForEachNextPartOnlyOnceTheLastIsRead) {
  ChunkedBody body(std::chrono::seconds(10));
  std::atomic<int> asked = 0;
  body.push(text("RIFF"), false, [&] { asked += 1; });
  std::string read;
  std::thread reader([&] { read = read_all(body); });
  // The reader asks for the next part; the page sends it only then, as the bridge does.
  while (asked < 1) std::this_thread::yield();
  // An empty part must not look like the end: the reader has to ask for the next one.
  body.push(text(""), false, [&] { asked += 1; });
  while (asked < 2) std::this_thread::yield();
  body.push(text("data!"), true, [] { FAIL() << "the last part asks for nothing"; });
  reader.join();
  EXPECT_EQ(read, "RIFFdata!");
  EXPECT_EQ(asked, 2);
  std::vector<std::uint8_t> buffer(4);
  EXPECT_EQ(body.read(buffer), 0u) << "the end stays the end";
}

TEST(ChunkedBody, APartThatNeverComesBreaksTheBodyOffWithAText) {
  ChunkedBody body(std::chrono::milliseconds(50));
  // The callback sends nothing, so the wait for a second part runs out after 50 ms.
  body.push(text("abc"), false, [] {});
  try {
    read_all(body);
    FAIL() << "read past a missing part";
  } catch (const std::runtime_error& error) {
    EXPECT_STREQ(error.what(), "the export data stopped arriving");
  }
}

TEST(RawCallPart, ParsesCommandCallPartAndLast) {
  auto first = parse_raw_call_part("write_pending_export?call=3f2a&part=0");
  ASSERT_TRUE(first);
  EXPECT_EQ(first->command, "write_pending_export");
  EXPECT_EQ(first->call, "3f2a");
  EXPECT_EQ(first->part, 0u);
  EXPECT_FALSE(first->last);
  auto last = parse_raw_call_part("a%20b?call=x&part=12&last");
  ASSERT_TRUE(last);
  EXPECT_EQ(last->command, "a%20b");
  EXPECT_EQ(last->part, 12u);
  EXPECT_TRUE(last->last);
  // A command, call and part must all be present and not empty, the part all digits, and nothing
  // but last may follow.
  for (const char* bad : {"write_pending_export", "?call=x&part=0", "c?call=x", "c?part=0", "c?call=&part=0",
                          "c?call=x&part=", "c?call=x&part=1a", "c?call=x&part=0&more"})
    EXPECT_FALSE(parse_raw_call_part(bad)) << bad;
}

}  // namespace
}  // namespace brv
