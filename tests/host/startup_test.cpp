/*
 * Runs the host's start-up against a scripted shell instead of a real window system and checks
 * exit codes, the order of steps, the texts on standard error and the context that is built. A
 * start-up test prepares a FakeShell with the error or page behaviour it wants, calls run_host,
 * and then reads what the fake recorded. The fake plays the setup hook, a page call and the page
 * function inside its own run, so these have happened by the time run_host returns. The other
 * tests need no shell: they cover the context builder and its thread, version parsing and the
 * check of page addresses.
 */
#include "core/startup.h"

#include <gtest/gtest.h>
#include <pthread.h>
#include <sodium.h>

#include <future>
#include <regex>
#include <stdexcept>
#include <thread>

#include "brv/build_config.h"
#include "core/app_address.h"
#include "fake_main_thread.h"
#include "fake_update_platform.h"
#include "fake_save_dialog.h"
#include "private_temp_folder.h"

namespace brv {
namespace {

// The function-local static gives every caller the same object, so a test can compare a context's
// assets pointer with this address, and the store outlives the contexts that point to it.
const AssetStore& empty_store() {
  static const AssetStore store(0, {}, {}, {}, AssetEncoding::brotli);
  return store;
}

// Records what the start-up asks of the shell, and plays the event loop: it runs the
// setup hook, one page call and what the test's page does, then returns what the test
// told it to.
class FakeShell final : public Shell {
 public:
  // Holds just the dispatcher, setup hook and run steps. A window request goes to window and the
  // page commit hook leaves no trace here.
  std::vector<std::string> steps;
  // Filled before window_error is returned, so it is set even when opening the window fails. It
  // stays empty if no window was asked for.
  std::optional<WindowSettings> window;
  std::optional<BridgeAnswer> page_call_answer;
  std::optional<std::string> run_error;
  std::optional<std::string> window_error;
  std::vector<std::string> presented;
  // Runs inside run, after setup succeeded and the first page call was made. This is the place
  // from which commit_page and call can be used.
  std::function<void(FakeShell&)> page = [](FakeShell&) {};
  testing::FakeSaveDialog dialog;

  testing::FakeMainThread loop;
  MainThread& main_thread() override { return loop; }
  UpdatePlatform& update_platform() override { return updates_; }
  SaveDialog& save_dialog() override { return dialog; }
  void install_dispatcher(Router router) override {
    steps.push_back("dispatcher");
    router_ = std::move(router);
  }
  void set_page_commit_hook(std::function<void(PageLoad)> committed) override { page_committed_ = std::move(committed); }
  void set_setup_hook(std::function<std::optional<std::string>(Shell&)> setup) override {
    steps.push_back("setup hook");
    setup_ = std::move(setup);
  }
  std::optional<std::string> create_window(const WindowSettings& settings) override {
    window = settings;
    return window_error;
  }
  void present_window(const std::string& label) override { presented.push_back(label); }
  // Needs the dispatcher and the setup hook installed first, because calling an empty
  // std::function throws. A setup error ends the run before any page call, with a prefix that the
  // window failure test expects.
  std::optional<std::string> run(const AppContext& context) override {
    steps.push_back("run");
    if (auto error = setup_(*this)) return "Failed to setup app: " + *error;
    // The answer goes to a member, so it may arrive after this statement. Nothing here runs the
    // loop, so an answer that is posted there would still be absent when a test with the default
    // page looks at it.
    router_(context, {"window.set_title", Json{{"title", "x"}}}, [this](BridgeAnswer answer) { page_call_answer = answer; });
    // Must be set before the page function, since call dereferences it. It points to run's
    // argument and is therefore good only while run is active.
    context_ = &context;
    page(*this);
    return run_error;
  }

  void commit_page(PageLoad load) { page_committed_(load); }
  // One call of the page load given, answered once the loop has run its answer.
  BridgeAnswer call(PageLoad load, BridgeCall call) {
    call.page = load;
    std::optional<BridgeAnswer> answer;
    // The callback writes to a local variable, which is valid because the loop below does not
    // leave the function until the answer is there. The router has to answer at some point, or the
    // loop does not end.
    router_(*context_, std::move(call), [&answer](BridgeAnswer given) { answer = std::move(given); });
    while (!answer) loop.run_posted();
    return *answer;
  }

 private:
  testing::FakeUpdatePlatform updates_;
  Router router_;
  std::function<void(PageLoad)> page_committed_;
  const AppContext* context_ = nullptr;
  std::function<std::optional<std::string>(Shell&)> setup_;
};

const Handover kStart{"/home/ada", {"/usr/bin/brelvane"}};

TEST(Startup, InstallsDispatcherAndHookBeforeRunningAndOpensTheMainWindow) {
  testing::PrivateTempFolder folder;
  FakeShell shell;
  EXPECT_EQ(run_host(shell, empty_store(), folder.settings(), kStart), 0);
  // Comparing the whole vector checks the order and also that no step happened twice.
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"dispatcher", "setup hook", "run"}));
  ASSERT_TRUE(shell.window);
  EXPECT_EQ(shell.window->label, "main");
  EXPECT_EQ(shell.window->page, "index.html");
  EXPECT_EQ(shell.window->title, "Brelvane");
  EXPECT_EQ(shell.window->inner_width, 1440);
  EXPECT_EQ(shell.window->inner_height, 840);
  // The minimum equals the opening size, so the resizable window can grow but not shrink below
  // 1440 by 840.
  EXPECT_EQ(shell.window->min_inner_width, 1440);
  EXPECT_EQ(shell.window->min_inner_height, 840);
  EXPECT_TRUE(shell.window->resizable);
  EXPECT_FALSE(shell.window->web_view_drop_handling);
  ASSERT_TRUE(shell.page_call_answer);
  // This is the answer to the call made in FakeShell::run. The refusal shows that the installed
  // router applies the permission check before a command is reached.
  EXPECT_EQ(shell.page_call_answer->error, "Command window.set_title not allowed by ACL");
}

// Load 1 chooses the first path and writes to it, then chooses the second. Load 2 commits before
// that second path is used, so its write has to be refused.
TEST(Startup, APathChosenInTheSaveDialogIsForgottenWhenTheNextPageCommits) {
  testing::PrivateTempFolder folder;
  std::filesystem::path first = folder.path() / "first.wav", second = folder.path() / "second.wav";
  Json args{{"defaultName", "x.wav"}, {"extension", "wav"}, {"language", "en"}};
  auto body = [] { return raw_body_of(std::vector<std::uint8_t>{'R'}); };
  FakeShell shell;
  std::vector<Json> answers;
  shell.page = [&](FakeShell& page) {
    page.commit_page(1);
    // The fake dialog returns whatever is set here, so the answer must be in place before
    // choose_export_path is called.
    page.dialog.answer = {SaveDialogAnswer::Kind::Chosen, first, {}};
    answers.push_back(page.call(1, {"choose_export_path", args}).envelope());
    answers.push_back(page.call(1, {"write_pending_export", body()}).envelope());
    page.dialog.answer = {SaveDialogAnswer::Kind::Chosen, second, {}};
    answers.push_back(page.call(1, {"choose_export_path", args}).envelope());
    page.commit_page(2);
    answers.push_back(page.call(2, {"write_pending_export", body()}).envelope());
  };
  EXPECT_EQ(run_host(shell, empty_store(), folder.settings(), kStart), 0);
  // In order: the first choice, its write (success without a value), the second choice, and the
  // refused write of load 2.
  EXPECT_EQ(answers, (std::vector<Json>{{{"ok", true}}, {{"ok", nullptr}}, {{"ok", true}},
                                        {{"error", "No export path selected."}}}));
  EXPECT_TRUE(std::filesystem::exists(first));
  // Checks the disk as well as the answer: the refused write must not have created the file that
  // load 1 chose.
  EXPECT_FALSE(std::filesystem::exists(second));
}

TEST(Startup, ShellFailureIsFatalWithItsText) {
  testing::PrivateTempFolder folder;
  FakeShell shell;
  shell.run_error = "Gtk(InitFailed)";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_host(shell, empty_store(), folder.settings(), kStart), kFatalExitCode);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error while running Brelvane: Gtk(InitFailed)\n");
}

// The error passes through two layers, each adding its prefix: create_window returns "no display",
// the setup hook hands it on, run adds "Failed to setup app: ", and run_host puts "error while
// running Brelvane: " in front.
TEST(Startup, WindowFailureEndsTheStartThroughTheShell) {
  testing::PrivateTempFolder folder;
  FakeShell shell;
  shell.window_error = "no display";
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_host(shell, empty_store(), folder.settings(), kStart), kFatalExitCode);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "error while running Brelvane: Failed to setup app: no display\n");
}

TEST(Startup, LaterStartEndsWithZeroBeforeAnythingStartsAndTheRunningWindowComesForward) {
  testing::PrivateTempFolder folder;
  FakeShell running;
  // Claims the same folder settings that the later start uses, which is what lets the two find
  // each other.
  auto first = SingleInstance::claim(folder.settings(), kStart, running.loop,
                                     [&running](const Handover& later) { single_instance_callback(running, later); });
  ASSERT_EQ(first.role(), SingleInstance::Role::first) << first.problem();
  FakeShell later;
  // std::launch::async forces a second thread. With a deferred start, run_host would not begin
  // until get() is called, after this thread has already run the loop of the first instance.
  auto exit_code = std::async(std::launch::async, [&] { return run_host(later, empty_store(), folder.settings(), kStart); });
  running.loop.run_posted();
  EXPECT_EQ(exit_code.get(), 0);
  EXPECT_TRUE(later.steps.empty());
  EXPECT_FALSE(later.window);
  // The label is the one the main window is opened with, so the callback addresses the window that
  // already exists.
  EXPECT_EQ(running.presented, std::vector<std::string>{"main"});
}

TEST(Startup, StartWithoutAPrivateFolderRunsUnguardedAndSaysWhy) {
  testing::PrivateTempFolder folder;
  auto settings = folder.settings();
  // Expects an owner one above the current user. With user id 1000 the folder belongs to 1000 but
  // the settings demand 1001, so the ownership check fails without needing a second account.
  settings.owner = geteuid() + 1;
  FakeShell shell;
  ::testing::internal::CaptureStderr();
  EXPECT_EQ(run_host(shell, empty_store(), settings, kStart), 0);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "Brelvane starts without single instance: the folder " +
                                                          folder.path().string() + " belongs to another user\n");
  // The missing guard costs a message but no step: the start runs through as usual and ends with
  // 0.
  EXPECT_EQ(shell.steps, (std::vector<std::string>{"dispatcher", "setup hook", "run"}));
}

TEST(ContextThread, BuildsOnItsOwnThreadWithAnEightMebibyteStack) {
  std::size_t stack = 0;
  std::thread::id builder_thread;
  // The lambda writes to locals of this test from the other thread. They are read only after the
  // call has returned the finished context.
  auto context = build_context_on_own_thread(empty_store(), [&](const AssetStore& assets) {
    pthread_attr_t attributes;
    // Has to run inside the builder, because pthread_self names the calling thread. The attributes
    // it fills in must be destroyed afterwards.
    pthread_getattr_np(pthread_self(), &attributes);
    pthread_attr_getstacksize(&attributes, &stack);
    pthread_attr_destroy(&attributes);
    builder_thread = std::this_thread::get_id();
    return app_context_builder(assets);
  });
  ASSERT_TRUE(context);
  EXPECT_EQ(context->assets, &empty_store());
  EXPECT_EQ(stack, kContextThreadStackBytes);
  // The size alone would prove little, as a main thread on Linux commonly has an 8 MiB stack too.
  EXPECT_NE(builder_thread, std::this_thread::get_id());
}

TEST(ContextThread, BuilderFailureIsReportedAndYieldsNoContext) {
  ::testing::internal::CaptureStderr();
  // The return type is spelled out because a body that only throws would be deduced as void.
  auto context = build_context_on_own_thread(
      empty_store(), [](const AssetStore&) -> AppContext { throw std::runtime_error("out of memory"); });
  EXPECT_FALSE(context);
  EXPECT_EQ(::testing::internal::GetCapturedStderr(), "the application context failed during creation: out of memory\n");
}

TEST(ContextThread, ThreadThatCannotStartIsReportedWithTheSystemError) {
  ::testing::internal::CaptureStderr();
  auto context = build_context_on_own_thread(empty_store(), app_context_builder, 1);  // below the system minimum
  EXPECT_FALSE(context);
  // Code 22 is EINVAL on Linux, the result of asking for a stack of 1 byte. The text keeps the
  // usual 8MiB.
  EXPECT_EQ(::testing::internal::GetCapturedStderr(),
            "unable to create thread with 8MiB stack: Os { code: 22, message: \"Invalid argument\" }\n");
}

TEST(AppContext, CarriesTheBuiltInConfiguration) {
  AppContext context = app_context_builder(empty_store());
  const auto& config = context.config;
  EXPECT_EQ(config.product_name, "Brelvane");
  EXPECT_EQ(config.version, "1.1.0");
  // The parsed package version must print back to exactly the configured text, so the two have to
  // change together.
  EXPECT_EQ(context.package.version.to_string(), config.version);
  EXPECT_EQ(context.package.name, "Brelvane");
  EXPECT_EQ(context.package.authors, "Kantoly");
  EXPECT_EQ(context.package.description, "Brelvane desktop shell");
  EXPECT_EQ(context.package.package_name, "brv-desktop");
  EXPECT_TRUE(std::regex_match(config.identifier, std::regex(R"(com\.[a-z0-9]+\.[a-z0-9]+)"))) << config.identifier;
  EXPECT_TRUE(config.page_bridge_on_global);
  EXPECT_FALSE(config.content_security_policy);
  ASSERT_EQ(config.updater.endpoints.size(), 1u);
  EXPECT_TRUE(std::regex_match(config.updater.endpoints[0], std::regex(R"(https://[a-z0-9.-]+/brv/downloads/latest\.json)")));
  EXPECT_EQ(config.updater.windows_install_mode, "passive");
  ASSERT_FALSE(context.page_scripts.empty());
  EXPECT_NE(context.page_scripts.front().find("__BRV_SHELL__"), std::string_view::npos) << "the bridge comes first";
}

TEST(AppContext, UpdaterKeyIsABase64MinisignPublicKeyFile) {
  // Binding a reference to a member of the returned temporary keeps the whole context alive until
  // the end of the test. This works only while the chain is plain member access.
  const std::string& pubkey = app_context_builder(empty_store()).config.updater.pubkey;
  // The file has a 56-byte comment line and a 57-byte key line, newlines included. These 113 bytes
  // make 38 groups of three, the last one padded, hence 38 * 4 = 152 characters.
  ASSERT_EQ(pubkey.size(), 152u);
  std::vector<unsigned char> decoded(pubkey.size());
  std::size_t length = 0;
  // With no end pointer given, libsodium fails if any character is left over, so a result of 0
  // means the whole text was decoded.
  ASSERT_EQ(sodium_base642bin(decoded.data(), decoded.size(), pubkey.c_str(), pubkey.size(), nullptr, &length, nullptr,
                              sodium_base64_VARIANT_ORIGINAL),
            0);
  std::string file(decoded.begin(), decoded.begin() + static_cast<long>(length));
  EXPECT_TRUE(std::regex_match(file, std::regex("untrusted comment: minisign public key [0-9A-F]{16}\nRW[A-Za-z0-9+/]{54}\n")))
      << file;
}

// An empty expected value means that parse has to throw std::invalid_argument.
struct VersionCase {
  const char* text;
  std::optional<SemanticVersion> expected;
};

// The rejected texts have too few parts, too many parts, a leading zero, a letter, and nothing at
// all.
TEST(SemanticVersion, ParsesOnlyThreeNumericComponents) {
  for (const auto& [text, expected] : std::initializer_list<VersionCase>{
           {"1.1.0", SemanticVersion{1, 1, 0}},
           {"10.0.27", SemanticVersion{10, 0, 27}},
           {"1.1", std::nullopt},
           {"1.1.0.0", std::nullopt},
           {"01.1.0", std::nullopt},
           {"1.x.0", std::nullopt},
           {"", std::nullopt},
       }) {
    if (expected) {
      EXPECT_EQ(SemanticVersion::parse(text), *expected) << text;
    } else {
      EXPECT_THROW(SemanticVersion::parse(text), std::invalid_argument) << text;
    }
  }
}

TEST(AppAddress, OnlyTheAppsOwnOriginCounts) {
  for (const char* inside : {"brv://app", "brv://app/", "brv://app/index.html", "brv://app/vendor/x.js?v=1", "brv://app#x"})
    EXPECT_TRUE(is_app_address(inside)) << inside;
  for (const char* outside : {"brv://apple/index.html", "https://example.com/", "file:///tmp/a.mp3", "about:blank",
                              "brv://ap", ""})
    EXPECT_FALSE(is_app_address(outside)) << outside;
}

}  // namespace
}  // namespace brv
