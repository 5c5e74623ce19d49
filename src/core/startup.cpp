/*
 * Takes the host from start to exit code: it settles which instance runs, wires commands and hooks
 * into the shell, builds the application context on a separate thread, then gives control to the
 * shell's event loop. The order matters: a start that was handed over returns before any command
 * is registered, and the router and hooks are in place before the loop runs. The dispatcher and
 * the pending export path live on run_host's stack and the hooks hold references to them, so no
 * hook may fire after run_host returns.
 */
#include "core/startup.h"

#include <pthread.h>

#include <cstring>
#include <exception>
#include <iostream>

#include "core/bridge_router.h"
#include "core/dispatcher.h"
#include "core/host_commands.h"

namespace brv {
namespace {

// Shared between the waiting caller and the new thread. It lies on the caller's stack, which is
// sound because the caller joins the thread before returning. An empty context after the join
// means that the builder failed.
struct ContextJob {
  const AssetStore* assets;
  const std::function<AppContext(const AssetStore&)>* builder;
  std::optional<AppContext> context;
  std::string failure;
};

void* context_creation_thread(void* argument) {
  auto* job = static_cast<ContextJob*>(argument);
  // A std::exception becomes text here, because one that left the thread's start function would
  // terminate the process.
  try {
    job->context.emplace((*job->builder)(*job->assets));
  } catch (const std::exception& error) {
    job->failure = error.what();
  }
  return nullptr;
}

std::string system_error_debug_form(int code) {
  return "Os { code: " + std::to_string(code) + ", message: \"" + std::strerror(code) + "\" }";
}

}  // namespace

WindowSettings main_window_settings() {
  return {.label = "main",
          .page = "index.html",
          .title = "Brelvane",
          .inner_width = 1440,
          .inner_height = 840,
          .min_inner_width = 1440,
          .min_inner_height = 840,
          .resizable = true,
          .web_view_drop_handling = false};
}

std::optional<AppContext> build_context_on_own_thread(const AssetStore& assets,
                                                      const std::function<AppContext(const AssetStore&)>& builder,
                                                      std::size_t stack_bytes) {
  ContextJob job{&assets, &builder, std::nullopt, {}};
  pthread_attr_t attributes;
  pthread_attr_init(&attributes);
  int code = pthread_attr_setstacksize(&attributes, stack_bytes);
  pthread_t thread{};
  // pthread functions return their error code instead of setting errno, so code keeps the first
  // failure, and a refused stack size skips the creation.
  if (code == 0) code = pthread_create(&thread, &attributes, context_creation_thread, &job);
  pthread_attr_destroy(&attributes);
  if (code != 0) {
    std::cerr << "unable to create thread with 8MiB stack: " << system_error_debug_form(code) << std::endl;
    return std::nullopt;
  }
  // Only after the join may job be read: until then the other thread may still be writing to it.
  pthread_join(thread, nullptr);
  if (!job.context) {
    std::cerr << "the application context failed during creation: " << job.failure << std::endl;
    return std::nullopt;
  }
  return std::move(job.context);
}

void single_instance_callback(Shell& shell, const Handover&) { shell.present_window(main_window_settings().label); }

int run_host(Shell& shell, const AssetStore& assets, const SingleInstanceSettings& single_instance,
             const Handover& this_start) {
  auto instance = SingleInstance::claim(single_instance, this_start, shell.main_thread(),
                                        [&shell](const Handover& later_start) { single_instance_callback(shell, later_start); });
  if (instance.role() == SingleInstance::Role::handed_over) return 0;
  // Running alone is not fatal: the problem is reported and the start goes on.
  if (instance.role() == SingleInstance::Role::alone)
    std::cerr << "Brelvane starts without single instance: " << instance.problem() << std::endl;

  // Declared before the dispatcher, and so destroyed after it, because the registered commands are
  // given a reference to it.
  PendingExportPath pending_export_path;
  Dispatcher dispatcher(shell.main_thread());
  register_host_commands(dispatcher, {shell.save_dialog(), pending_export_path, shell.update_platform()});
  shell.install_dispatcher([&dispatcher](const AppContext& context, BridgeCall call, Responder respond) {
    route_bridge_call(context.authority, dispatcher, std::move(call), std::move(respond));
  });
  // A path chosen in the save dialog belongs to the page that chose it.
  shell.set_page_commit_hook([&pending_export_path](PageLoad page) { pending_export_path.page_committed(page); });
  shell.set_setup_hook([](Shell& self) { return self.create_window(main_window_settings()); });

  auto context = build_context_on_own_thread(assets);
  // The reason is already on standard error, so only the exit code is left to give.
  if (!context) return kFatalExitCode;

  if (auto error = shell.run(*context)) {
    std::cerr << "error while running Brelvane: " << *error << std::endl;
    return kFatalExitCode;
  }
  return 0;
}

}  // namespace brv
