/*
 * Builds a glob in which each ASCII letter matches both cases: "mp3" gives "*.[mM][pP]3".
 */
#include "core/save_dialog.h"

namespace brv {

std::string any_case_glob(std::string_view extension) {
  std::string glob = "*.";
  for (char c : extension) {
    bool letter = (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z');
    if (!letter) {
      glob += c;
      continue;
    }
    // Bit 0x20 separates the cases: 0x57 "W" becomes 0x77 "w".
    char lower = c | 0x20;
    glob += {'[', lower, char(lower - 'a' + 'A'), ']'};
  }
  return glob;
}

}  // namespace brv
