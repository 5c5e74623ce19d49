#pragma once
// Which page calls the shell lets through. The page holds no permission grants: the
// host's own commands are open to it, every command of the shell and its services is
// refused, and any other name is unknown.
#include <string>
#include <string_view>
#include <vector>

namespace brv {

// A shell group's or service's own list of the commands a page could be granted.
struct PermissionManifest {
  std::string group;
  std::vector<std::string> commands;
};

class CommandAuthority {
 public:
  explicit CommandAuthority(std::vector<PermissionManifest> manifests) : manifests_(std::move(manifests)) {}

  // True for "<group>.<command>" of any manifest: such a call needs a grant the page lacks.
  bool is_shell_command(std::string_view name) const;
  const std::vector<PermissionManifest>& manifests() const { return manifests_; }

 private:
  std::vector<PermissionManifest> manifests_;
};

std::string acl_refusal_text(std::string_view command);
std::string command_not_found_text(std::string_view command);

// The manifests of the shell's core groups and of the dialog, opener and updater services.
std::vector<PermissionManifest> shell_permission_manifests();

}  // namespace brv
