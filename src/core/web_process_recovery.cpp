/*
 * Chooses between reloading, giving up and doing nothing when a web process ends, from a queue of
 * recent reload times with the oldest in front.
 */
#include "core/web_process_recovery.h"

#include "core/app_address.h"

namespace brv {
namespace {

constexpr std::string_view kGaveUpGerman =
    "Die Seite ist wiederholt abgestürzt und wird nicht mehr neu geladen. Bitte Brelvane neu starten.";
constexpr std::string_view kGaveUpEnglish = "The page crashed repeatedly and is no longer reloaded. Please restart Brelvane.";

}  // namespace

std::string restarted_page_address(std::string_view page) {
  return std::string(kAppOrigin) + "/" + std::string(page) + "?" + std::string(kRestartMarker);
}

RecoveryStep WebProcessRecovery::after(WebProcessEnd end, Clock::time_point now) {
  // given_up_ is never reset, so after giving up every later end leaves the window alone.
  if (end == WebProcessEnd::ended_by_program || given_up_) return LeaveWindow{};
  while (!reloads_.empty() && now - reloads_.front() >= kReloadWindow) reloads_.pop_front();
  // After reloads at 0, 10 and 20 s, an end at 50 s finds three entries and gives up; at 60 s the
  // entry from 0 has been dropped, so the page is reloaded.
  if (reloads_.size() >= kMaxReloads) {
    given_up_ = true;
    return GiveUpPage{std::string(german_ ? kGaveUpGerman : kGaveUpEnglish)};
  }
  reloads_.push_back(now);
  return ReloadPage{restarted_page_address(page_)};
}

}  // namespace brv
