#include "core/answer_batch.h"

#include <utility>

namespace brv {

void AnswerBatch::add(PageLoad page, std::string command, std::string id, const BridgeAnswer& answer) {
  if (waiting_.empty()) main_thread_.post([this] { deliver_waiting(); });
  waiting_.push_back({page, std::move(command), Json::array({std::move(id), answer.envelope()})});
}

// The page may have gone since an answer was made; it is checked as the batch leaves.
void AnswerBatch::deliver_waiting() {
  Json answers = Json::array();
  for (auto& waiting : std::exchange(waiting_, {})) {
    if (still_shown_(waiting.page, waiting.command)) answers.push_back(std::move(waiting.id_and_envelope));
  }
  if (!answers.empty()) deliver_(answers.dump(-1, ' ', false, Json::error_handler_t::replace));
}

}  // namespace brv
