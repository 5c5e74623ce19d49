#pragma once
// choose_export_path and write_pending_export: the save dialog, and the write of the
// export's bytes to the path it chose.
#include "core/bridge_call.h"
#include "core/dispatcher.h"
#include "core/pending_export_path.h"
#include "core/save_dialog.h"

namespace brv {

// {defaultName, extension, language} → true (a path was chosen and is remembered), false
// (cancelled), or an error text. Blocks its thread while the dialog is open. The dialog gets
// defaultName without its folders, and the chosen path is remembered with its links
// resolved, so that the write goes where the user looked; it is remembered only while the
// page that asked is still shown.
BridgeAnswer choose_export_path(const BridgeCall& call, SaveDialog& dialog, PendingExportPath& state);

// Raw body → null once the file is written, or an error text. Takes the path its own page
// chose, so every write needs a chosen path of its own.
BridgeAnswer write_pending_export(const BridgeCall& call, PendingExportPath& state);

void register_export_commands(Dispatcher& dispatcher, SaveDialog& dialog, PendingExportPath& state);

}  // namespace brv
