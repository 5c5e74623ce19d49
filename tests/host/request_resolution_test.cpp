/*
 * Follows a request address to the asset served for it. The address is first cut and decoded to a
 * path, then the store is asked for that path, the path with .html, its index.html and at last the
 * start page; the content type comes from the body's signature or the path's extension. The tests
 * check the path and type steps by themselves and the whole way against a fixture store and a
 * store of one file.
 */
#include "core/request_resolution.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "core/mime.h"
#include "single_asset_store.h"

namespace brv {
// Declared outside the unnamed namespace below, which would give it internal linkage and make it a
// different function.
const AssetStore& fixture_asset_store();
}  // namespace brv

namespace {

using Bytes = std::vector<std::uint8_t>;

Bytes bytes_of(std::string_view text) { return {text.begin(), text.end()}; }

// The UTF-8 form of U+FFFD, which stands in for bytes that are not valid UTF-8.
constexpr std::string_view replacement = "\xEF\xBF\xBD";

// Cutting comes before decoding. In /a%3Fb?c#d the real question mark ends the path and the
// encoded one becomes part of it, giving a?b; likewise the slash from /a%2F stays, as the trailing
// slash was looked for earlier. A percent sign without two hex digits is kept as it stands.
TEST(RequestAssetPath, DropsQueryAndOneTrailingSlashAndDecodes) {
  // A character cut short gives one replacement: E2 82 before x. Bytes that cannot begin or
  // continue a valid character give one each: two for C0 AF, three for the surrogate ED A0 80,
  // four for F4 90 80 80, which lies beyond U+10FFFF.
  const std::vector<std::pair<std::string, std::string>> cases{
      {"", "index.html"},
      {"/", "index.html"},
      {"?v=1", "index.html"},
      {"#top", "index.html"},
      {"/a/b/", "a/b"},
      {"/a//", "a/"},
      {"a.js", "a.js"},
      {"/a%3Fb?c#d", "a?b"},
      {"/a%2F", "a/"},
      {"/%41%62%7e%7E", "Ab~~"},
      {"/100%", "100%"},
      {"/%4", "%4"},
      {"/%zz", "%zz"},
      {"/%%41", "%A"},
      {"/%E2%82%AC", "\xE2\x82\xAC"},
      {"/%F0%9F%8E%B5", "\xF0\x9F\x8E\xB5"},
      {"/%FF", std::string{replacement}},
      {"/%E2%82x", std::string{replacement} + "x"},
      {"/%C0%AF", std::string{replacement} + std::string{replacement}},
      {"/%ED%A0%80", std::string{replacement} + std::string{replacement} + std::string{replacement}},
      {"/%F4%90%80%80", std::string{replacement} + std::string{replacement} + std::string{replacement} +
                            std::string{replacement}},
  };
  for (const auto& [address, path] : cases) EXPECT_EQ(brv::asset_path_of(address), path) << address;
}

// /guide finds guide.html although guide/index.html exists too, since the .html form is tried
// earlier. /docs// loses one slash and keeps the other, so it misses docs/index.html and falls
// back to the start page, as a missing script does.
TEST(RequestResolution, ServesTheFirstHitOfPathHtmlIndexAndThePage) {
  struct Case {
    const char* address;
    std::string served_key;
    const char* content_type;
  };
  const std::vector<Case> cases{
      {"", "/index.html", "text/html"},
      {"/", "/index.html", "text/html"},
      {"/index.html", "/index.html", "text/html"},
      {"/index.html/", "/index.html", "text/html"},
      {"/app.js", "/app.js", "text/javascript"},
      {"/analyze-worker.js?v=0123abcd", "/analyze-worker.js", "text/javascript"},
      {"/analyze-worker.js?v=DEADBEEF42#top", "/analyze-worker.js", "text/javascript"},
      {"/style.css#section", "/style.css", "text/css"},
      {"/lib/zip.js", "/lib/zip.js", "text/javascript"},
      {"/a%20b.js", "/a b.js", "text/javascript"},
      {"/r%C3%A9sum%C3%A9.txt", "/r\xC3\xA9sum\xC3\xA9.txt", "text/plain"},
      {"/notes-%FF.txt", "/notes-" + std::string{replacement} + ".txt", "text/plain"},
      {"/empty.txt", "/empty.txt", "text/plain"},
      {"/__automation/probe.js", "/__automation/probe.js", "text/javascript"},
      {"/guide", "/guide.html", "text/html"},
      {"/guide/", "/guide.html", "text/html"},
      {"/guide/index", "/guide/index.html", "text/html"},
      {"/docs", "/docs/index.html", "text/html"},
      {"/docs/", "/docs/index.html", "text/html"},
      {"/docs//", "/index.html", "text/html"},
      {"/lib/", "/index.html", "text/html"},
      {"/missing.js", "/index.html", "text/html"},
  };
  const brv::AssetStore& store = brv::fixture_asset_store();
  for (const Case& c : cases) {
    SCOPED_TRACE(c.address);
    const std::optional<brv::AssetResponse> response = brv::resolve_asset_request(store, c.address);
    ASSERT_TRUE(response);
    // Compared with the store's own answer for the expected key, so the table needs no file
    // contents.
    EXPECT_EQ(response->body, store.get(c.served_key));
    EXPECT_EQ(response->content_type, c.content_type);
  }
}

TEST(RequestResolution, AnswersNothingWhenTheStoreHasNoPage) {
  // With one entry, every lookup lands on it, so a miss depends on comparing the key.
  const SingleAssetStore single{"/app.js", bytes_of("export {};\n"), brv::AssetEncoding::raw};
  EXPECT_FALSE(brv::resolve_asset_request(single.store(), "/"));
  // The .js extension is not among the endings tried, and there is no index.html to fall back on.
  EXPECT_FALSE(brv::resolve_asset_request(single.store(), "/app"));
  const std::optional<brv::AssetResponse> found = brv::resolve_asset_request(single.store(), "/app.js?v=1");
  ASSERT_TRUE(found);
  EXPECT_EQ(found->body, bytes_of("export {};\n"));
}

// The extension is what follows the last dot of the last path part: archive.tar.json counts as
// json, while the dot in /v1.2/readme is none. No extension or an unlisted one gives text/html.
TEST(RequestContentType, FollowsTheExtensionTable) {
  const std::vector<std::pair<std::string, std::string>> cases{
      {"/x.bin", "application/octet-stream"},
      {"/x.css", "text/css"},
      {"/x.less", "text/css"},
      {"/x.sass", "text/css"},
      {"/x.styl", "text/css"},
      {"/x.csv", "text/csv"},
      {"/x.html", "text/html"},
      {"/x.ico", "image/vnd.microsoft.icon"},
      {"/x.js", "text/javascript"},
      {"/x.mjs", "text/javascript"},
      {"/x.json", "application/json"},
      {"/x.jsonld", "application/ld+json"},
      {"/x.mp4", "video/mp4"},
      {"/x.rtf", "application/rtf"},
      {"/x.svg", "image/svg+xml"},
      {"/x.txt", "text/plain"},
      {"/x.woff", "text/html"},
      {"/LICENSE", "text/html"},
      {"/v1.2/readme", "text/html"},
      {"/archive.tar.json", "application/json"},
  };
  // Plain text has no signature, so the extension alone decides here.
  const Bytes text = bytes_of("plain words\n");
  for (const auto& [path, type] : cases) EXPECT_EQ(brv::content_type_of(path, text), type) << path;
}

TEST(RequestContentType, RecognisedSignaturesBeatTheExtensionExceptForSvg) {
  // The lengths are given because the literals contain null bytes, at which a string_view made
  // from the pointer alone would stop.
  const Bytes png = bytes_of(std::string_view{"\x89PNG\r\n\x1a\n\0\0\0\rIHDR", 16});
  const Bytes woff2 = bytes_of(std::string_view{"wOF2\0\1\0\0", 8});
  struct Case {
    const char* path;
    Bytes body;
    const char* type;
  };
  // A PNG named .js is still a PNG, but the .svg name wins over the same bytes. The two cut bodies
  // are too short to be recognised, so their extension decides.
  const std::vector<Case> cases{
      {"/logo.png", png, "image/png"},
      {"/logo.js", png, "image/png"},
      {"/logo", png, "image/png"},
      {"/logo.svg", png, "image/svg+xml"},
      {"/font.woff2", woff2, "font/woff2"},
      {"/font.txt", woff2, "font/woff2"},
      {"/cut.css", Bytes(png.begin(), png.begin() + 4), "text/css"},
      {"/cut.js", bytes_of("wOF"), "text/javascript"},
  };
  for (const Case& c : cases) EXPECT_EQ(brv::content_type_of(c.path, c.body), c.type) << c.path;
}

}  // namespace
