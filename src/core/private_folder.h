#pragma once
// The folder that holds the single-instance lock and socket: only its owner may enter it,
// so nobody else can plant or reach the socket.
#include <sys/types.h>

#include <filesystem>
#include <optional>
#include <string>
#include <string_view>

namespace brv {

// $XDG_RUNTIME_DIR when set; otherwise a folder of the owner's own in the temp folder.
std::filesystem::path single_instance_folder(const char* runtime_dir, uid_t owner, std::string_view identifier);

// Creates the folder (mode 0700) when it is missing, then checks it: nothing when it is a
// real folder (no symbolic link) of the owner that no one else may enter, else why not.
std::optional<std::string> private_folder_problem(const std::filesystem::path& folder, uid_t owner);

}  // namespace brv
