#pragma once
// What the window does when the process behind its page ends without being asked to (a
// crash, a kill, the web engine's memory limit): it loads its page again, marked so that the
// page tells the user that the session's tracks went with the old process. A page that dies
// again and again at once is not loaded for ever: the window gives up and says so.
#include <chrono>
#include <deque>
#include <string>
#include <string_view>
#include <variant>

namespace brv {

// Why the web process ended, as the web engine reports it.
enum class WebProcessEnd { crashed, exceeded_memory_limit, ended_by_program };

// The query parameter that tells the page it was loaded again after its process ended.
inline constexpr std::string_view kRestartMarker = "restarted";

// The page's start address with the restart marker: "brv://app/index.html?restarted".
std::string restarted_page_address(std::string_view page);

struct LeaveWindow {};
struct ReloadPage {
  std::string address;
};
struct GiveUpPage {
  std::string text;
};
using RecoveryStep = std::variant<LeaveWindow, ReloadPage, GiveUpPage>;

// Reloads at most kMaxReloads times within any kReloadWindow; the next end within that time
// gives up for good.
class WebProcessRecovery {
 public:
  using Clock = std::chrono::steady_clock;
  static constexpr std::size_t kMaxReloads = 3;
  static constexpr Clock::duration kReloadWindow = std::chrono::seconds(60);

  // page: the window's start page ("index.html"); german: the language of the text shown
  // when the window gives up.
  WebProcessRecovery(std::string page, bool german) : page_(std::move(page)), german_(german) {}

  // An end that the program asked for itself is its own business and is left alone.
  RecoveryStep after(WebProcessEnd end, Clock::time_point now);

 private:
  std::string page_;
  bool german_;
  std::deque<Clock::time_point> reloads_;
  bool given_up_ = false;
};

}  // namespace brv
