#pragma once
// Answers to the page's message-channel calls on their way back to the page. The host
// keeps no reply object of the web engine: each answer goes back as text under the id that
// the page's bridge gave its call, and every answer made during one turn of the main
// thread's event loop travels in one delivery, so a burst of calls costs few script runs.
#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "core/bridge_call.h"
#include "core/main_thread.h"

namespace brv {

class AnswerBatch {
 public:
  // Whether the page that made a call is still shown; an answer to a page that has gone is
  // dropped.
  using StillShown = std::function<bool(PageLoad page, std::string_view command)>;
  // Hands the page the JSON text [[id, envelope], ...].
  using Deliver = std::function<void(const std::string& answers)>;

  AnswerBatch(MainThread& main_thread, StillShown still_shown, Deliver deliver)
      : main_thread_(main_thread), still_shown_(std::move(still_shown)), deliver_(std::move(deliver)) {}

  // On the main thread: the answer to the call id that page made with command.
  void add(PageLoad page, std::string command, std::string id, const BridgeAnswer& answer);

 private:
  struct Waiting {
    PageLoad page;
    std::string command;
    Json id_and_envelope;
  };

  void deliver_waiting();

  MainThread& main_thread_;
  StillShown still_shown_;
  Deliver deliver_;
  std::vector<Waiting> waiting_;
};

}  // namespace brv
