/*
 * Checks the command with which a page asks for an update, from reading the language through
 * prompt, installation and restart to the answer the page receives. A FakeUpdatePlatform supplies
 * the offer, the user's choice and the errors, and records prompts, notices and steps for the
 * tests to compare. Some tests call check_for_update directly and get the answer as its return
 * value. Others register the command with a Dispatcher, where the answer arrives only after the
 * fake main thread has run its posted work.
 */
#include "core/update_command.h"

#include <gtest/gtest.h>

#include "core/bridge_router.h"
#include "core/host_commands.h"
#include "fake_main_thread.h"
#include "fake_save_dialog.h"
#include "fake_update_platform.h"

namespace brv {
namespace {

using testing::FakeSaveDialog;
using testing::FakeUpdatePlatform;
using testing::Restarted;

// The first version is the offered one and the second the installed one. Both appear literally in
// the expected prompts below and in the step "install 1.2.0", so they must be changed together.
const ReleaseOffer kOffer{"1.2.0", "1.1.0", {"https://updates.test/r", "sig"}};

BridgeCall check_call(const std::string& language) { return {"check_for_update", Json{{"language", language}}}; }

struct PromptCase {
  const char* language;
  UpdatePrompt prompt;
};

// GoogleTest finds this by argument-dependent lookup, so it has to stay in the namespace of
// PromptCase. The quotes keep the spaces of " DE " and the empty language visible in the output.
void PrintTo(const PromptCase& prompt, std::ostream* out) { *out << '"' << prompt.language << '"'; }

class UpdatePromptLanguage : public ::testing::TestWithParam<PromptCase> {};

const UpdatePrompt kGermanPrompt{"Update verfügbar",
                                 "Version 1.2.0 ist verfügbar (installiert: 1.1.0).\n\n"
                                 "Jetzt aktualisieren? Die App startet danach neu.",
                                 "Jetzt aktualisieren", "Später"};
const UpdatePrompt kEnglishPrompt{"Update available",
                                  "Version 1.2.0 is available (installed: 1.1.0).\n\n"
                                  "Update now? The app will restart afterwards.",
                                  "Update now", "Later"};

// Leaves platform.accept untouched, which the fake takes as declining. The flow therefore ends
// after the prompt, with "check" as its one step.
TEST_P(UpdatePromptLanguage, AsksInThePagesLanguageAndDecliningAnswersNull) {
  FakeUpdatePlatform platform;
  platform.offer = kOffer;
  auto answer = check_for_update(check_call(GetParam().language), platform);
  // The same answer as when there is no newer release, so the page cannot tell a declined update
  // from an installation that is up to date.
  EXPECT_EQ(answer.envelope(), (Json{{"ok", nullptr}}));
  // Has to be an assertion that ends the test, since front() on an empty vector is undefined.
  ASSERT_EQ(platform.prompts.size(), 1u);
  const UpdatePrompt& shown = platform.prompts.front();
  const UpdatePrompt& expected = GetParam().prompt;
  EXPECT_EQ(shown.title, expected.title);
  EXPECT_EQ(shown.text, expected.text);
  EXPECT_EQ(shown.ok_label, expected.ok_label);
  EXPECT_EQ(shown.cancel_label, expected.cancel_label);
  EXPECT_EQ(platform.steps, std::vector<std::string>{"check"}) << "a declined update was installed";
  EXPECT_TRUE(platform.notices.empty());
}

// Case and surrounding spaces do not matter, and what follows a hyphen or underscore is ignored:
// "de_ch" counts as "de". "deu" merely begins with the same letters, so it gets English, as does
// an empty language.
INSTANTIATE_TEST_SUITE_P(Languages, UpdatePromptLanguage,
                         ::testing::Values(PromptCase{"de", kGermanPrompt}, PromptCase{" DE ", kGermanPrompt},
                                           PromptCase{"de-DE", kGermanPrompt}, PromptCase{"de_ch", kGermanPrompt},
                                           PromptCase{"deu", kEnglishPrompt}, PromptCase{"en", kEnglishPrompt},
                                           PromptCase{"", kEnglishPrompt}));

// No offer is set on the platform, which stands for a check that found nothing newer.
TEST(CheckForUpdate, NoNewerReleaseAnswersNullWithoutADialog) {
  FakeUpdatePlatform platform;
  EXPECT_EQ(check_for_update(check_call("de"), platform).envelope(), (Json{{"ok", nullptr}}));
  EXPECT_TRUE(platform.prompts.empty());
}

TEST(CheckForUpdate, AnAcceptedUpdateIsInstalledAndThenTheProgramRestartsWithoutAnswering) {
  FakeUpdatePlatform platform;
  platform.offer = kOffer;
  platform.accept = true;
  // The fake throws Restarted where a real restart would end the program, so the exception proves
  // that no answer was returned.
  EXPECT_THROW(check_for_update(check_call("en"), platform), Restarted);
  // The order matters: a restart before the installation would only bring back the old version.
  EXPECT_EQ(platform.steps, (std::vector<std::string>{"check", "install 1.2.0", "restart"}));
  EXPECT_TRUE(platform.notices.empty());
}

// The points at which the flow can fail, in the order it reaches them. The first two come before
// the prompt, the others after the user accepted.
enum class Failing { Updater, Check, Install, Restart };

// The answer is the complete error text for the page. A null notice_title means that no notice may
// be shown.
struct FailureCase {
  Failing failing;
  const char* language;
  const char* answer;
  const char* notice_title;  // only failures after the user accepted are shown to the user
};

class UpdateFailure : public ::testing::TestWithParam<FailureCase> {};

TEST_P(UpdateFailure, AnswersTheErrorStartAndTheOperationsOwnTextAndShowsItOnceTheUserAccepted) {
  FakeUpdatePlatform platform;
  // Offer and consent are set for every case, so the flow runs as far as the one operation that is
  // made to fail.
  platform.offer = kOffer;
  platform.accept = true;
  switch (GetParam().failing) {
    case Failing::Updater: platform.updater_error = "boom"; break;
    case Failing::Check: platform.check_error = "boom"; break;
    case Failing::Install: platform.install_error = "boom"; break;
    // With an error set, the fake's restart reports it instead of throwing Restarted, so
    // check_for_update returns here and its answer can be compared.
    case Failing::Restart: platform.restart_error = "boom"; break;
  }
  auto answer = check_for_update(check_call(GetParam().language), platform);
  EXPECT_EQ(answer.envelope(), (Json{{"error", GetParam().answer}}));
  bool before_the_dialog = GetParam().failing == Failing::Updater || GetParam().failing == Failing::Check;
  // A failed updater or check leaves nothing to offer, so no prompt may appear. Later failures
  // follow exactly one prompt.
  EXPECT_EQ(platform.prompts.size(), before_the_dialog ? 0u : 1u);
  if (!GetParam().notice_title) {
    EXPECT_TRUE(platform.notices.empty());
    return;
  }
  ASSERT_EQ(platform.notices.size(), 1u);
  EXPECT_EQ(platform.notices.front().title, GetParam().notice_title);
  // The user reads the same text that the page gets. The title is its opening without the detail,
  // for example "Update could not be installed" without ": boom".
  EXPECT_EQ(platform.notices.front().text, GetParam().answer);
  EXPECT_EQ(platform.notices.front().button_label, "OK");
}

// A failed restart is reported with the words of a failed installation, so the page sees no
// difference between the two.
INSTANTIATE_TEST_SUITE_P(
    Operations, UpdateFailure,
    ::testing::Values(
        FailureCase{Failing::Updater, "de", "Update-Prüfung konnte nicht gestartet werden: boom", nullptr},
        FailureCase{Failing::Updater, "en", "Update check could not be started: boom", nullptr},
        FailureCase{Failing::Check, "de", "Update-Prüfung fehlgeschlagen: boom", nullptr},
        FailureCase{Failing::Check, "en", "Update check failed: boom", nullptr},
        FailureCase{Failing::Install, "de", "Update konnte nicht installiert werden: boom",
                    "Update konnte nicht installiert werden"},
        FailureCase{Failing::Install, "en", "Update could not be installed: boom", "Update could not be installed"},
        FailureCase{Failing::Restart, "de", "Update konnte nicht installiert werden: boom",
                    "Update konnte nicht installiert werden"}));

// The name becomes part of the test's name, so it may hold only letters, digits and underscores.
struct ArgumentCase {
  const char* name;
  // Covers both forms in which a page call can carry its argument, a JSON value or raw bytes.
  std::variant<Json, RawBody> argument;
  const char* answer;
};

void PrintTo(const ArgumentCase& argument, std::ostream* out) { *out << argument.name; }

class UpdateArguments : public ::testing::TestWithParam<ArgumentCase> {};

// Through the dispatcher, as the page reaches the command: the argument texts name the command
// and the key, and nothing of the update check runs.
TEST_P(UpdateArguments, AWrongArgumentIsAnsweredBeforeTheUpdaterIsAsked) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  FakeUpdatePlatform platform;
  FakeSaveDialog dialog;
  PendingExportPath state;
  // The dialog and the export path are there because all host commands are registered together.
  // This command works with the platform.
  register_host_commands(dispatcher, {dialog, state, platform});
  std::optional<BridgeAnswer> answer;
  // True means that a handler took the call, not that it succeeded: in these cases the answer that
  // follows is an error.
  ASSERT_TRUE(dispatcher.invoke_handler({"check_for_update", GetParam().argument},
                                        [&answer](BridgeAnswer given) { answer = std::move(given); }));
  main.run_posted();
  ASSERT_TRUE(answer);
  EXPECT_EQ(answer->envelope(), (Json{{"error", GetParam().answer}}));
  // Counts the updaters that were requested. Zero shows that the argument is checked before the
  // platform is touched at all.
  EXPECT_EQ(platform.updaters, 0);
}

// A key with the value null is reported as a wrong type, not as missing. Raw bytes are refused as
// a whole, even though 'd', 'e' would spell a valid language.
INSTANTIATE_TEST_SUITE_P(
    Arguments, UpdateArguments,
    ::testing::Values(
        ArgumentCase{"missing", Json::object(), "command check_for_update, argument `language`: missing required key"},
        ArgumentCase{"number", Json{{"language", 7}},
                     "command check_for_update, argument `language`: expected a string, got number"},
        ArgumentCase{"null", Json{{"language", nullptr}},
                     "command check_for_update, argument `language`: expected a string, got null"},
        ArgumentCase{"raw_body", raw_body_of({'d', 'e'}),
                     "command check_for_update, argument `language`: expected a JSON object, but the call sent raw bytes"}),
    [](const auto& info) { return std::string(info.param.name); });

// The unknown key "state" must neither cause an error nor disturb the language, which the German
// title shows.
TEST(CheckForUpdate, ExtraKeysChangeNothing) {
  FakeUpdatePlatform platform;
  platform.offer = kOffer;
  check_for_update({"check_for_update", Json{{"language", "de"}, {"state", "x"}}}, platform);
  ASSERT_EQ(platform.prompts.size(), 1u);
  EXPECT_EQ(platform.prompts.front().title, "Update verfügbar");
}

TEST(CheckForUpdate, IsThePagesOwnCommandOnTheAsyncRuntimeAndTheUpdatersPageCommandsStayRefused) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  FakeUpdatePlatform platform;
  // Makes the one permitted command end early with a known text, so its answer shows that it
  // really reached the platform.
  platform.check_error = "offline";
  FakeSaveDialog dialog;
  PendingExportPath state;
  register_host_commands(dispatcher, {dialog, state, platform});
  CommandAuthority authority(shell_permission_manifests());
  std::map<std::string, Json> answers;
  // The variants with a capital letter and with a trailing space check that names are matched
  // exactly. The dotted names must be stopped by the permission check before the dispatcher looks
  // for them.
  for (const char* name : {"check_for_update", "Check_for_update", "check_for_update ", "updater.check",
                           "updater.download_and_install", "dialog.message"}) {
    // The name is captured by value because the loop variable has moved on when a posted answer
    // arrives. The map is captured by reference and outlives the run of the loop below.
    route_bridge_call(authority, dispatcher, {name, Json{{"language", "en"}}},
                      [&answers, name](BridgeAnswer answer) { answers[name] = answer.envelope(); });
  }
  // Has to be checked before run_posted. An answer already present here would mean that the update
  // check had run inside the page's call and held it up.
  EXPECT_FALSE(answers.contains("check_for_update")) << "answered inside the call";
  main.run_posted();
  // Comparing the whole map also shows that each of the six names was answered. The double space
  // in one text comes from the trailing space of the name itself.
  EXPECT_EQ(answers, (std::map<std::string, Json>{
                         {"check_for_update", {{"error", "Update check failed: offline"}}},
                         {"Check_for_update", {{"error", "Command Check_for_update not found"}}},
                         {"check_for_update ", {{"error", "Command check_for_update  not found"}}},
                         {"updater.check", {{"error", "Command updater.check not allowed by ACL"}}},
                         {"updater.download_and_install",
                          {{"error", "Command updater.download_and_install not allowed by ACL"}}},
                         {"dialog.message", {{"error", "Command dialog.message not allowed by ACL"}}},
                     }));
}

}  // namespace
}  // namespace brv
