/*
 * Checks how bridge calls reach their commands and how the answers come back. A command is
 * registered to run either within the call or on the async runtime; the answer of an async one
 * arrives only once the test runs the fake main thread's posted work. The routing cases put the
 * command authority in front of the dispatcher and so tell refused names from unknown ones.
 */
#include "core/dispatcher.h"

#include <gtest/gtest.h>

#include <stdexcept>
#include <thread>

#include "core/automation_commands.h"
#include "core/bridge_router.h"
#include "fake_main_thread.h"

namespace brv {
namespace {

// Keeps the answer and the thread it came on. The responder captures this, so a recorder must
// outlive a late answer. An empty answer means that nobody has answered, which differs from an
// answer that reports an error.
struct Recorder {
  std::optional<BridgeAnswer> answer;
  std::thread::id thread;
  Responder responder() {
    return [this](BridgeAnswer given) {
      answer = std::move(given);
      thread = std::this_thread::get_id();
    };
  }
};

// Without args the call carries an empty object, just as a message without args is read.
BridgeCall json_call(std::string command, Json args = Json::object()) { return {std::move(command), std::move(args)}; }

TEST(Dispatcher, InCallCommandAnswersBeforeItReturns) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  dispatcher.add("twice", Dispatcher::Runs::InCall,
                 [](const BridgeCall& call) { return BridgeAnswer::success(std::get<Json>(call.argument)["n"].get<int>() * 2); });
  Recorder recorder;
  // Nothing runs the main thread here, so the answer must be given inside invoke_handler: n = 21
  // comes back as 42.
  ASSERT_TRUE(dispatcher.invoke_handler(json_call("twice", {{"n", 21}}), recorder.responder()));
  ASSERT_TRUE(recorder.answer);
  EXPECT_EQ(recorder.answer->envelope(), (Json{{"ok", 42}}));
}

TEST(Dispatcher, AsyncCommandRunsOffTheCallerAndAnswersOnTheMainThread) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  std::thread::id ran_on;
  dispatcher.add("where", Dispatcher::Runs::OnAsyncRuntime, [&ran_on](const BridgeCall&) {
    ran_on = std::this_thread::get_id();
    return BridgeAnswer::success(true);
  });
  Recorder recorder;
  ASSERT_TRUE(dispatcher.invoke_handler(json_call("where"), recorder.responder()));
  EXPECT_FALSE(recorder.answer) << "answered before the main thread ran";
  main.run_posted();
  ASSERT_TRUE(recorder.answer);
  EXPECT_EQ(recorder.answer->envelope(), (Json{{"ok", true}}));
  // run_posted runs the answer on the test's own thread, which plays the main thread. The command
  // must have run on another one. ran_on is read only now, after the answer shows that the command
  // has finished.
  EXPECT_NE(ran_on, std::this_thread::get_id());
  EXPECT_EQ(recorder.thread, std::this_thread::get_id());
}

TEST(Dispatcher, ThrowingCommandAnswersItsTextAndTheDispatcherGoesOn) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  // The return type is spelled out because a body that only throws would be deduced as void. The
  // exception's text must come back as the error.
  dispatcher.add("broken", Dispatcher::Runs::OnAsyncRuntime,
                 [](const BridgeCall&) -> BridgeAnswer { throw std::runtime_error("disk full"); });
  Recorder recorder;
  dispatcher.invoke_handler(json_call("broken"), recorder.responder());
  main.run_posted();
  ASSERT_TRUE(recorder.answer);
  EXPECT_EQ(recorder.answer->envelope(), (Json{{"error", "disk full"}}));
}

// Names match exactly: another letter case, a trailing space or a missing letter is a different
// name. False leaves the answer to the caller, so the responder must stay unused or the call could
// be answered twice.
TEST(Dispatcher, UnknownNamesAreDeclinedWithoutAnswering) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  dispatcher.add("check_for_update", Dispatcher::Runs::InCall, [](const BridgeCall&) { return BridgeAnswer::success(nullptr); });
  for (const char* name : {"Check_for_update", "check_for_update ", "", "check_for_updat"}) {
    Recorder recorder;
    EXPECT_FALSE(dispatcher.invoke_handler(json_call(name), recorder.responder())) << name;
    EXPECT_FALSE(recorder.answer) << name;
  }
}

struct RouteCase {
  const char* command;
  Json expected;
};

void PrintTo(const RouteCase& route, std::ostream* out) { *out << route.command; }

class BridgeRouting : public ::testing::TestWithParam<RouteCase> {};

// Every case sends the argument text "nope": automation_echo gives the whole object back,
// automation_fail makes the text its error.
TEST_P(BridgeRouting, AnswersOwnCommandsRefusesShellCommandsAndRejectsUnknownNames) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  register_automation_commands(dispatcher);
  CommandAuthority authority(shell_permission_manifests());
  Recorder recorder;
  route_bridge_call(authority, dispatcher, json_call(GetParam().command, {{"text", "nope"}}), recorder.responder());
  ASSERT_TRUE(recorder.answer);
  EXPECT_EQ(recorder.answer->envelope(), GetParam().expected);
}

// A name such as window.set_title is refused by the authority before the dispatcher can report it
// missing. "window" has no dot, "window." nothing after it and "windowx" is another prefix, so
// these are not taken for shell commands and end as not found, like no_such_command.
INSTANTIATE_TEST_SUITE_P(
    Commands, BridgeRouting,
    ::testing::Values(RouteCase{"automation_echo", {{"ok", {{"text", "nope"}}}}},
                      RouteCase{"automation_fail", {{"error", "nope"}}},
                      RouteCase{"window.set_title", {{"error", "Command window.set_title not allowed by ACL"}}},
                      RouteCase{"event.listen", {{"error", "Command event.listen not allowed by ACL"}}},
                      RouteCase{"opener.open_url", {{"error", "Command opener.open_url not allowed by ACL"}}},
                      RouteCase{"dialog.save", {{"error", "Command dialog.save not allowed by ACL"}}},
                      RouteCase{"updater.check", {{"error", "Command updater.check not allowed by ACL"}}},
                      RouteCase{"window", {{"error", "Command window not found"}}},
                      RouteCase{"window.", {{"error", "Command window. not found"}}},
                      RouteCase{"windowx.set_title", {{"error", "Command windowx.set_title not found"}}},
                      RouteCase{"no_such_command", {{"error", "Command no_such_command not found"}}}));

TEST(AutomationCommands, DigestHashesTheRawBodyOnTheAsyncRuntime) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  register_automation_commands(dispatcher);
  Recorder recorder;
  dispatcher.invoke_handler({"automation_digest", raw_body_of({'a', 'b', 'c'})}, recorder.responder());
  main.run_posted();
  ASSERT_TRUE(recorder.answer);
  // The expected value is the published SHA-256 of the three bytes "abc".
  EXPECT_EQ(recorder.answer->envelope(),
            (Json{{"ok",
                   {{"length", 3}, {"sha256", "ba7816bf8f01cfea414140de5dae2223b00361a396177a9cb410ff61f20015ad"}}}}));
}

TEST(AutomationCommands, JsonCommandsRefuseARawBody) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  register_automation_commands(dispatcher);
  Recorder recorder;
  dispatcher.invoke_handler({"automation_echo", raw_body_of({1, 2})}, recorder.responder());
  // The refusal is there without run_posted, so it was given within the call. A raw body holds no
  // JSON object and must be turned away before the command reads one.
  ASSERT_TRUE(recorder.answer);
  EXPECT_FALSE(recorder.answer->ok);
  EXPECT_EQ(recorder.answer->error, "command automation_echo expects a JSON argument object");
}

}  // namespace
}  // namespace brv
