#include "core/single_instance.h"

#include <fcntl.h>
#include <poll.h>
#include <sys/eventfd.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <condition_variable>
#include <cstdlib>
#include <cstring>
#include <iostream>
#include <mutex>
#include <thread>

#include "brv/build_config.h"
#include "core/display_key.h"
#include "core/private_folder.h"
#include "core/unique_fd.h"

namespace brv {
namespace {

constexpr char kHandled = 1;
constexpr int kBacklog = 16;
// A start that connected has its frame ready; one that sends nothing must not hold up the next.
constexpr std::chrono::seconds kFrameWait{5};
constexpr auto kRetryInterval = std::chrono::milliseconds(10);

std::string system_text(const std::string& what) { return what + ": " + std::strerror(errno); }

void set_timeouts(int socket, std::chrono::milliseconds wait) {
  timeval time{};
  time.tv_sec = static_cast<time_t>(wait.count() / 1000);
  time.tv_usec = static_cast<suseconds_t>((wait.count() % 1000) * 1000);
  setsockopt(socket, SOL_SOCKET, SO_RCVTIMEO, &time, sizeof time);
  setsockopt(socket, SOL_SOCKET, SO_SNDTIMEO, &time, sizeof time);
}

bool send_all(int socket, std::string_view bytes) {
  while (!bytes.empty()) {
    const ssize_t sent = send(socket, bytes.data(), bytes.size(), MSG_NOSIGNAL);
    if (sent < 0 && errno == EINTR) continue;
    if (sent <= 0) return false;
    bytes.remove_prefix(static_cast<std::size_t>(sent));
  }
  return true;
}

// Reads one frame: everything up to the first NUL after the tag. Nothing when the peer
// ends, waits too long or sends more than a frame may hold.
std::optional<std::string> receive_frame(int socket) {
  std::string frame;
  char chunk[4096];
  while (frame.size() <= 4 || frame.find('\0', 4) == std::string::npos) {
    if (frame.size() > kMaxHandoverFrameBytes) return std::nullopt;
    const ssize_t received = recv(socket, chunk, sizeof chunk, 0);
    if (received < 0 && errno == EINTR) continue;
    if (received <= 0) return std::nullopt;
    frame.append(chunk, static_cast<std::size_t>(received));
  }
  return frame;
}

struct SocketAddress {
  sockaddr_un address{};
  bool fits = false;
  explicit SocketAddress(const std::string& path) {
    address.sun_family = AF_UNIX;
    fits = path.size() < sizeof address.sun_path;
    if (fits) std::memcpy(address.sun_path, path.c_str(), path.size() + 1);
  }
  const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

UniqueFd unix_socket() { return UniqueFd(socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)); }

enum class Attempt { handed_over, not_listening, failed };

struct AttemptResult {
  Attempt attempt;
  std::string problem;
};

// Hands this start to the instance listening on the socket and waits for its answer.
// A missing socket, a refused connection and one closed unanswered are all "not
// listening": the holder of the lock is starting or ending.
AttemptResult hand_over(const SocketAddress& address, const SingleInstanceSettings& settings, const std::string& frame) {
  UniqueFd connection = unix_socket();
  if (!connection) return {Attempt::failed, system_text("cannot create a socket")};
  if (connect(connection.get(), address.get(), sizeof address.address) != 0) {
    if (errno == ENOENT || errno == ECONNREFUSED) return {Attempt::not_listening, {}};
    return {Attempt::failed, system_text("cannot reach the running instance")};
  }
  if (!peer_is(connection.get(), settings.owner))
    return {Attempt::failed, "the running instance belongs to another user"};
  set_timeouts(connection.get(), settings.answer_wait);
  if (!send_all(connection.get(), frame)) return {Attempt::not_listening, {}};
  char answer = 0;
  const ssize_t received = recv(connection.get(), &answer, 1, 0);
  if (received == 1 && answer == kHandled) return {Attempt::handed_over, {}};
  if (received < 0 && (errno == EAGAIN || errno == EWOULDBLOCK))
    return {Attempt::failed, "the running instance did not answer"};
  return {Attempt::not_listening, {}};
}

}  // namespace

// Accepts later starts on its own thread; each hand-over runs the callback on the main
// thread and is answered once the callback has run, or once the main thread has had its
// time: the hand-over is then queued for it.
class SingleInstance::Listener {
 public:
  Listener(UniqueFd lock, UniqueFd listening, UniqueFd wake, std::string socket_path,
           const SingleInstanceSettings& settings, MainThread& main_thread, HandoverCallback callback)
      : lock_(std::move(lock)),
        listening_(std::move(listening)),
        wake_(std::move(wake)),
        socket_path_(std::move(socket_path)),
        owner_(settings.owner),
        main_thread_wait_(settings.main_thread_wait),
        main_thread_(main_thread),
        callback_(std::move(callback)),
        thread_([this] { serve(); }) {}

  ~Listener() {
    {
      std::lock_guard lock(turns_->mutex);
      turns_->stopping = true;
    }
    turns_->changed.notify_all();
    const std::uint64_t one = 1;
    // One write to a fresh eventfd cannot overflow its counter, the only way it fails.
    [[maybe_unused]] const ssize_t written = write(wake_.get(), &one, sizeof one);
    thread_.join();
    unlink(socket_path_.c_str());
  }

 private:
  // What the listener thread and the tasks on the main thread share; a task may outlive
  // the listener when the event loop ends first.
  struct Turns {
    std::mutex mutex;
    std::condition_variable changed;
    std::uint64_t handled = 0;
    bool stopping = false;
  };

  void serve() {
    std::uint64_t posted = 0;
    for (;;) {
      pollfd watched[2] = {{listening_.get(), POLLIN, 0}, {wake_.get(), POLLIN, 0}};
      if (poll(watched, 2, -1) < 0) {
        if (errno == EINTR) continue;
        return stop_listening("poll");
      }
      if (watched[1].revents != 0) return;
      UniqueFd connection(accept4(listening_.get(), nullptr, nullptr, SOCK_CLOEXEC));
      if (!connection) {
        if (errno == EINTR || errno == ECONNABORTED) continue;
        return stop_listening("accept");
      }
      if (!peer_is(connection.get(), owner_)) continue;
      set_timeouts(connection.get(), kFrameWait);
      const auto frame = receive_frame(connection.get());
      const auto handover = frame ? parse_handover_frame(*frame) : std::nullopt;
      if (!handover) continue;
      if (!run_on_main_thread(*handover, ++posted)) return;
      send_all(connection.get(), std::string_view(&kHandled, 1));
    }
  }

  // Later starts then wait for their answer in vain and run unguarded.
  static void stop_listening(const char* call) {
    std::cerr << "Brelvane stops taking over later starts: " << system_text(call) << std::endl;
  }

  // False when the listener stops before the main thread got to it: the event loop has
  // ended, so the later start must not count on this instance.
  bool run_on_main_thread(const Handover& handover, std::uint64_t turn) {
    main_thread_.post([turns = turns_, callback = callback_, handover] {
      callback(handover);
      std::lock_guard lock(turns->mutex);
      ++turns->handled;
      turns->changed.notify_all();
    });
    std::unique_lock lock(turns_->mutex);
    turns_->changed.wait_for(lock, main_thread_wait_, [&] { return turns_->handled >= turn || turns_->stopping; });
    return !turns_->stopping;
  }

  UniqueFd lock_;
  UniqueFd listening_;
  UniqueFd wake_;
  std::string socket_path_;
  uid_t owner_;
  std::chrono::milliseconds main_thread_wait_;
  MainThread& main_thread_;
  HandoverCallback callback_;
  std::shared_ptr<Turns> turns_ = std::make_shared<Turns>();
  std::thread thread_;
};

SingleInstanceSettings single_instance_settings() {
  const uid_t owner = geteuid();
  std::string name = build::kAppIdentifier;
  if (auto key = display_key(std::getenv("WAYLAND_DISPLAY"), std::getenv("DISPLAY")); !key.empty()) name += "-" + key;
  return {.folder = single_instance_folder(std::getenv("XDG_RUNTIME_DIR"), owner, build::kAppIdentifier),
          .identifier = name,
          .owner = owner};
}

Handover this_start(int argc, char** argv) {
  Handover handover;
  std::error_code error;
  const auto directory = std::filesystem::current_path(error);
  if (!error) handover.working_directory = directory.string();
  handover.arguments.assign(argv, argv + argc);
  return handover;
}

bool peer_is(int socket, uid_t owner) {
  ucred credentials{};
  socklen_t length = sizeof credentials;
  return getsockopt(socket, SOL_SOCKET, SO_PEERCRED, &credentials, &length) == 0 && credentials.uid == owner;
}

SingleInstance::SingleInstance(Role role, std::string problem, std::unique_ptr<Listener> listener)
    : role_(role), problem_(std::move(problem)), listener_(std::move(listener)) {}
SingleInstance::SingleInstance(SingleInstance&&) noexcept = default;
SingleInstance::~SingleInstance() = default;

SingleInstance SingleInstance::claim(const SingleInstanceSettings& settings, const Handover& self,
                                     MainThread& main_thread, HandoverCallback callback) {
  auto alone = [](std::string problem) { return SingleInstance(Role::alone, std::move(problem), nullptr); };
  if (auto problem = private_folder_problem(settings.folder, settings.owner)) return alone(*problem);
  const std::string socket_path = (settings.folder / (settings.identifier + ".sock")).string();
  const std::string lock_path = (settings.folder / (settings.identifier + ".lock")).string();
  const SocketAddress address(socket_path);
  if (!address.fits) return alone("the socket path " + socket_path + " is too long");
  UniqueFd lock(open(lock_path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600));
  if (!lock) return alone(system_text("cannot open the lock " + lock_path));

  const std::string frame = handover_frame(self);
  const auto deadline = std::chrono::steady_clock::now() + settings.listen_wait;
  for (;;) {
    if (flock(lock.get(), LOCK_EX | LOCK_NB) == 0) {
      // Whatever socket is left belongs to an instance that has ended: its lock is free.
      UniqueFd listening = unix_socket();
      if (!listening) return alone(system_text("cannot create a socket"));
      UniqueFd wake(eventfd(0, EFD_CLOEXEC));
      if (!wake) return alone(system_text("cannot create an eventfd"));
      if (unlink(socket_path.c_str()) != 0 && errno != ENOENT)
        return alone(system_text("cannot remove the old socket " + socket_path));
      if (bind(listening.get(), address.get(), sizeof address.address) != 0 || listen(listening.get(), kBacklog) != 0)
        return alone(system_text("cannot listen on " + socket_path));
      return SingleInstance(Role::first, {},
                            std::make_unique<Listener>(std::move(lock), std::move(listening), std::move(wake),
                                                       socket_path, settings, main_thread, std::move(callback)));
    }
    if (errno != EWOULDBLOCK) return alone(system_text("cannot lock " + lock_path));
    auto [attempt, problem] = hand_over(address, settings, frame);
    if (attempt == Attempt::handed_over) return SingleInstance(Role::handed_over, {}, nullptr);
    if (attempt == Attempt::failed) return alone(problem);
    if (std::chrono::steady_clock::now() >= deadline)
      return alone("the running instance holds " + lock_path + " but does not listen on " + socket_path);
    std::this_thread::sleep_for(kRetryInterval);
  }
}

}  // namespace brv
