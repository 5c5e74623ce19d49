#pragma once
// Where an export may go: the name the save dialog is given, and the path that its answer
// is held as until the write.
#include <filesystem>
#include <string>
#include <string_view>

namespace brv {

// The page's suggestion as a bare file name, so that the dialog saves into the folder it
// shows: everything up to the last "/" is dropped, and a name of dots alone (".", "..",
// "...") becomes empty, since it names a folder or nothing the user could see. A "\" is
// an ordinary character of a Linux file name and stays.
std::string dialog_file_name(std::string_view suggested);

// The chosen path with every symbolic link resolved, at the moment the user confirms: a
// chosen link leads to its target, also when that does not exist yet. The write later
// follows no link, so one that appears after this cannot redirect it. Throws
// std::filesystem::filesystem_error.
std::filesystem::path resolved_save_path(std::filesystem::path chosen);

}  // namespace brv
