#include "core/update_command.h"

#include <exception>

#include "core/command_arguments.h"
#include "core/language.h"
#include "core/update_texts.h"

namespace brv {
namespace {

BridgeAnswer failure(std::string_view start, const std::exception& error) {
  return BridgeAnswer::failure(std::string(start) + ": " + error.what());
}

}  // namespace

BridgeAnswer check_for_update(const BridgeCall& call, UpdatePlatform& platform) {
  const UpdateTexts& texts = update_texts(is_german_language(string_argument(call, "language")));

  std::unique_ptr<UpdateService> updater;
  try {
    updater = platform.updater();
  } catch (const std::exception& error) {
    return failure(texts.start_failed, error);
  }

  std::optional<ReleaseOffer> offer;
  try {
    offer = updater->check();
  } catch (const std::exception& error) {
    return failure(texts.check_failed, error);
  }
  if (!offer) return BridgeAnswer::success(nullptr);

  bool accepted = platform.confirm({std::string(texts.title), update_prompt_text(texts, offer->version, offer->current),
                                    std::string(texts.accept), std::string(texts.decline)});
  if (!accepted) return BridgeAnswer::success(nullptr);

  try {
    updater->download_and_install(*offer);
    platform.restart();
  } catch (const std::exception& error) {
    return failure(texts.install_failed, error);
  }
  return BridgeAnswer::failure(std::string(texts.install_failed) + ": the program did not restart");
}

}  // namespace brv
