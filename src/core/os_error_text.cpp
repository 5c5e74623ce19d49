/*
 * Renders error 2 as "No such file or directory (os error 2)".
 */
#include "core/os_error_text.h"

namespace brv {

std::string os_error_text(const std::error_code& code) {
  return code.message() + " (os error " + std::to_string(code.value()) + ")";
}

}  // namespace brv
