/*
 * Chooses the instance folder, then creates or checks it, reporting a problem as text.
 */
#include "core/private_folder.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>

namespace brv {

std::filesystem::path single_instance_folder(const char* runtime_dir, uid_t owner, std::string_view identifier) {
  if (runtime_dir && *runtime_dir) return runtime_dir;
  return std::filesystem::temp_directory_path() / (std::string(identifier) + "-" + std::to_string(owner));
}

std::optional<std::string> private_folder_problem(const std::filesystem::path& folder, uid_t owner) {
  const std::string name = folder.string();
  // An existing folder is no error here, but it must pass the same checks as a new one.
  if (mkdir(name.c_str(), 0700) != 0 && errno != EEXIST)
    return "cannot create the folder " + name + ": " + std::strerror(errno);
  struct stat status {};
  // lstat does not follow a link, so a link to a folder fails the next test.
  if (lstat(name.c_str(), &status) != 0) return "cannot read the folder " + name + ": " + std::strerror(errno);
  if (!S_ISDIR(status.st_mode)) return name + " is not a folder";
  if (status.st_uid != owner) return "the folder " + name + " belongs to another user";
  // Mode 0750 leaves 050 and is refused; 0700 leaves 0.
  if ((status.st_mode & 077) != 0) return "the folder " + name + " is open to other users";
  return std::nullopt;
}

}  // namespace brv
