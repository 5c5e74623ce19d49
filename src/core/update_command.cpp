/*
 * Takes one update check from the page's call to its answer: choose the texts by the call's
 * language, get the updater, ask it for an offer, ask the user, install, restart. An exception
 * from the updater or the restart becomes an error answer whose opening words tell how far the
 * check came. Having no offer and being declined give the same null answer, so the page cannot
 * tell them apart.
 */
#include "core/update_command.h"

#include <exception>

#include "core/command_arguments.h"
#include "core/language.h"
#include "core/update_texts.h"

namespace brv {
namespace {

BridgeAnswer failure(std::string_view start, const std::exception& error) {
  return BridgeAnswer::failure(update_error_text(start, error.what()));
}

// The user is waiting for the update: the failure goes to the user as well as to the page.
BridgeAnswer install_failure(const UpdateTexts& texts, std::string_view reason, UpdatePlatform& platform) {
  std::string text = update_error_text(texts.install_failed, reason);
  // The notice takes a copy of text, which leaves the original free to be moved into the answer
  // below.
  platform.report_failure({std::string(texts.install_failed), text, std::string(texts.acknowledge)});
  return BridgeAnswer::failure(std::move(text));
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
    return install_failure(texts, error.what(), platform);
  }
  // A restart that works does not come back, so this line is reached only when restart returned
  // without throwing; the page still needs an answer then.
  return install_failure(texts, "the program did not restart", platform);
}

}  // namespace brv
