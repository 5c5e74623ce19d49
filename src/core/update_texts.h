#pragma once
// What the update check says to the user and to the page, in German or English.
#include <string>
#include <string_view>

namespace brv {

struct UpdateTexts {
  std::string_view start_failed;
  std::string_view check_failed;
  std::string_view title;
  std::string_view available;  // first paragraph, with <version> and <current>
  std::string_view question;   // second paragraph
  std::string_view accept;
  std::string_view decline;
  std::string_view install_failed;
  std::string_view acknowledge;  // the one button of the notice of a failed install
};

const UpdateTexts& update_texts(bool german);

// An error answer: the error start, ": " and the failing operation's own text.
std::string update_error_text(std::string_view start, std::string_view reason);

// The dialog's text: the offer with both versions filled in, an empty line, the question.
std::string update_prompt_text(const UpdateTexts& texts, std::string_view version, std::string_view current);

}  // namespace brv
