#pragma once
// The export commands' user texts. choose_export_path speaks the page's language;
// write_pending_export receives none and answers in English (the page maps its fixed
// texts to German).
#include <string_view>

namespace brv {

struct ChooseExportTexts {
  std::string_view dialog_title;
  std::string_view wav_filter;
  std::string_view zip_filter;
  std::string_view unsupported_extension;
  std::string_view lock_failed;
};

const ChooseExportTexts& choose_export_texts(bool german);

inline constexpr std::string_view kExpectedRawExportBytes = "Expected raw export bytes.";
inline constexpr std::string_view kExportPathLockFailed = "Could not lock export path state.";
inline constexpr std::string_view kNoExportPathSelected = "No export path selected.";

}  // namespace brv
