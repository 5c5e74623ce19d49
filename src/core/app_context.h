#pragma once
// Everything the shell needs to know about this program, fixed when it is built.
#include <compare>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "core/asset_store.h"
#include "core/command_authority.h"

namespace brv {

struct SemanticVersion {
  std::uint64_t major = 0;
  std::uint64_t minor = 0;
  std::uint64_t patch = 0;

  // "1.1.0" and the like; std::invalid_argument on anything else.
  static SemanticVersion parse(std::string_view text);
  std::string to_string() const;
  friend auto operator<=>(const SemanticVersion&, const SemanticVersion&) = default;
};

struct UpdaterSettings {
  std::vector<std::string> endpoints;
  std::string pubkey;
  std::string windows_install_mode;
};

struct BuiltInConfig {
  std::string product_name;
  std::string version;
  std::string identifier;
  bool page_bridge_on_global = true;
  std::optional<std::string> content_security_policy;  // none: the page is served as stored
  UpdaterSettings updater;
};

struct PackageInfo {
  std::string name;
  SemanticVersion version;
  std::string authors;
  std::string description;
  std::string package_name;
};

struct AppContext {
  BuiltInConfig config;
  PackageInfo package;
  CommandAuthority authority;
  // Scripts the shell injects into every page before the page's own scripts run.
  std::vector<std::string_view> page_scripts;
  const AssetStore* assets = nullptr;
};

AppContext app_context_builder(const AssetStore& assets);

// The page scripts compiled into this build (page bridge, link opener, and in test
// builds the console recorder), in injection order.
std::vector<std::string_view> built_in_page_scripts();

}  // namespace brv
