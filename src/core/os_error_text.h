#pragma once
#include <string>
#include <system_error>

namespace brv {

// A system error as the page shows it: the system's message and " (os error <n>)".
std::string os_error_text(const std::error_code& code);

}  // namespace brv
