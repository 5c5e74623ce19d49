/*
 * Exercises an export in two steps: `choose_export_path` opens a save dialog and stores the
 * answered path in a PendingExportPath, and `write_pending_export` takes that path out and writes
 * the raw bytes to it. The early tests mostly call the first command directly with a fake dialog;
 * the ExportRoad tests send both through a Dispatcher, whose replies arrive once the fake main
 * thread runs its queue. The pending path is the state both commands share, so tests plant a path
 * first and then look at it with take, or try a write. The path belongs to one page load, and the
 * number given to replace, take and page_committed says which.
 */
#include "core/export_commands.h"

#include <gtest/gtest.h>

#include <fstream>
#include <iterator>

#include "core/bridge_router.h"
#include "core/host_commands.h"
#include "fake_main_thread.h"
#include "fake_save_dialog.h"
#include "fake_update_platform.h"
#include "scratch_folder.h"

namespace brv {
namespace {

using testing::FakeSaveDialog;
using testing::ScratchFolder;

// The defaults form a valid call, so a test overrides just the argument it is about.
Json choose_args(std::string language, std::string extension = "wav", std::string name = "Song_C Major_120BPM.wav") {
  return {{"defaultName", std::move(name)}, {"extension", std::move(extension)}, {"language", std::move(language)}};
}

BridgeCall choose_call(Json args) { return {"choose_export_path", std::move(args)}; }
// Sends the bytes as a raw body; the same numbers in a JSON array are refused, as a later test
// shows.
BridgeCall write_call(std::string bytes) {
  return {"write_pending_export", raw_body_of(std::vector<std::uint8_t>(bytes.begin(), bytes.end()))};
}

SaveDialogAnswer chosen(std::filesystem::path path) { return {SaveDialogAnswer::Kind::Chosen, std::move(path), {}}; }

// A file that is missing also reads as "", because the failed stream yields no characters. A test
// that expects an empty file must therefore check separately that it exists.
std::string contents_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// The first two fields go into the call; the other three are what the dialog must then be asked to
// show.
struct DialogCase {
  const char* language;
  const char* extension;
  const char* title;
  const char* filter_name;
  const char* filter_extension;
};

// GoogleTest finds this by argument lookup when it describes a failing case; without it the struct
// would be printed as raw bytes.
void PrintTo(const DialogCase& c, std::ostream* out) { *out << '"' << c.language << "\" \"" << c.extension << '"'; }

class ChooseExportDialog : public ::testing::TestWithParam<DialogCase> {};

TEST_P(ChooseExportDialog, ShowsTheTitleAndTheOneFilterInThePagesLanguage) {
  FakeSaveDialog dialog;
  PendingExportPath state;
  auto answer = choose_export_path(choose_call(choose_args(GetParam().language, GetParam().extension, "")), dialog, state);
  // The fake's answer is left unset, which counts as a cancelled dialog: that answers `ok` false
  // and is no error.
  EXPECT_EQ(answer.envelope(), (Json{{"ok", false}}));
  ASSERT_EQ(dialog.asked().size(), 1u);
  // asked() returns a temporary vector, so the request is copied out; a reference to its element
  // would dangle after this line.
  SaveDialogRequest asked = dialog.asked()[0];
  EXPECT_EQ(asked.title, GetParam().title);
  EXPECT_EQ(asked.suggested_name, "");
  EXPECT_EQ(asked.filter.name, GetParam().filter_name);
  EXPECT_EQ(asked.filter.extension, GetParam().filter_extension);
}

// The language is trimmed, its case is ignored and a region after `-` or `_` does not matter, yet
// "deu" gets English because the prefix must end there. The extension matches in any case and
// reaches the filter in lower case: "ZIP" becomes "zip".
INSTANTIATE_TEST_SUITE_P(
    Languages, ChooseExportDialog,
    ::testing::Values(DialogCase{" DE ", "wav", "BRV-Export speichern", "WAV Audio", "wav"},
                      DialogCase{"de-DE", "ZIP", "BRV-Export speichern", "ZIP-Archiv", "zip"},
                      DialogCase{"de_ch", "Zip", "BRV-Export speichern", "ZIP-Archiv", "zip"},
                      DialogCase{"deu", "zip", "Save BRV export", "ZIP Archive", "zip"},
                      DialogCase{"en", "WAV", "Save BRV export", "WAV Audio", "wav"},
                      DialogCase{"", "wav", "Save BRV export", "WAV Audio", "wav"}));

TEST(ChooseExportPath, RefusesOtherExtensionsInThePagesLanguageWithoutADialog) {
  struct Case {
    const char* language;
    const char* extension;
    const char* text;
  };
  // Unlike the language, the extension is not trimmed, so " wav" is refused, and "wave" shows that
  // a matching beginning is not enough.
  for (auto [language, extension, text] :
       {Case{"de", " wav", "Nicht unterstützte Export-Dateiendung."}, Case{"en", "wave", "Unsupported export extension."},
        Case{"en", "", "Unsupported export extension."}, Case{"de", "mp3", "Nicht unterstützte Export-Dateiendung."}}) {
    FakeSaveDialog dialog;
    PendingExportPath state;
    // Planting a path first lets the test tell a state left alone from one that was cleared.
    state.replace("/earlier.wav", 0);
    auto answer = choose_export_path(choose_call(choose_args(language, extension)), dialog, state);
    EXPECT_EQ(answer.envelope(), (Json{{"error", text}})) << extension;
    EXPECT_TRUE(dialog.asked().empty()) << extension;
    EXPECT_EQ(state.take(0), std::filesystem::path("/earlier.wav")) << "the remembered path is untouched";
  }
}

TEST(ChooseExportPath, SuggestsTheNameWithoutItsFolders) {
  FakeSaveDialog dialog;
  PendingExportPath state;
  // Everything up to the last slash is dropped, `..` parts included. What follows keeps its case,
  // inner space and trailing space, so the result is "x .WAV " and not "x.wav".
  choose_export_path(choose_call(choose_args("en", "wav", " Grüße/../../x .WAV ")), dialog, state);
  ASSERT_EQ(dialog.asked().size(), 1u);
  EXPECT_EQ(dialog.asked()[0].suggested_name, "x .WAV ");
}

struct ArgumentCase {
  const char* what;
  BridgeCall call;
  const char* text;
};

// A body that is no object at all is reported against `defaultName`, although no single key is at
// fault; the other cases name the key that is missing or has the wrong type.
TEST(ChooseExportPath, ArgumentErrorsNameCommandAndKeyAndTouchNothing) {
  Json no_language = choose_args("en");
  no_language.erase("language");
  Json numeric_extension = choose_args("en");
  numeric_extension["extension"] = 3;
  const ArgumentCase cases[] = {
      {"missing key", choose_call(no_language),
       "command choose_export_path, argument `language`: missing required key"},
      {"wrong type", choose_call(numeric_extension),
       "command choose_export_path, argument `extension`: expected a string, got number"},
      {"raw body", {"choose_export_path", raw_body_of({1, 2, 3})},
       "command choose_export_path, argument `defaultName`: expected a JSON object, but the call sent raw bytes"},
      {"not an object", choose_call(Json::array({"a"})),
       "command choose_export_path, argument `defaultName`: expected a JSON object, got array"},
  };
  for (const auto& c : cases) {
    testing::FakeMainThread main;
    Dispatcher dispatcher(main);
    FakeSaveDialog dialog;
    // A usable answer is ready, so a dialog opened by mistake would replace the planted path with
    // "/new.wav" and fail the last check as well.
    dialog.answer = chosen("/new.wav");
    PendingExportPath state;
    state.replace("/earlier.wav", 0);
    register_export_commands(dispatcher, dialog, state);
    std::optional<BridgeAnswer> answer;
    dispatcher.invoke_handler(c.call, [&answer](BridgeAnswer given) { answer = std::move(given); });
    // run_posted blocks until something was posted, so a handler that posts nothing would hang
    // here instead of failing.
    main.run_posted();
    ASSERT_TRUE(answer) << c.what;
    EXPECT_EQ(answer->envelope(), (Json{{"error", c.text}})) << c.what;
    EXPECT_TRUE(dialog.asked().empty()) << c.what;
    EXPECT_EQ(state.take(0), std::filesystem::path("/earlier.wav")) << c.what;
  }
}

TEST(ChooseExportPath, IgnoresKeysItDoesNotRead) {
  FakeSaveDialog dialog;
  dialog.answer = chosen("/chosen.zip");
  PendingExportPath state;
  Json args = choose_args("en", "zip");
  // The extra key holds a path of its own, and the stored path must still be the one from the
  // dialog.
  args["state"] = "/elsewhere.zip";
  EXPECT_EQ(choose_export_path(choose_call(args), dialog, state).envelope(), (Json{{"ok", true}}));
  // The call named no page, and its path is found under page 0, so a call built without a page
  // counts as page 0.
  EXPECT_EQ(state.take(0), std::filesystem::path("/chosen.zip"));
}

TEST(ChooseExportPath, ALocationThatIsNoFileAnswersItsTextAndKeepsTheRememberedPath) {
  FakeSaveDialog dialog;
  // The dialog's text is passed on word for word: the call asks for German, and the answer stays
  // English.
  dialog.answer = {SaveDialogAnswer::Kind::NotAFile, {}, "the chosen location is no local file: sftp://x/y.wav"};
  PendingExportPath state;
  state.replace("/earlier.wav", 0);
  EXPECT_EQ(choose_export_path(choose_call(choose_args("de")), dialog, state).envelope(),
            (Json{{"error", "the chosen location is no local file: sftp://x/y.wav"}}));
  EXPECT_EQ(state.take(0), std::filesystem::path("/earlier.wav"));
}

// The export road through the dispatcher: which path each write finds.
class ExportRoad : public ::testing::Test {
 protected:
  ExportRoad() { register_export_commands(dispatcher, dialog, state); }

  // Sends one call and returns its reply. The reply has to come from the tasks run_posted runs,
  // because the callback writes to a local variable that is read right after.
  BridgeAnswer call(BridgeCall call) {
    std::optional<BridgeAnswer> answer;
    dispatcher.invoke_handler(std::move(call), [&answer](BridgeAnswer given) { answer = std::move(given); });
    main.run_posted();
    return *answer;
  }
  // Sets the dialog's next answer and asks for a path; passing `{}` plays a cancelled dialog.
  BridgeAnswer choose(SaveDialogAnswer answer) {
    dialog.answer = std::move(answer);
    return call(choose_call(choose_args("en")));
  }

  // Declared before the dispatcher, whose initializer uses it; members are built in the order of
  // declaration.
  testing::FakeMainThread main;
  Dispatcher dispatcher{main};
  FakeSaveDialog dialog;
  PendingExportPath state;
  ScratchFolder folder;
};

TEST_F(ExportRoad, AWriteBeforeAnyChoiceFindsNoPath) {
  EXPECT_EQ(call(write_call("RIFF")).envelope(), (Json{{"error", "No export path selected."}}));
}

TEST_F(ExportRoad, AWriteTakesThePathSoASecondWriteFindsNone) {
  auto target = folder.path() / "take.wav";
  EXPECT_EQ(choose(chosen(target)).envelope(), (Json{{"ok", true}}));
  // A successful write answers `ok` with null, while a choice answers `ok` with true or false.
  EXPECT_EQ(call(write_call("RIFF first")).envelope(), (Json{{"ok", nullptr}}));
  EXPECT_EQ(contents_of(target), "RIFF first");
  // The first write took the path out of the state, so this one has nowhere to go, and the file
  // keeps its first content.
  EXPECT_EQ(call(write_call("RIFF second")).envelope(), (Json{{"error", "No export path selected."}}));
  EXPECT_EQ(contents_of(target), "RIFF first");
}

// Cancelling clears the stored path, whereas a refused extension or a location that is no file
// leaves it in place.
TEST_F(ExportRoad, ACancelledDialogForgetsTheEarlierChoice) {
  choose(chosen(folder.path() / "first.wav"));
  EXPECT_EQ(choose({}).envelope(), (Json{{"ok", false}}));
  EXPECT_EQ(call(write_call("RIFF")).envelope(), (Json{{"error", "No export path selected."}}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "first.wav"));
}

TEST_F(ExportRoad, ALaterChoiceReplacesAnUntakenOne) {
  choose(chosen(folder.path() / "first.wav"));
  choose(chosen(folder.path() / "second.wav"));
  EXPECT_EQ(call(write_call("RIFF")).envelope(), (Json{{"ok", nullptr}}));
  EXPECT_FALSE(std::filesystem::exists(folder.path() / "first.wav"));
  EXPECT_EQ(contents_of(folder.path() / "second.wav"), "RIFF");
}

// Marks a call as coming from the given page load.
BridgeCall from_page(PageLoad page, BridgeCall call) {
  call.page = page;
  return call;
}

TEST_F(ExportRoad, AReloadForgetsThePathTheEarlierPageChose) {
  choose(chosen(folder.path() / "earlier.wav"));
  // Reports a new page load, which drops the path chosen under page 0.
  state.page_committed(1);
  EXPECT_EQ(call(from_page(1, write_call("RIFF"))).envelope(), (Json{{"error", "No export path selected."}}));
  // The folder must be empty, so neither the export nor a helper file was created.
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(ExportRoad, ADialogAnsweredAfterAReloadLeavesNoPathForTheNewPage) {
  // Runs inside ask, after the call was made by page 0 and before its answer is returned. When the
  // path arrives, page 1 is already current, and storing it would hand that page a path it did not
  // choose.
  dialog.while_open = [this] { state.page_committed(1); };
  choose(chosen(folder.path() / "late.wav"));
  EXPECT_EQ(call(from_page(1, write_call("RIFF"))).envelope(), (Json{{"error", "No export path selected."}}));
  EXPECT_TRUE(folder.entries().empty());
}

TEST_F(ExportRoad, AJsonBodyIsRefusedAndLeavesThePathForTheNextRawWrite) {
  auto target = folder.path() / "kept.zip";
  choose(chosen(target));
  // 80 and 75 are the ASCII codes of "PK", the same bytes the raw write sends next. The body has
  // to be checked before the path is taken, or that next write would find none.
  EXPECT_EQ(call({"write_pending_export", Json::array({80, 75})}).envelope(), (Json{{"error", "Expected raw export bytes."}}));
  EXPECT_EQ(call(write_call("PK")).envelope(), (Json{{"ok", nullptr}}));
  EXPECT_EQ(contents_of(target), "PK");
}

TEST_F(ExportRoad, AnExistingFileIsReplacedAndAnEmptyBodyLeavesAnEmptyFile) {
  auto target = folder.path() / "existing.wav";
  // Longer than the new content, so bytes left over from the old file would show.
  std::ofstream(target) << "an older, longer export";
  choose(chosen(target));
  EXPECT_EQ(call(write_call("")).envelope(), (Json{{"ok", nullptr}}));
  // Needed because contents_of also gives "" for a file that does not exist.
  EXPECT_TRUE(std::filesystem::exists(target));
  EXPECT_EQ(contents_of(target), "");
  // The target is the sole entry, so a write leaves no temporary file beside it.
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"existing.wav"});
}

TEST_F(ExportRoad, AFailedWriteAnswersTheSystemsTextAndForgetsThePath) {
  // The parent folder does not exist, and the write does not create it.
  choose(chosen(folder.path() / "no such folder" / "x.wav"));
  EXPECT_EQ(call(write_call("RIFF")).envelope(), (Json{{"error", "No such file or directory (os error 2)"}}));
  // The path is used up even when the write fails, so trying again needs a new choice.
  EXPECT_EQ(call(write_call("RIFF")).envelope(), (Json{{"error", "No export path selected."}}));
}

TEST_F(ExportRoad, AChosenLinkLeadsToItsTargetAndStaysALink) {
  std::filesystem::create_directory(folder.path() / "real");
  std::ofstream(folder.path() / "real" / "file.wav") << "old";
  // The relative target is resolved from the link's own folder, not from the working directory.
  std::filesystem::create_symlink("real/file.wav", folder.path() / "link.wav");
  // The link already exists when the dialog answers, so it is followed; the next test covers links
  // that appear later.
  choose(chosen(folder.path() / "link.wav"));
  EXPECT_EQ(call(write_call("new")).envelope(), (Json{{"ok", nullptr}}));
  EXPECT_TRUE(std::filesystem::is_symlink(folder.path() / "link.wav"));
  EXPECT_EQ(contents_of(folder.path() / "real" / "file.wav"), "new");
}

// A link put in place of the chosen file, or of its folder, after the dialog answered.
TEST_F(ExportRoad, ALinkThatAppearsAfterTheChoiceIsNeverFollowed) {
  auto outside = folder.path() / "outside";
  std::filesystem::create_directory(outside);
  std::ofstream(outside / "victim.wav") << "not yours";
  struct Case {
    const char* what;
    std::filesystem::path chosen;
    std::filesystem::path swapped;  // becomes a link to the outside (file or folder)
    std::filesystem::path link_target;
    Json answer;
  };
  // In the first case the link sits at the chosen path itself, and the write replaces it with a
  // real file. In the second, `inner` becomes a link to `outside`, so following it would turn
  // inner/victim.wav into outside/victim.wav, which exists. There the write must fail.
  const Case cases[] = {
      {"file", folder.path() / "chosen.wav", folder.path() / "chosen.wav", outside / "victim.wav", {{"ok", nullptr}}},
      {"folder", folder.path() / "inner" / "victim.wav", folder.path() / "inner", outside,
       {{"error", "Not a directory (os error 20)"}}},
  };
  for (const auto& c : cases) {
    std::filesystem::create_directories(c.chosen.parent_path());
    // The chosen file is a real one at the time of the choice, so there is no link to resolve yet.
    std::ofstream(c.chosen) << "chosen";
    EXPECT_EQ(choose(chosen(c.chosen)).envelope(), (Json{{"ok", true}})) << c.what;
    // remove_all is needed for the second case, where the folder still holds the chosen file.
    std::filesystem::remove_all(c.swapped);
    std::filesystem::create_symlink(c.link_target, c.swapped);
    EXPECT_EQ(call(write_call("written")).envelope(), c.answer) << c.what;
    EXPECT_EQ(contents_of(outside / "victim.wav"), "not yours") << c.what;
    // The count of one is victim.wav itself; a temporary file created through the link would make
    // it two.
    EXPECT_EQ(std::distance(std::filesystem::directory_iterator(outside), {}), 1) << c.what << ": nothing else outside";
    // In the refused case the folder link is still there, so the chosen path would lead to the
    // victim.
    if (c.answer.contains("ok")) {
      EXPECT_FALSE(std::filesystem::is_symlink(c.chosen)) << c.what << ": the link is replaced by the file";
      EXPECT_EQ(contents_of(c.chosen), "written") << c.what;
    }
    // Removes the new file or the link itself, not what the link points to, so `outside` stays for
    // the other case.
    std::filesystem::remove(c.swapped);
  }
}

TEST(ExportCommandRouting, TheExportCommandsPassTheAuthorityAndOtherNamesKeepTheirAnswers) {
  testing::FakeMainThread main;
  Dispatcher dispatcher(main);
  FakeSaveDialog dialog;
  PendingExportPath state;
  testing::FakeUpdatePlatform updates;
  register_host_commands(dispatcher, {dialog, state, updates});
  CommandAuthority authority(shell_permission_manifests());
  struct Case {
    BridgeCall call;
    Json expected;
  };
  // The first two reach their handlers: the unset dialog answer counts as cancelled, so the write
  // after it finds no path. The others are turned away, either as not allowed or as not found.
  // Names must match exactly, as a capital letter or a trailing space makes them unknown.
  Case cases[] = {
      {choose_call(choose_args("en")), {{"ok", false}}},
      {write_call("RIFF"), {{"error", "No export path selected."}}},
      {{"dialog.save", Json::object()}, {{"error", "Command dialog.save not allowed by ACL"}}},
      {{"Choose_export_path", Json::object()}, {{"error", "Command Choose_export_path not found"}}},
      {{"write_pending_export ", Json::object()}, {{"error", "Command write_pending_export  not found"}}},
  };
  for (auto& c : cases) {
    // Copied before the call is moved away, because the failure messages still need it.
    std::string name = c.call.command;
    std::optional<BridgeAnswer> answer;
    route_bridge_call(authority, dispatcher, std::move(c.call), [&answer](BridgeAnswer given) { answer = std::move(given); });
    // Some answers may come at once, with nothing posted; run_posted would then wait without end.
    if (!answer) main.run_posted();
    ASSERT_TRUE(answer) << name;
    EXPECT_EQ(answer->envelope(), c.expected) << name;
  }
}

}  // namespace
}  // namespace brv
