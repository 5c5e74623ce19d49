/*
 * Checks the key that turns WAYLAND_DISPLAY and DISPLAY into part of a socket's file name. The
 * table fixes exact keys and requires each to stay one short name inside its folder. The other
 * tests require different displays to get different keys and an overlong value to be cut and
 * closed with a hash.
 */
#include "core/display_key.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <set>

namespace brv {
namespace {

// A null pointer is an unset variable. An empty string counts the same: with both empty the key is
// empty too.
struct KeyCase {
  const char* wayland;
  const char* x;
  const char* key;
};

void PrintTo(const KeyCase& key, std::ostream* out) {
  *out << "WAYLAND_DISPLAY=" << (key.wayland ? key.wayland : "(unset)") << " DISPLAY=" << (key.x ? key.x : "(unset)");
}

class DisplayKey : public ::testing::TestWithParam<KeyCase> {};

TEST_P(DisplayKey, NamesOneFileInTheFolder) {
  const std::string key = display_key(GetParam().wayland, GetParam().x);
  EXPECT_EQ(key, GetParam().key);
  EXPECT_EQ(key.find_first_not_of("abcdefghijklmnopqrstuvwxyzABCDEFGHIJKLMNOPQRSTUVWXYZ0123456789_-"), std::string::npos);
  const std::filesystem::path folder = "/run/user/1000";
  const auto socket = folder / ("com.kantoly.brelvane-" + key + ".sock");
  // Normalising resolves any "/.." that got into the key, so a key that leaves the folder changes
  // the parent.
  EXPECT_EQ(socket.lexically_normal().parent_path(), folder);
  EXPECT_LT(socket.string().size(), 108u) << "longer than a Unix socket address holds";
}

// Characters such as ':' and '.' become an underscore and two hex digits, so ":1" gives _3A1. A
// numeric screen is dropped, which makes ":0.0" equal ":0", but the ".x" of "unix/:0.x" stays. A
// Wayland name that is not empty wins over DISPLAY.
INSTANTIATE_TEST_SUITE_P(
    Displays, DisplayKey,
    ::testing::Values(KeyCase{nullptr, ":0", "x11-_3A0"}, KeyCase{nullptr, ":0.0", "x11-_3A0"},
                      KeyCase{nullptr, ":1", "x11-_3A1"}, KeyCase{nullptr, "host:1.0", "x11-host_3A1"},
                      KeyCase{nullptr, "localhost:10.2", "x11-localhost_3A10"},
                      KeyCase{nullptr, "host.example:1", "x11-host_2Eexample_3A1"},
                      KeyCase{nullptr, "unix/:0.x", "x11-unix_2F_3A0_2Ex"},
                      KeyCase{nullptr, ":0/../..", "x11-_3A0_2F_2E_2E_2F_2E_2E"}, KeyCase{nullptr, "..", "x11-_2E_2E"},
                      KeyCase{"wayland-0", ":0", "wayland-wayland-0"}, KeyCase{"", ":0", "x11-_3A0"},
                      KeyCase{"/run/user/1000/wayland-0", nullptr, "wayland-_2Frun_2Fuser_2F1000_2Fwayland-0"},
                      KeyCase{"../../tmp/x", nullptr, "wayland-_2E_2E_2F_2E_2E_2Ftmp_2Fx"},
                      KeyCase{"w\xC3\xA4y", nullptr, "wayland-w_C3_A4y"},
                      KeyCase{nullptr, nullptr, ""}, KeyCase{"", "", ""}));

TEST(DisplayKeys, DifferentDisplaysNeverShareAKey) {
  const std::string long_path = "/run/user/1000/" + std::string(200, 'w');
  const std::string longer_path = long_path + "1";
  // Since ':' is written _3A, ":0" and "_3A0" would collide if underscores were copied unchanged.
  // The two long paths differ only in their last character, past the cut, so the hash must tell
  // them apart.
  const std::vector<std::pair<const char*, const char*>> displays = {
      {nullptr, ":0"},        {nullptr, ":1"},           {nullptr, "_3A0"},          {nullptr, "a:b"},
      {nullptr, "a_3Ab"},     {":0", nullptr},           {"x11-_3A0", nullptr},     {"wayland-0", nullptr},
      {"wayland-1", nullptr}, {long_path.c_str(), nullptr}, {longer_path.c_str(), nullptr},
  };
  std::set<std::string> keys;
  for (auto [wayland, x] : displays) keys.insert(display_key(wayland, x));
  EXPECT_EQ(keys.size(), displays.size());
}

TEST(DisplayKeys, ALongDisplayKeepsItsStartAndEndsInAHash) {
  const std::string value = "/run/user/1000/" + std::string(200, 'w');
  const std::string key = display_key(value.c_str(), nullptr);
  // The start checked below, with its hyphen, is 32 characters long and leaves 16 for the hash.
  EXPECT_EQ(key.size(), 48u);
  EXPECT_TRUE(key.starts_with("wayland-_2Frun_2Fuser_2F1000_2F-")) << key;
  EXPECT_EQ(key, display_key(value.c_str(), nullptr)) << "the same display, the same key";
}

}  // namespace
}  // namespace brv
