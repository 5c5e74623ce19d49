/*
 * Starts several instances against one private folder and checks which becomes the running one. A
 * claim ends as first, holding the lock and listening on the socket; as handed_over, once the
 * running instance has answered; or as alone, with the reason in problem(). A hand-over goes from
 * the later start through the socket to the first one's main thread, which the tests play by hand
 * with FakeMainThread. The last tests check the peer and folder conditions by themselves.
 */
#include "core/single_instance.h"

#include <gtest/gtest.h>
#include <signal.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <fcntl.h>

#include <cstring>
#include <future>

#include "core/private_folder.h"
#include "core/unique_fd.h"
#include "fake_main_thread.h"
#include "private_temp_folder.h"

namespace brv {
namespace {

using Role = SingleInstance::Role;
using testing::FakeMainThread;
using testing::PrivateTempFolder;

// Differs from kFirstStart in folder and arguments, so a recorded hand-over shows whose it is.
const Handover kLaterStart{"/home/ada/loops", {"/usr/bin/brelvane", "Loop A.wav"}};
const Handover kFirstStart{"/home/ada", {"/usr/bin/brelvane"}};

// This name and the next must match what claim uses, as tests put files there beforehand and
// expect both paths in its messages.
std::filesystem::path socket_path(const SingleInstanceSettings& settings) {
  return settings.folder / (settings.identifier + ".sock");
}
std::filesystem::path lock_path(const SingleInstanceSettings& settings) {
  return settings.folder / (settings.identifier + ".lock");
}

// Records the hand-overs the running instance received.
struct Received {
  std::vector<Handover> handovers;
  // The callback holds a pointer to this object, which therefore must not move and must outlive
  // the instance; the tests declare it first.
  HandoverCallback callback() {
    return [this](const Handover& handover) { handovers.push_back(handover); };
  }
};

// A later start claims on its own thread, since it waits for the running instance's answer.
std::future<Role> later_start(const SingleInstanceSettings& settings, const Handover& self = kLaterStart) {
  // Settings and hand-over are captured by value, since callers pass temporaries that are gone
  // before the thread has finished.
  return std::async(std::launch::async, [settings, self] {
    // Must outlive the claimed instance. That is a temporary of the return statement, so it ends
    // before this local does, even if the start becomes first.
    FakeMainThread unused;
    return SingleInstance::claim(settings, self, unused, [](const Handover&) { ADD_FAILURE() << "a later start ran a callback"; })
        .role();
  });
}

// Connects to the socket and sends raw bytes, as a stranger to the protocol would.
void send_raw(const std::filesystem::path& socket, const std::string& bytes) {
  UniqueFd connection(::socket(AF_UNIX, SOCK_STREAM, 0));
  sockaddr_un address{};
  address.sun_family = AF_UNIX;
  std::strcpy(address.sun_path, socket.c_str());
  ASSERT_EQ(connect(connection.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0) << std::strerror(errno);
  // MSG_NOSIGNAL turns a connection already closed by the other side into an error instead of a
  // signal that would end the test program.
  ASSERT_EQ(send(connection.get(), bytes.data(), bytes.size(), MSG_NOSIGNAL), static_cast<ssize_t>(bytes.size()));
  // Closes the sending half, so the reader sees the end of the frame while an answer could still
  // come back.
  shutdown(connection.get(), SHUT_WR);
  char answer = 0;
  // recv gives 0 when the other side closes without sending; an answer would give 1.
  EXPECT_EQ(recv(connection.get(), &answer, 1, 0), 0) << "a frame that is no hand-over is closed unanswered";
}

TEST(SingleInstance, LaterStartIsHandedToTheFirstOnItsMainThreadWithoutWaitingWhileThatIsBusy) {
  PrivateTempFolder folder;
  FakeMainThread main;
  Received received;
  auto first = SingleInstance::claim(folder.settings(), kFirstStart, main, received.callback());
  ASSERT_EQ(first.role(), Role::first) << first.problem();
  // The main thread runs nothing until the later start has its answer.
  EXPECT_EQ(later_start(folder.settings()).get(), Role::handed_over);
  EXPECT_TRUE(received.handovers.empty());
  main.run_posted();
  EXPECT_EQ(received.handovers, std::vector<Handover>{kLaterStart}) << "the window comes forward once the main thread is free";
}

TEST(SingleInstance, AnInstanceThatEndsBeforeItsMainThreadTookTheHandoverLeavesTheLaterStartFirst) {
  PrivateTempFolder folder;
  auto settings = folder.settings();
  // With the folder's usual 100 ms for the main thread, the first could answer before it is
  // destroyed and the later start would be handed over. The long waits keep it unanswered until
  // then, and give the later start time to take the freed lock.
  settings.listen_wait = std::chrono::milliseconds(10'000);
  settings.main_thread_wait = std::chrono::milliseconds(10'000);
  FakeMainThread main;
  // Held by pointer so that it can be ended at a chosen moment, in the middle of the test.
  auto first = std::make_unique<SingleInstance>(
      SingleInstance::claim(settings, kFirstStart, main, [](const Handover&) { ADD_FAILURE() << "an ended instance ran the callback"; }));
  ASSERT_EQ(first->role(), Role::first) << first->problem();
  auto later = later_start(settings);
  main.wait_for_post();
  first.reset();  // the event loop has ended; the posted hand-over never runs
  EXPECT_EQ(later.get(), Role::first);
}

TEST(SingleInstance, FourSimultaneousStartsLeaveOneFirst) {
  PrivateTempFolder folder;
  // Both vectors get their full size up front, because the threads and callbacks keep references
  // to the elements.
  std::vector<FakeMainThread> mains(4);
  std::vector<Received> received(4);
  std::vector<std::future<SingleInstance>> starts;
  for (std::size_t index = 0; index < 4; ++index) {
    // The index is copied, as the loop changes it while the thread runs.
    starts.push_back(std::async(std::launch::async, [&, index] {
      return SingleInstance::claim(folder.settings(), kLaterStart, mains[index], received[index].callback());
    }));
  }
  // The first is known at once; the others wait for its main thread, one hand-over at a time.
  std::optional<std::size_t> first;
  while (!first) {
    // wait_for leaves the result in the future, so get() can still fetch it below.
    for (std::size_t index = 0; index < 4; ++index)
      if (starts[index].wait_for(std::chrono::milliseconds(10)) == std::future_status::ready) first = index;
  }
  while (received[*first].handovers.size() < 3) mains[*first].run_posted();
  std::vector<Role> roles;
  // Held until every start has been collected. If the first were dropped while another still
  // waited for its answer, that one could become first as well.
  std::vector<SingleInstance> instances;
  for (auto& start : starts) instances.push_back(start.get());
  for (const auto& instance : instances) roles.push_back(instance.role());
  EXPECT_EQ(std::count(roles.begin(), roles.end(), Role::first), 1);
  EXPECT_EQ(std::count(roles.begin(), roles.end(), Role::handed_over), 3);
  EXPECT_EQ(roles[*first], Role::first);
}

TEST(SingleInstance, SocketAndLockLeftBehindDoNotBlockANewStart) {
  PrivateTempFolder folder;
  const auto settings = folder.settings();
  {
    // A socket file nobody listens on, and a lock file nobody holds.
    UniqueFd stale(socket(AF_UNIX, SOCK_STREAM, 0));
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strcpy(address.sun_path, socket_path(settings).c_str());
    // bind creates the socket file, and closing the descriptor leaves it on disk, where a plain
    // bind to the same path would fail because the address is in use.
    ASSERT_EQ(bind(stale.get(), reinterpret_cast<sockaddr*>(&address), sizeof address), 0);
    UniqueFd lock(open(lock_path(settings).c_str(), O_CREAT | O_RDWR, 0600));
  }
  FakeMainThread main;
  Received received;
  auto first = SingleInstance::claim(settings, kFirstStart, main, received.callback());
  ASSERT_EQ(first.role(), Role::first) << first.problem();
  auto later = later_start(settings);
  main.run_posted();
  EXPECT_EQ(later.get(), Role::handed_over) << "the new start listens on the socket it replaced";
}

TEST(SingleInstance, InstanceKilledWithoutCleanupLeavesTheNextStartFirst) {
  PrivateTempFolder folder;
  const auto settings = folder.settings();
  // The child reports its role through this pipe, since a failed check in the child would not
  // reach the parent's test result.
  int ready[2];
  ASSERT_EQ(pipe(ready), 0);
  const pid_t child = fork();
  ASSERT_GE(child, 0);
  if (child == 0) {
    FakeMainThread main;
    auto first = SingleInstance::claim(settings, kFirstStart, main, [](const Handover&) {});
    const char role = first.role() == Role::first ? 'f' : 'x';
    [[maybe_unused]] auto written = write(ready[1], &role, 1);
    // Keeps the instance alive until the kill, which runs no destructor: the socket file stays
    // behind, while the system releases the lock with the process.
    pause();
    _exit(0);
  }
  // Without this, the parent would hold the writing end itself, and read would wait forever if the
  // child died before writing.
  close(ready[1]);
  char role = 0;
  ASSERT_EQ(read(ready[0], &role, 1), 1);
  close(ready[0]);
  ASSERT_EQ(role, 'f');
  kill(child, SIGKILL);
  // Waits until the child is really gone, so its lock is free when the next claim asks for it.
  ASSERT_EQ(waitpid(child, nullptr, 0), child);
  ASSERT_TRUE(std::filesystem::exists(socket_path(settings))) << "the killed instance left its socket";

  FakeMainThread main;
  auto next = SingleInstance::claim(settings, kFirstStart, main, [](const Handover&) {});
  EXPECT_EQ(next.role(), Role::first) << next.problem();
}

TEST(SingleInstance, LockHolderThatNeverListensLetsTheStartRunAlone) {
  PrivateTempFolder folder;
  const auto settings = folder.settings();
  UniqueFd holder(open(lock_path(settings).c_str(), O_CREAT | O_RDWR, 0600));
  // flock belongs to the opened file, not to the process, so the claim below, opening the lock
  // file anew, is refused although it runs in the same process.
  ASSERT_EQ(flock(holder.get(), LOCK_EX | LOCK_NB), 0);
  FakeMainThread main;
  auto start = SingleInstance::claim(settings, kFirstStart, main, [](const Handover&) {});
  // The claim tries the socket for the 300 ms of listen_wait and then gives up without becoming
  // first.
  EXPECT_EQ(start.role(), Role::alone);
  EXPECT_EQ(start.problem(), "the running instance holds " + lock_path(settings).string() + " but does not listen on " +
                                 socket_path(settings).string());
}

TEST(SingleInstance, FolderOfAnotherOwnerIsRefused) {
  PrivateTempFolder folder;
  auto settings = folder.settings();
  // Expecting a different owner has the same effect as a folder of another user, and needs no
  // second account.
  settings.owner = geteuid() + 1;
  FakeMainThread main;
  auto start = SingleInstance::claim(settings, kFirstStart, main, [](const Handover&) {});
  EXPECT_EQ(start.role(), Role::alone);
  EXPECT_EQ(start.problem(), "the folder " + folder.path().string() + " belongs to another user");
  // Neither file exists, so the folder is checked before anything is made in it.
  EXPECT_FALSE(std::filesystem::exists(socket_path(settings)));
  EXPECT_FALSE(std::filesystem::exists(lock_path(settings)));
}

TEST(SingleInstance, FramesThatAreNoHandoverAreDroppedAndTheNextIsServed) {
  PrivateTempFolder folder;
  FakeMainThread main;
  Received received;
  auto first = SingleInstance::claim(folder.settings(), kFirstStart, main, received.callback());
  ASSERT_EQ(first.role(), Role::first) << first.problem();
  std::string other_tag = handover_frame(kLaterStart);
  // Only the first byte is changed and the length stays right, so it is this byte that gets the
  // frame refused; the second frame is no frame from the start.
  other_tag[0] = 5;
  send_raw(socket_path(folder.settings()), other_tag);
  send_raw(socket_path(folder.settings()), "not a frame");
  auto later = later_start(folder.settings());
  main.run_posted();
  EXPECT_EQ(later.get(), Role::handed_over);
  // One entry: the two dropped frames did not reach the callback, and the listener outlived them.
  EXPECT_EQ(received.handovers, std::vector<Handover>{kLaterStart});
}

TEST(SingleInstance, FirstInstanceRemovesItsSocketWhenItEnds) {
  PrivateTempFolder folder;
  FakeMainThread main;
  {
    // The inner block ends the instance while the folder remains, so the missing socket is the
    // destructor's work.
    auto first = SingleInstance::claim(folder.settings(), kFirstStart, main, [](const Handover&) {});
    ASSERT_EQ(first.role(), Role::first) << first.problem();
    EXPECT_TRUE(std::filesystem::exists(socket_path(folder.settings())));
  }
  EXPECT_FALSE(std::filesystem::exists(socket_path(folder.settings())));
  auto next = SingleInstance::claim(folder.settings(), kFirstStart, main, [](const Handover&) {});
  EXPECT_EQ(next.role(), Role::first) << next.problem();
}

TEST(PeerCredentials, OnlyTheOwnerCounts) {
  int pair[2];
  ASSERT_EQ(socketpair(AF_UNIX, SOCK_STREAM, 0, pair), 0);
  // Both ends were made by this process, so the peer's user is the test's own.
  UniqueFd one(pair[0]), two(pair[1]);
  EXPECT_TRUE(peer_is(one.get(), geteuid()));
  EXPECT_FALSE(peer_is(one.get(), geteuid() + 1));
  int pipe_ends[2];
  ASSERT_EQ(pipe(pipe_ends), 0);
  UniqueFd read_end(pipe_ends[0]), write_end(pipe_ends[1]);
  // A descriptor without peer credentials counts as a stranger and raises no error.
  EXPECT_FALSE(peer_is(read_end.get(), geteuid())) << "no socket, no peer";
}

TEST(PrivateFolder, OnlyARealFolderOfTheOwnerClosedToOthersPasses) {
  PrivateTempFolder parent;
  const auto owner = geteuid();
  const auto fresh = parent.path() / "fresh";
  // The folder does not exist yet; the check creates it and then finds nothing wrong.
  EXPECT_EQ(private_folder_problem(fresh, owner), std::nullopt);
  struct stat status {};
  ASSERT_EQ(stat(fresh.c_str(), &status), 0);
  EXPECT_EQ(status.st_mode & 0777, 0700u) << "created closed to others";

  const auto open_folder = parent.path() / "open";
  ASSERT_EQ(mkdir(open_folder.c_str(), 0755), 0);
  // mkdir's mode is cut by the umask, and under 077 the folder would come out closed; chmod sets
  // 0755 whatever the umask.
  ASSERT_EQ(chmod(open_folder.c_str(), 0755), 0);
  EXPECT_EQ(private_folder_problem(open_folder, owner), "the folder " + open_folder.string() + " is open to other users");

  const auto link = parent.path() / "link";
  // The link leads to a folder that passes by itself, so the refusal shows that the link is not
  // followed.
  std::filesystem::create_directory_symlink(fresh, link);
  EXPECT_EQ(private_folder_problem(link, owner), link.string() + " is not a folder");

  const auto file = parent.path() / "file";
  UniqueFd created(open(file.c_str(), O_CREAT | O_WRONLY, 0600));
  EXPECT_EQ(private_folder_problem(file, owner), file.string() + " is not a folder");

  EXPECT_EQ(private_folder_problem(fresh, owner + 1), "the folder " + fresh.string() + " belongs to another user");
}

TEST(PrivateFolder, RuntimeFolderFirstThenAFolderOfTheUsersOwn) {
  EXPECT_EQ(single_instance_folder("/run/user/1000", 1000, "com.example.app"), "/run/user/1000");
  // The user's number in the name keeps users apart in a temporary folder they share. An empty
  // runtime folder counts as unset.
  const auto fallback = std::filesystem::temp_directory_path() / "com.example.app-1000";
  EXPECT_EQ(single_instance_folder(nullptr, 1000, "com.example.app"), fallback);
  EXPECT_EQ(single_instance_folder("", 1000, "com.example.app"), fallback);
}

}  // namespace
}  // namespace brv
