/*
 * Checks that a file is replaced in one step or left as it was. ReplacementFile takes the new
 * bytes beside the target, may copy the target's mode, and puts them in its place with
 * replace_target; destroyed before that, it leaves the target alone. write_file_replacing runs
 * this for a whole body and answers nullopt or an error text. Failures are brought about by a
 * failing source, by open and mode-change functions passed in, and by a tiny file system.
 */
#include "core/replacing_file_write.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/mount.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <stdexcept>
#include <system_error>

#include "scratch_folder.h"

namespace brv {
namespace {

using testing::ScratchFolder;

std::string contents_of(const std::filesystem::path& file) {
  std::ifstream in(file, std::ios::binary);
  return {std::istreambuf_iterator<char>(in), {}};
}

// Copies the text, so the source may outlive the string it was made from.
MemoryByteSource bytes_of(std::string_view text) { return MemoryByteSource({text.begin(), text.end()}); }

// Hands out size bytes in chunks, then fails as a broken request body would.
class FailingSource final : public ByteSource {
 public:
  explicit FailingSource(std::size_t size) : left_(size) {}
  std::size_t read(std::span<std::uint8_t> buffer) override {
    // Thrown on the read after the last byte, so the writer has already taken in size bytes when
    // the failure comes. The text comes back unchanged as the export's answer.
    if (left_ == 0) throw std::runtime_error("the request body could not be read: connection reset");
    std::size_t count = std::min(left_, buffer.size());
    std::fill_n(buffer.begin(), count, std::uint8_t{'x'});
    left_ -= count;
    return count;
  }

 private:
  std::size_t left_;
};

// A tmpfs of a few pages mounted on a scratch folder (needs root; skipped otherwise).
class SmallFileSystem {
 public:
  explicit SmallFileSystem(const std::filesystem::path& on) : on_(on) {
    // A refused mount is remembered rather than reported, so the test can skip or take another
    // way.
    mounted_ = ::mount("tmpfs", on.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallFileSystem() {
    // Detaches even if a file in it is still open. It has to happen before the scratch folder
    // below is removed, as a mount point cannot be; declaring this object after the folder gives
    // that order.
    if (mounted_) ::umount2(on_.c_str(), MNT_DETACH);
  }
  bool mounted() const { return mounted_; }
  // ASSERT_EQ leaves just this function on failure, and the calling test goes on.
  void make_read_only() const { ASSERT_EQ(::mount("tmpfs", on_.c_str(), "tmpfs", MS_REMOUNT | MS_RDONLY, "size=64k"), 0); }

 private:
  std::filesystem::path on_;
  bool mounted_ = false;
};

// Refuses unnamed files, as a file system without them does.
int open_without_unnamed_files(int folder, const char* name, int flags, mode_t mode) {
  // O_TMPFILE contains the bits of O_DIRECTORY, so the whole mask is compared; a plain test for a
  // common bit would also refuse an ordinary open of a folder.
  if ((flags & O_TMPFILE) == O_TMPFILE) {
    errno = EOPNOTSUPP;
    return -1;
  }
  return open_at(folder, name, flags, mode);
}

struct FileKind {
  const char* what;
  OpenAt open;
  std::size_t names_while_written;  // in the target's folder, the target's own included
};

const FileKind kFileKinds[] = {
    {"unnamed", open_at, 1},
    {"named, where unnamed files are refused", open_without_unnamed_files, 2},
};

// Borrows the characters, so the text must outlive the span; the callers pass literals.
std::span<const std::uint8_t> span_of(std::string_view text) { return {reinterpret_cast<const std::uint8_t*>(text.data()), text.size()}; }

TEST(ReplacementFile, AWriteCutOffLeavesTheEarlierFileAndNoOtherName) {
  for (const auto& kind : kFileKinds) {
    ScratchFolder folder;
    auto target = folder.path() / "keep.zip";
    std::ofstream(target) << "the earlier export";
    {
      // The block ends without replace_target, so the destructor alone has to drop the
      // half-written bytes.
      ReplacementFile file(target, ".brv-export-", kind.open);
      file.write_all(span_of("half of the new"));
      // An unnamed file adds nothing to the folder, which lists keep.zip alone; a named one shows
      // up beside it and makes two.
      EXPECT_EQ(folder.entries().size(), kind.names_while_written) << kind.what << ": what a killed process leaves";
    }
    EXPECT_EQ(contents_of(target), "the earlier export") << kind.what;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.zip"}) << kind.what;
  }
}

TEST(ReplacementFile, TheBytesCanBeReadBeforeTheyReplaceTheTargetWithItsPermissions) {
  for (const auto& kind : kFileKinds) {
    ScratchFolder folder;
    auto target = folder.path() / "brelvane";
    // The temporary stream closes at the end of the statement, so the old bytes are on file before
    // the next step.
    std::ofstream(target) << "old";
    ASSERT_EQ(::chmod(target.c_str(), 0750), 0);
    ReplacementFile file(target, ".brelvane.update-", kind.open);
    file.write_all(span_of("new"));
    // Read through a second stream, so write_all must have passed its bytes to the system and not
    // hold them in a buffer of its own.
    EXPECT_EQ(contents_of(file.path()), "new") << kind.what << ": as the signature check reads them";
    // Has to come before replace_target, after which the earlier file and its mode are no longer
    // at the target.
    file.keep_target_mode(TargetMode::required);
    file.replace_target();
    EXPECT_EQ(contents_of(target), "new") << kind.what;
    struct stat written {};
    ASSERT_EQ(::stat(target.c_str(), &written), 0);
    // The mask drops the file type and keeps the permission bits with setuid, setgid and sticky.
    EXPECT_EQ(written.st_mode & 07777, 0750u) << kind.what;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"brelvane"}) << kind.what;
  }
}

// With the error as a template argument, each table row gets a plain function that needs no state.
// It changes nothing and fails as chmod does, with -1 and errno.
template <int Error>
int refuse_mode_change(int, mode_t) {
  errno = Error;
  return -1;
}

struct ModeRefusal {
  int error;
  ChangeMode change_mode;
  const char* export_answer;  // nullptr where the export is written all the same
};

// The first three are how file systems that make no mode changes at all answer (bindfs
// --chmod-deny, a FUSE FAT mount, others); the rest are failures of a file system that does.
const ModeRefusal kModeRefusals[] = {
    {EPERM, refuse_mode_change<EPERM>, nullptr},
    {ENOSYS, refuse_mode_change<ENOSYS>, nullptr},
    {ENOTSUP, refuse_mode_change<ENOTSUP>, nullptr},
    {EIO, refuse_mode_change<EIO>, "Input/output error (os error 5)"},
    {EROFS, refuse_mode_change<EROFS>, "Read-only file system (os error 30)"},
    {EACCES, refuse_mode_change<EACCES>, "Permission denied (os error 13)"},
};

TEST(ReplacingFileWrite, AnExportReplacesItsTargetWhereTheFileSystemMakesNoModeChanges) {
  for (const auto& refusal : kModeRefusals) {
    ScratchFolder folder;
    auto target = folder.path() / "mode.wav";
    std::ofstream(target) << "old";
    auto body = bytes_of("new");
    // EPERM, ENOSYS and ENOTSUP are passed over and the new bytes take the target's place; with
    // the other three the export stops before the replacement, so the old bytes stay.
    auto answer = write_file_replacing(target, body, refusal.change_mode);
    if (refusal.export_answer) {
      EXPECT_EQ(answer, refusal.export_answer) << "errno " << refusal.error;
      EXPECT_EQ(contents_of(target), "old") << "errno " << refusal.error;
    } else {
      EXPECT_EQ(answer, std::nullopt) << "errno " << refusal.error;
      EXPECT_EQ(contents_of(target), "new") << "errno " << refusal.error;
    }
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"mode.wav"}) << "errno " << refusal.error;
  }
}

TEST(ReplacementFile, AFileThatMustKeepTheTargetsModeFailsOnEveryRefusal) {
  for (const auto& refusal : kModeRefusals) {
    ScratchFolder folder;
    auto target = folder.path() / "brelvane";
    std::ofstream(target) << "old";
    {
      // A block of its own, so that the file is destroyed before the folder is listed.
      ReplacementFile file(target, ".brelvane.update-");
      file.write_all(span_of("new"));
      try {
        file.keep_target_mode(TargetMode::required, refusal.change_mode);
        // Reached when no exception came, which for a required mode is wrong even with the three
        // errors an export passes over.
        ADD_FAILURE() << "errno " << refusal.error << " was passed over";
      } catch (const std::system_error& error) {
        EXPECT_EQ(error.code().value(), refusal.error);
      }
    }
    EXPECT_EQ(contents_of(target), "old") << "errno " << refusal.error;
    EXPECT_EQ(folder.entries(), std::vector<std::string>{"brelvane"}) << "errno " << refusal.error;
  }
}

TEST(ReplacingFileWrite, CreatesTheFileWithTheWholeBodyAndLeavesNothingElse) {
  ScratchFolder folder;
  // 3 << 20 is 3,145,728 bytes, and the three letters behind them show that the last, shorter
  // piece arrives too and in its place.
  auto body = bytes_of(std::string(3 << 20, 'a') + "end");  // more than one chunk
  EXPECT_EQ(write_file_replacing(folder.path() / "new.wav", body), std::nullopt);
  EXPECT_EQ(contents_of(folder.path() / "new.wav"), std::string(3 << 20, 'a') + "end");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"new.wav"});
}

TEST(ReplacingFileWrite, AnExistingFileSurvivesABodyThatFailsMidway) {
  ScratchFolder folder;
  auto target = folder.path() / "keep.zip";
  std::ofstream(target) << "the earlier export";
  // 5,242,880 bytes are handed out before the failure, so a good part of the body has been read by
  // then.
  FailingSource body(5 << 20);
  EXPECT_EQ(write_file_replacing(target, body), "the request body could not be read: connection reset");
  EXPECT_EQ(contents_of(target), "the earlier export");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"keep.zip"}) << "the temporary file is removed";
}

TEST(ReplacingFileWrite, AReplacedFileKeepsItsPermissions) {
  ScratchFolder folder;
  auto target = folder.path() / "mode.wav";
  std::ofstream(target) << "old";
  // 0640 differs from the 0644 a new file gets under the common umask 022, so the mode cannot be
  // right by chance.
  ASSERT_EQ(::chmod(target.c_str(), 0640), 0);
  auto body = bytes_of("new");
  ASSERT_EQ(write_file_replacing(target, body), std::nullopt);
  struct stat written {};
  ASSERT_EQ(::stat(target.c_str(), &written), 0);
  EXPECT_EQ(written.st_mode & 07777, 0640u);
  EXPECT_EQ(contents_of(target), "new");
}

// The link itself gives way to a regular file, and what it named keeps its bytes. The new file
// gets the mode of a newly created one: with umask 022 that is 0644, not the 0604 of
// elsewhere.wav.
TEST(ReplacingFileWrite, ALinkAtTheTargetIsReplacedAndLendsItNoPermissions) {
  ScratchFolder folder;
  std::ofstream(folder.path() / "elsewhere.wav") << "old";
  ASSERT_EQ(::chmod((folder.path() / "elsewhere.wav").c_str(), 0604), 0);
  std::filesystem::create_symlink("elsewhere.wav", folder.path() / "link.wav");
  auto body = bytes_of("new");
  ASSERT_EQ(write_file_replacing(folder.path() / "link.wav", body), std::nullopt);
  EXPECT_FALSE(std::filesystem::is_symlink(folder.path() / "link.wav"));
  EXPECT_EQ(contents_of(folder.path() / "link.wav"), "new");
  EXPECT_EQ(contents_of(folder.path() / "elsewhere.wav"), "old");
  struct stat written {};
  ASSERT_EQ(::stat((folder.path() / "link.wav").c_str(), &written), 0);
  // The umask can be read only by setting it, so it is put back at once.
  mode_t mask = ::umask(0);
  ::umask(mask);
  EXPECT_EQ(written.st_mode & 07777, 0666u & ~mask);
}

TEST(ReplacingFileWrite, AFullDiskAnswersTheSystemsTextAndKeepsTheEarlierFile) {
  ScratchFolder folder;
  SmallFileSystem small(folder.path());
  if (!small.mounted()) GTEST_SKIP() << "mounting a small tmpfs needs root";
  auto target = folder.path() / "session.zip";
  std::ofstream(target) << "the earlier export";
  // 1 MiB against a file system of 64 KiB: the earlier export fits, the new body cannot.
  auto body = bytes_of(std::string(1 << 20, 'z'));
  EXPECT_EQ(write_file_replacing(target, body), "No space left on device (os error 28)");
  EXPECT_EQ(contents_of(target), "the earlier export");
  EXPECT_EQ(folder.entries(), std::vector<std::string>{"session.zip"});
}

TEST(ReplacingFileWrite, AFolderThatCannotBeWrittenAnswersTheSystemsText) {
  ScratchFolder folder;
  SmallFileSystem small(folder.path());
  std::string expected = "Permission denied (os error 13)";
  if (small.mounted()) {
    std::ofstream(folder.path() / "old.wav") << "old";
    small.make_read_only();
    expected = "Read-only file system (os error 30)";
  } else {
    // Without the mount, taking the write permission from the folder does the job. Root passes
    // over permission bits, which is why the mounted case uses a read-only file system instead.
    ASSERT_EQ(::chmod(folder.path().c_str(), 0555), 0);
  }
  auto body = bytes_of("RIFF");
  EXPECT_EQ(write_file_replacing(folder.path() / "old.wav", body), expected);
  ::chmod(folder.path().c_str(), 0755);
}

}  // namespace
}  // namespace brv
