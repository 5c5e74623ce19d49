/*
 * Gathers the values fixed at build time into one AppContext, and converts three-part version
 * numbers from and to text. The builder parses the build's version on the way, so a malformed one
 * throws before any context exists. The context keeps only a pointer to the asset store, which
 * must therefore outlive it.
 */
#include "core/app_context.h"

#include <charconv>
#include <stdexcept>

#include "brv/build_config.h"

namespace brv {
namespace {

std::uint64_t parse_component(std::string_view text) {
  std::uint64_t value = 0;
  auto [end, error] = std::from_chars(text.data(), text.data() + text.size(), value);
  // from_chars stops at the first character that is not a digit, so "1a" is caught by the end
  // check, and overflow by the error code. "0" passes while "01" does not.
  if (text.empty() || error != std::errc{} || end != text.data() + text.size() ||
      (text.size() > 1 && text.front() == '0'))
    throw std::invalid_argument("not a semantic version component: " + std::string(text));
  return value;
}

}  // namespace

SemanticVersion SemanticVersion::parse(std::string_view text) {
  auto first = text.find('.');
  auto second = first == std::string_view::npos ? first : text.find('.', first + 1);
  if (second == std::string_view::npos) throw std::invalid_argument("not a semantic version: " + std::string(text));
  return {parse_component(text.substr(0, first)), parse_component(text.substr(first + 1, second - first - 1)),
          parse_component(text.substr(second + 1))};
}

std::string SemanticVersion::to_string() const {
  return std::to_string(major) + "." + std::to_string(minor) + "." + std::to_string(patch);
}

AppContext app_context_builder(const AssetStore& assets) {
  BuiltInConfig config{
      .product_name = build::kProductName,
      .version = build::kVersion,
      .identifier = build::kAppIdentifier,
      .page_bridge_on_global = true,
      .content_security_policy = std::nullopt,
      .updater = {.endpoints = {build::kUpdateEndpoint},
                  .pubkey = build::kUpdaterPubkey,
                  .windows_install_mode = "passive"},
  };
  PackageInfo package{
      .name = build::kProductName,
      .version = SemanticVersion::parse(build::kVersion),
      .authors = "Kantoly",
      .description = "Brelvane desktop shell",
      .package_name = "brv-desktop",
  };
  return AppContext{std::move(config), std::move(package), CommandAuthority(shell_permission_manifests()),
                    built_in_page_scripts(), &assets};
}

}  // namespace brv
