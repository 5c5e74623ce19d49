#pragma once
// The one place where a page call becomes a C++ call and its answer goes back.
#include <map>
#include <string>

#include "core/bridge_call.h"
#include "core/main_thread.h"

namespace brv {

class Dispatcher {
 public:
  enum class Runs {
    InCall,          // finished before invoke_handler returns
    OnAsyncRuntime,  // its own task on a worker thread; answered later on the main thread
  };
  using Handler = std::function<BridgeAnswer(const BridgeCall&)>;

  explicit Dispatcher(MainThread& main_thread) : main_thread_(main_thread) {}

  void add(std::string name, Runs runs, Handler handler);

  // Takes one call; false when the name is none of the registered commands (compared
  // byte for byte), in which case respond is never called.
  bool invoke_handler(BridgeCall call, Responder respond);

 private:
  struct Command {
    Runs runs;
    Handler handler;
  };
  MainThread& main_thread_;
  std::map<std::string, Command, std::less<>> commands_;
};

}  // namespace brv
