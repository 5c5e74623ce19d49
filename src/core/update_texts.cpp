/*
 * Keeps the wording of the update check in two constant tables, one per language, and composes the
 * texts that need values filled in. update_texts returns a reference to a table that lives as long
 * as the program, so callers may hold on to it.
 */
#include "core/update_texts.h"

namespace brv {
namespace {

// The placeholders in available must be spelled exactly as update_prompt_text searches for them,
// in both tables.
constexpr UpdateTexts kGerman{
    .start_failed = "Update-Prüfung konnte nicht gestartet werden",
    .check_failed = "Update-Prüfung fehlgeschlagen",
    .title = "Update verfügbar",
    .available = "Version <version> ist verfügbar (installiert: <current>).",
    .question = "Jetzt aktualisieren? Die App startet danach neu.",
    .accept = "Jetzt aktualisieren",
    .decline = "Später",
    .install_failed = "Update konnte nicht installiert werden",
    .acknowledge = "OK",
};

constexpr UpdateTexts kEnglish{
    .start_failed = "Update check could not be started",
    .check_failed = "Update check failed",
    .title = "Update available",
    .available = "Version <version> is available (installed: <current>).",
    .question = "Update now? The app will restart afterwards.",
    .accept = "Update now",
    .decline = "Later",
    .install_failed = "Update could not be installed",
    .acknowledge = "OK",
};

// Fills in the first occurrence only; a text without the placeholder stays as it is.
void replace_placeholder(std::string& text, std::string_view placeholder, std::string_view value) {
  if (auto at = text.find(placeholder); at != std::string::npos) text.replace(at, placeholder.size(), value);
}

}  // namespace

const UpdateTexts& update_texts(bool german) { return german ? kGerman : kEnglish; }

std::string update_error_text(std::string_view start, std::string_view reason) {
  return std::string(start) + ": " + std::string(reason);
}

std::string update_prompt_text(const UpdateTexts& texts, std::string_view version, std::string_view current) {
  std::string first(texts.available);
  // With version 1.3.0 and current 1.2.0 the English text becomes "Version 1.3.0 is available
  // (installed: 1.2.0)."
  replace_placeholder(first, "<version>", version);
  replace_placeholder(first, "<current>", current);
  return first + "\n\n" + std::string(texts.question);
}

}  // namespace brv
