/*
 * Decides whether a page call names a shell command, by comparing it with the manifests' groups
 * and commands, and builds the two texts for calls that are turned down. The router asks
 * is_shell_command before the dispatcher, so a listed name is refused even if a handler is
 * registered under it.
 */
#include "core/command_authority.h"

namespace brv {

bool CommandAuthority::is_shell_command(std::string_view name) const {
  for (const auto& manifest : manifests_) {
    // The size test keeps the index in range. For group "window", "window.close" has its dot at
    // index 6 and passes, while "windows.close" has an "s" there and is skipped.
    if (!name.starts_with(manifest.group) || name.size() <= manifest.group.size() ||
        name[manifest.group.size()] != '.')
      continue;
    auto command = name.substr(manifest.group.size() + 1);
    // A miss does not end the search, so a later manifest may repeat the group.
    for (const auto& listed : manifest.commands)
      if (listed == command) return true;
  }
  return false;
}

std::string acl_refusal_text(std::string_view command) {
  return "Command " + std::string(command) + " not allowed by ACL";
}

std::string command_not_found_text(std::string_view command) {
  return "Command " + std::string(command) + " not found";
}

std::vector<PermissionManifest> shell_permission_manifests() {
  return {
      {"app", {"version", "name", "identifier", "show", "hide", "set_theme"}},
      {"event", {"listen", "unlisten", "emit", "emit_to"}},
      {"image", {"new", "from_bytes", "from_path", "rgba", "size"}},
      {"menu", {"new", "append", "popup", "set_as_app_menu", "set_as_window_menu"}},
      {"path", {"resolve_directory", "resolve", "normalize", "join", "dirname", "basename"}},
      {"resources", {"close"}},
      {"tray", {"new", "set_icon", "set_menu", "set_tooltip", "set_visible"}},
      {"webview", {"create_webview", "set_webview_size", "set_webview_position", "webview_close", "print"}},
      {"window",
       {"set_title", "set_size", "set_min_size", "set_position", "minimize", "maximize", "unminimize",
        "set_focus", "close", "destroy", "show", "hide", "set_fullscreen", "set_resizable"}},
      {"dialog", {"open", "save", "message", "ask", "confirm"}},
      {"opener", {"open_url", "open_path", "reveal_item_in_dir"}},
      {"updater", {"check", "download", "install", "download_and_install"}},
  };
}

}  // namespace brv
