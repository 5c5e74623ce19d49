/*
 * Checks how answers to bridge calls are gathered and delivered as one JSON array per turn of the
 * event loop. The tests add answers over a fake main thread, run the posted work by hand and
 * compare what the two callbacks recorded. Whether a page still wants an answer is decided when
 * the batch leaves, not when the answer is added.
 */
#include "core/answer_batch.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "fake_main_thread.h"

namespace brv {
namespace {

// The callbacks capture this, so an instance must stay where it was built. batch is declared last:
// the members it uses exist before it and outlive it.
struct Delivered {
  testing::FakeMainThread main_thread;
  unsigned shown_page = 1;
  std::vector<Json> deliveries;
  std::vector<std::string> dropped;
  AnswerBatch batch{main_thread,
                    [this](PageLoad page, std::string_view command) {
                      if (page != shown_page) dropped.emplace_back(command);
                      return page == shown_page;
                    },
                    [this](const std::string& answers) { deliveries.push_back(Json::parse(answers)); }};
};

TEST(AnswerBatch, AnswersOfOneTurnTravelTogetherEachUnderItsId) {
  Delivered page;
  page.batch.add(1, "automation_echo", "p:1", BridgeAnswer::success({{"i", 1}}));
  page.batch.add(1, "automation_fail", "p:2", BridgeAnswer::failure("Datei fehlt: Grüße.wav"));
  page.batch.add(1, "check_for_update", "p:3", BridgeAnswer::success(nullptr));
  EXPECT_TRUE(page.deliveries.empty()) << "nothing leaves before the event loop turns";
  page.main_thread.run_posted();
  ASSERT_EQ(page.deliveries.size(), 1u);
  EXPECT_EQ(page.deliveries[0], Json::parse(R"([["p:1",{"ok":{"i":1}}],["p:2",{"error":"Datei fehlt: Grüße.wav"}],["p:3",{"ok":null}]])"));

  // A second turn starts a fresh batch; answers already delivered are not sent again.
  page.batch.add(1, "automation_echo", "p:4", BridgeAnswer::success("later"));
  page.main_thread.run_posted();
  ASSERT_EQ(page.deliveries.size(), 2u);
  EXPECT_EQ(page.deliveries[1], Json::parse(R"([["p:4",{"ok":"later"}]])"));
}

TEST(AnswerBatch, AnswersToAPageThatHasGoneAreDroppedAsTheBatchLeaves) {
  Delivered page;
  page.batch.add(1, "check_for_update", "old:1", BridgeAnswer::success(nullptr));
  page.shown_page = 2;  // the page was reloaded before the batch left
  page.batch.add(2, "automation_echo", "new:1", BridgeAnswer::success(1));
  page.main_thread.run_posted();
  EXPECT_EQ(page.dropped, std::vector<std::string>{"check_for_update"});
  ASSERT_EQ(page.deliveries.size(), 1u);
  EXPECT_EQ(page.deliveries[0], Json::parse(R"([["new:1",{"ok":1}]])"));

  page.batch.add(1, "choose_export_path", "old:2", BridgeAnswer::success(false));
  page.main_thread.run_posted();
  EXPECT_EQ(page.deliveries.size(), 1u) << "a batch with no answer left is not delivered";
}

// A command's text (a system error message, say) may hold bytes that are not UTF-8; each
// becomes U+FFFD, so that the batch stays text that the page can read.
TEST(AnswerBatch, BytesThatAreNotUtf8AreReplaced) {
  Delivered page;
  // ED A0 80 would encode the surrogate U+D800, which UTF-8 forbids, so its three bytes give three
  // U+FFFD. The literal is split because b is a hex digit and would extend the escape.
  page.batch.add(1, "automation_echo", "p:1", BridgeAnswer::success("a\xED\xA0\x80" "b"));
  page.main_thread.run_posted();
  ASSERT_EQ(page.deliveries.size(), 1u);
  EXPECT_EQ(page.deliveries[0][0][1]["ok"], "a\xEF\xBF\xBD\xEF\xBF\xBD\xEF\xBF\xBD" "b");
}

}  // namespace
}  // namespace brv
