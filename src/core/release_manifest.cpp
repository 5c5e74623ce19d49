/*
 * Reads the manifest in two stages. parse_release_manifest checks the outer object and the version
 * but keeps the platform entries unexamined; release_file_for later looks up one entry and demands
 * its two texts. An incomplete entry for another platform therefore does not stop an update.
 */
#include "core/release_manifest.h"

namespace brv {
namespace {

// The where text opens the message, so one helper serves both the manifest and its entries.
std::string string_field(const Json& object, const char* key, std::string_view where) {
  auto found = object.find(key);
  if (found == object.end() || !found->is_string())
    throw ManifestError(std::string(where) + " has no text \"" + key + "\"");
  return found->get<std::string>();
}

}  // namespace

// Chosen while compiling; a build for another processor stops with an error.
std::string_view this_platform() {
#if defined(__x86_64__)
  return "linux-x86_64";
#elif defined(__aarch64__)
  return "linux-aarch64";
#else
#error "no release platform key for this processor"
#endif
}

ReleaseManifest parse_release_manifest(std::string_view text) {
  // The last argument turns parse exceptions off, so broken JSON comes back as a discarded value.
  Json manifest = Json::parse(text, nullptr, false);
  if (manifest.is_discarded()) throw ManifestError("the release manifest is not JSON");
  if (!manifest.is_object()) throw ManifestError("the release manifest is not a JSON object");
  ReleaseManifest parsed;
  parsed.version_text = string_field(manifest, "version", "the release manifest");
  // Translated so that a bad version reaches the caller as a ManifestError too.
  try {
    parsed.version = SemanticVersion::parse(parsed.version_text);
  } catch (const std::invalid_argument&) {
    throw ManifestError("the release manifest's version \"" + parsed.version_text + "\" is not a version");
  }
  auto platforms = manifest.find("platforms");
  if (platforms == manifest.end() || !platforms->is_object())
    throw ManifestError("the release manifest has no \"platforms\" object");
  parsed.platforms = std::move(*platforms);
  return parsed;
}

ReleaseFile release_file_for(const ReleaseManifest& manifest, std::string_view platform) {
  auto entry = manifest.platforms.find(platform);
  std::string where = "the release manifest's entry \"" + std::string(platform) + "\"";
  if (entry == manifest.platforms.end() || !entry->is_object())
    throw ManifestError("the release manifest has no release for " + std::string(platform));
  return {string_field(*entry, "url", where), string_field(*entry, "signature", where)};
}

}  // namespace brv
