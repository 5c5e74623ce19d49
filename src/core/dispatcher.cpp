#include "core/dispatcher.h"

#include <exception>
#include <memory>
#include <thread>

namespace brv {
namespace {

// A command that throws answers the exception's text; a failed command never ends the process.
BridgeAnswer run_guarded(const Dispatcher::Handler& handler, const BridgeCall& call) {
  try {
    return handler(call);
  } catch (const std::exception& error) {
    return BridgeAnswer::failure(error.what());
  }
}

}  // namespace

void Dispatcher::add(std::string name, Runs runs, Handler handler) {
  commands_.insert_or_assign(std::move(name), Command{runs, std::move(handler)});
}

bool Dispatcher::invoke_handler(BridgeCall call, Responder respond) {
  auto found = commands_.find(call.command);
  if (found == commands_.end()) return false;
  const Command& command = found->second;
  if (command.runs == Runs::InCall) {
    respond(run_guarded(command.handler, call));
    return true;
  }
  // Each async call is its own task: a command that blocks (a dialog, a download) never
  // holds up another call or the event loop.
  std::thread([&main_thread = main_thread_, handler = command.handler, call = std::move(call), respond = std::move(respond)]() mutable {
    auto answer = std::make_shared<BridgeAnswer>(run_guarded(handler, call));
    main_thread.post([respond = std::move(respond), answer] { respond(std::move(*answer)); });
  }).detach();
  return true;
}

}  // namespace brv
