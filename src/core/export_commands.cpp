/*
 * Runs an export in two calls that share one PendingExportPath: the first asks for a path and
 * stores it under the page load, the second takes it back for the same page load and writes the
 * raw body there. Both run on worker threads, and expected failures come back as answer texts.
 */
#include "core/export_commands.h"

#include <optional>

#include "core/command_arguments.h"
#include "core/export_texts.h"
#include "core/language.h"
#include "core/os_error_text.h"
#include "core/replacing_file_write.h"
#include "core/save_location.h"

namespace brv {
namespace {

// Changes ASCII letters only, independent of the locale; other bytes, such as those of UTF-8
// sequences, stay as they are.
std::string ascii_lower(std::string text) {
  for (char& c : text)
    if (c >= 'A' && c <= 'Z') c = char(c - 'A' + 'a');
  return text;
}

// "WAV" gives the wav filter with the extension in lower case; ".wav" with its dot matches neither
// case and gives nothing.
std::optional<FileTypeFilter> export_filter(const std::string& extension, const ChooseExportTexts& texts) {
  std::string lower = ascii_lower(extension);
  if (lower == "wav") return FileTypeFilter{std::string(texts.wav_filter), lower};
  if (lower == "zip") return FileTypeFilter{std::string(texts.zip_filter), lower};
  return std::nullopt;
}

BridgeAnswer failure(std::string_view text) { return BridgeAnswer::failure(std::string(text)); }

}  // namespace

BridgeAnswer choose_export_path(const BridgeCall& call, SaveDialog& dialog, PendingExportPath& state) {
  // All three arguments are read, and the extension is checked, before the dialog opens, so a
  // faulty call never shows one.
  std::string default_name = string_argument(call, "defaultName");
  std::string extension = string_argument(call, "extension");
  const ChooseExportTexts& texts = choose_export_texts(is_german_language(string_argument(call, "language")));
  auto filter = export_filter(extension, texts);
  if (!filter) return failure(texts.unsupported_extension);

  SaveDialogAnswer answer = dialog.ask({std::string(texts.dialog_title), dialog_file_name(default_name), std::move(*filter)});
  try {
    switch (answer.kind) {
      // Cancelling drops the path stored for this page, whereas NotAFile below leaves the state
      // untouched.
      case SaveDialogAnswer::Kind::Cancelled:
        state.clear(call.page);
        return BridgeAnswer::success(false);
      case SaveDialogAnswer::Kind::NotAFile:
        return BridgeAnswer::failure(answer.error);
      case SaveDialogAnswer::Kind::Chosen:
        state.replace(resolved_save_path(std::move(answer.path)), call.page);
        return BridgeAnswer::success(true);
    }
  } catch (const ExportPathLockError&) {
    return failure(texts.lock_failed);
  } catch (const std::filesystem::filesystem_error& error) {
    return BridgeAnswer::failure(os_error_text(error.code()));
  }
  // Reached only if kind holds none of the three values above.
  return BridgeAnswer::failure("unknown save dialog answer");
}

BridgeAnswer write_pending_export(const BridgeCall& call, PendingExportPath& state) {
  // Tested before take, so a call without a raw body does not use up the chosen path.
  if (!std::holds_alternative<RawBody>(call.argument)) return failure(kExpectedRawExportBytes);
  std::optional<std::filesystem::path> path;
  try {
    path = state.take(call.page);
  } catch (const ExportPathLockError&) {
    return failure(kExportPathLockFailed);
  }
  if (!path) return failure(kNoExportPathSelected);
  // The path has already been taken and is not put back on an error, so another attempt needs a
  // new choice.
  if (auto error = write_file_replacing(*path, *std::get<RawBody>(call.argument))) return BridgeAnswer::failure(*error);
  return BridgeAnswer::success(nullptr);
}

// The handlers keep references, and each call runs on a detached thread, so dialog and state must
// outlive the dispatcher and its running calls.
void register_export_commands(Dispatcher& dispatcher, SaveDialog& dialog, PendingExportPath& state) {
  dispatcher.add("choose_export_path", Dispatcher::Runs::OnAsyncRuntime,
                 [&dialog, &state](const BridgeCall& call) { return choose_export_path(call, dialog, state); });
  // Off the caller's thread as well: the body is read and written as it streams in, and
  // the event loop must keep running meanwhile.
  dispatcher.add("write_pending_export", Dispatcher::Runs::OnAsyncRuntime,
                 [&state](const BridgeCall& call) { return write_pending_export(call, state); });
}

}  // namespace brv
