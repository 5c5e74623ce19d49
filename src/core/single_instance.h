#pragma once
// One running instance per user and display. The first start holds a lock and listens on a
// socket in the user's private folder, both named after the display; a later start on the
// same display hands its working directory and arguments to it and ends. The kernel drops
// the lock with its process, so what a crash leaves behind never blocks a new start.
#include <sys/types.h>

#include <chrono>
#include <filesystem>
#include <functional>
#include <memory>
#include <string>

#include "core/handover_message.h"
#include "core/main_thread.h"

namespace brv {

struct SingleInstanceSettings {
  std::filesystem::path folder;  // checked (and created when missing) by private_folder_problem
  std::string identifier;        // names the lock and the socket
  uid_t owner;                   // the only user whose starts are handed over
  // How long a lock holder may take to listen, and the running instance to answer.
  std::chrono::milliseconds listen_wait{10'000};
  std::chrono::milliseconds answer_wait{30'000};
  // How long the running instance waits for its main thread to run the callback before it
  // answers anyway: a window busy with the display server or the disk still takes a later
  // start at once, and comes to the front when its main thread gets there.
  std::chrono::milliseconds main_thread_wait{500};
};

// This process's settings: the folder from the environment, the application identifier
// of this build with the display's key, the effective user.
SingleInstanceSettings single_instance_settings();

// This start as a hand-over: its working directory (empty when it has none) and arguments.
Handover this_start(int argc, char** argv);

// True when the process at the other end of a connected Unix socket runs as owner.
bool peer_is(int socket, uid_t owner);

// Runs on the main thread, once per hand-over, one after the other.
using HandoverCallback = std::function<void(const Handover&)>;

class SingleInstance {
 public:
  enum class Role {
    first,        // this start runs and answers later starts
    handed_over,  // the running instance has handled this start: end it
    alone,        // no single instance for this start (problem() says why): run unguarded
  };

  // Claims the program for this start. Blocks until it knows the role: a second start
  // returns once the running instance ran the callback for it.
  static SingleInstance claim(const SingleInstanceSettings& settings, const Handover& self, MainThread& main_thread,
                              HandoverCallback callback);

  Role role() const { return role_; }
  const std::string& problem() const { return problem_; }

  SingleInstance(SingleInstance&&) noexcept;
  // The first instance stops listening, removes its socket and releases its lock.
  ~SingleInstance();

  class Listener;

 private:
  SingleInstance(Role role, std::string problem, std::unique_ptr<Listener> listener);

  Role role_;
  std::string problem_;
  std::unique_ptr<Listener> listener_;
};

}  // namespace brv
