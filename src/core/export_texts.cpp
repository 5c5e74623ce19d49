/*
 * Picks one of two constant text sets; both are static, so the returned reference stays valid for
 * the whole program.
 */
#include "core/export_texts.h"

namespace brv {

const ChooseExportTexts& choose_export_texts(bool german) {
  static constexpr ChooseExportTexts kGerman{
      .dialog_title = "BRV-Export speichern",
      .wav_filter = "WAV Audio",
      .zip_filter = "ZIP-Archiv",
      .unsupported_extension = "Nicht unterstützte Export-Dateiendung.",
      .lock_failed = "Exportpfad konnte nicht gesperrt werden.",
  };
  // The lock text is the constant that write_pending_export also answers with, so both commands
  // give the same English wording.
  static constexpr ChooseExportTexts kEnglish{
      .dialog_title = "Save BRV export",
      .wav_filter = "WAV Audio",
      .zip_filter = "ZIP Archive",
      .unsupported_extension = "Unsupported export extension.",
      .lock_failed = kExportPathLockFailed,
  };
  return german ? kGerman : kEnglish;
}

}  // namespace brv
