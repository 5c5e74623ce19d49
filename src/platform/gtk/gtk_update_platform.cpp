/*
 * Gives the update command its desktop side: the updater itself, the two dialogs and the restart.
 * The constructor records the executable's path, updater throws when there is none, and restart
 * relies on it being there. confirm blocks its caller until the user answers, so it must not run
 * on the main thread; report_failure returns at once.
 */
#include "platform/gtk/gtk_update_platform.h"

#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <fstream>
#include <future>
#include <iterator>
#include <vector>

#include "brv/build_config.h"
#include "core/update_test_overrides.h"
#include "core/updater.h"
#include "platform/gtk/gtk_shell.h"
#include "platform/gtk/update_prompt_dialog.h"

namespace brv {
namespace {

// The arguments this process was started with, argv[0] included.
std::vector<std::string> own_arguments() {
  std::ifstream in("/proc/self/cmdline", std::ios::binary);
  std::string all{std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>()};
  std::vector<std::string> arguments;
  // Each argument ends with a zero byte: "app\0-v\0" gives "app" from 0, then "-v" from 4, and
  // start becomes 7, the size, which ends the loop. Empty arguments are kept.
  for (std::size_t start = 0; start < all.size();) {
    auto end = all.find('\0', start);
    if (end == std::string::npos) end = all.size();
    arguments.push_back(all.substr(start, end - start));
    start = end + 1;
  }
  return arguments;
}

}  // namespace

GtkUpdatePlatform::GtkUpdatePlatform(GtkShell& shell)
    : shell_(shell), client_(std::string(build::kProductName) + "/" + build::kVersion) {
  // With an error code read_symlink does not throw, so the program still starts; the failure is
  // kept as text until updater is called.
  std::error_code error;
  auto program = std::filesystem::read_symlink("/proc/self/exe", error);
  if (error)
    program_error_ = "the running program's file could not be found: " + error.message();
  else
    program_ = program;
}

std::unique_ptr<UpdateService> GtkUpdatePlatform::updater() {
  if (!program_) throw std::runtime_error(program_error_);
  const BuiltInConfig& config = shell_.context().config;
  return std::make_unique<Updater>(updater_settings_for_this_build(config.updater), config.version, *program_, client_);
}

GtkWindow* GtkUpdatePlatform::window() const {
  // A widget outside any window is its own toplevel, hence the type check below, which also turns
  // null away.
  GtkWidget* toplevel = shell_.web_view() ? gtk_widget_get_toplevel(GTK_WIDGET(shell_.web_view())) : nullptr;
  return GTK_IS_WINDOW(toplevel) ? GTK_WINDOW(toplevel) : nullptr;
}

bool GtkUpdatePlatform::confirm(const UpdatePrompt& prompt) {
  std::promise<bool> answer;
  auto answered = answer.get_future();
  // prompt and answer live in this frame; the references hold because get waits for the dialog's
  // callback.
  shell_.main_thread().post([this, &prompt, &answer] {
    show_update_prompt(window(), prompt, [&answer](bool ok) { answer.set_value(ok); });
  });
  return answered.get();
}

void GtkUpdatePlatform::report_failure(const UpdateFailureNotice& notice) {
  // notice is copied, unlike the prompt in confirm, because this returns before the task runs.
  shell_.main_thread().post([this, notice] { show_update_failure(window(), notice); });
}

void GtkUpdatePlatform::restart() {
  auto arguments = own_arguments();
  if (arguments.empty()) arguments.push_back(program_->string());
  // These pointers lead into the strings of arguments, which must stay unchanged from here on;
  // execv needs the closing null.
  std::vector<char*> argv;
  for (auto& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);
  // The same process, pid and parent, now running the installed file.
  ::execv(program_->c_str(), argv.data());
  // execv returns only when it has failed, so getting here is itself the error.
  throw std::runtime_error("the program could not restart: " + std::string(std::strerror(errno)));
}

}  // namespace brv
