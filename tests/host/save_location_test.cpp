/*
 * Covers the two steps around a save dialog: reducing a suggested name to a bare file name, and
 * turning the chosen path into the one to write. The first handles plain strings; the second
 * follows links on the real file system, so its tests build them in a scratch folder.
 */
#include "core/save_location.h"

#include <gtest/gtest.h>

#include <fstream>

#include "scratch_folder.h"

namespace brv {
namespace {

using testing::ScratchFolder;

// Taking the last part alone keeps a suggestion from leading out of the dialog's folder. A last
// part that is empty or made of dots gives an empty name; dots beside other characters, and
// spaces, stay.
TEST(DialogFileName, KeepsOnlyTheLastPartOfThePath) {
  struct Case {
    std::string suggested;
    std::string name;
  };
  const Case cases[] = {
      {"Song_C Major_120BPM.wav", "Song_C Major_120BPM.wav"},
      {"../../x.wav", "x.wav"},
      {"a/../../x.wav", "x.wav"},
      {"/etc/x.wav", "x.wav"},
      {"a/b/", ""},
      {"a\\b.wav", "a\\b.wav"},  // a backslash is part of a Linux file name, no separator
      {"..\\x.wav", "..\\x.wav"},
      {"", ""},
      {".", ""},
      {"..", ""},
      {"...", ""},
      {"a/..", ""},
      {".hidden.wav", ".hidden.wav"},
      {"x..wav", "x..wav"},
      {" Grüße .WAV ", " Grüße .WAV "},
  };
  for (const auto& c : cases) EXPECT_EQ(dialog_file_name(c.suggested), c.name) << '"' << c.suggested << '"';
}

TEST(ResolvedSavePath, FollowsLinksInTheFileAndItsFoldersToWhatTheyNameNow) {
  ScratchFolder scratch;
  // The temporary folder may itself be reached through a link, and the expected paths must then be
  // the resolved ones.
  auto root = std::filesystem::canonical(scratch.path());
  std::filesystem::create_directory(root / "real");
  std::ofstream(root / "real" / "file.wav") << "old";
  std::filesystem::create_directory_symlink("real", root / "folder-link");
  std::filesystem::create_symlink("real/file.wav", root / "file-link.wav");
  std::filesystem::create_symlink("file-link.wav", root / "link-to-link.wav");
  std::filesystem::create_symlink(root / "real" / "new.wav", root / "dangling.wav");
  struct Case {
    std::filesystem::path chosen;
    std::filesystem::path resolved;
  };
  // The end of the path need not exist: plain.wav and new.wav are never created. link-to-link.wav
  // takes two steps, through file-link.wav to real/file.wav.
  const Case cases[] = {
      {root / "plain.wav", root / "plain.wav"},
      {root / "real" / "file.wav", root / "real" / "file.wav"},
      {root / "file-link.wav", root / "real" / "file.wav"},
      {root / "link-to-link.wav", root / "real" / "file.wav"},
      {root / "folder-link" / "new.wav", root / "real" / "new.wav"},
      {root / "dangling.wav", root / "real" / "new.wav"},
  };
  for (const auto& c : cases) EXPECT_EQ(resolved_save_path(c.chosen), c.resolved) << c.chosen;
}

TEST(ResolvedSavePath, ALinkLoopFailsWithTheSystemsCode) {
  ScratchFolder scratch;
  std::filesystem::create_symlink("b.wav", scratch.path() / "a.wav");
  std::filesystem::create_symlink("a.wav", scratch.path() / "b.wav");
  try {
    // The result is dropped, as the call is expected to throw.
    resolved_save_path(scratch.path() / "a.wav");
    ADD_FAILURE() << "a loop resolved";
  } catch (const std::filesystem::filesystem_error& error) {
    // Equality covers the category as well as the number, so the code must be in the generic
    // category that make_error_code gives.
    EXPECT_EQ(error.code(), std::make_error_code(std::errc::too_many_symbolic_link_levels));
  }
}

}  // namespace
}  // namespace brv
