#pragma once
#include <string_view>

namespace brv {

// The host's texts are German when the page's language is German: the argument, trimmed
// and in ASCII lower case, is "de" or a longer tag that begins "de-" or "de_".
bool is_german_language(std::string_view language);

}  // namespace brv
