/*
 * Offers a release when the manifest's version is above the running one, and installs it in a
 * fixed order: download, verify, install. The downloaded blocks go straight into a staged file and
 * the signature is checked against that file, so an exception at any point before install leaves
 * the program untouched.
 */
#include "core/updater.h"

#include "core/staged_release.h"

namespace brv {
namespace {

std::string fetch_text(HttpsClient& client, const std::string& url, std::size_t max_bytes) {
  std::string text;
  client.get(url, max_bytes, [&text](std::span<const std::byte> block) {
    text.append(reinterpret_cast<const char*>(block.data()), block.size());
  });
  return text;
}

}  // namespace

Updater::Updater(const UpdaterSettings& settings, const std::string& current_version, std::filesystem::path program,
                 HttpsClient& client)
    : key_(parse_minisign_public_key(settings.pubkey)),
      current_text_(current_version),
      current_(SemanticVersion::parse(current_version)),
      program_(std::move(program)),
      client_(client) {
  if (settings.endpoints.empty()) throw HttpsError("no update endpoint is configured");
  // Only the first endpoint is used; further ones are ignored.
  endpoint_ = settings.endpoints.front();
  require_https(endpoint_);
}

std::optional<ReleaseOffer> Updater::check() {
  auto manifest = parse_release_manifest(fetch_text(client_, endpoint_, kManifestMaxBytes));
  // Equal and older versions both count as no offer: a running 1.2.0 is not offered 1.1.9.
  if (manifest.version <= current_) return std::nullopt;
  auto file = release_file_for(manifest, this_platform());
  require_https(file.url);
  return ReleaseOffer{manifest.version_text, current_text_, std::move(file)};
}

void Updater::download_and_install(const ReleaseOffer& offer) {
  require_https(offer.file.url);
  // Parsed before the download, so that a malformed signature fails without a transfer.
  auto signature = parse_minisign_signature(offer.file.signature);
  StagedRelease staged(program_);
  client_.get(offer.file.url, kReleaseMaxBytes, [&staged](std::span<const std::byte> block) { staged.write(block); });
  verify_minisign(key_, signature, staged.path());
  staged.install();
}

}  // namespace brv
