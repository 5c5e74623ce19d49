#include "core/save_location.h"

#include <system_error>

namespace brv {
namespace {

// As many links in a row as the kernel itself follows before it answers ELOOP.
constexpr int kMaxLinkHops = 40;

}  // namespace

std::string dialog_file_name(std::string_view suggested) {
  std::string_view name = suggested.substr(suggested.find_last_of('/') + 1);
  if (name.find_first_not_of('.') == std::string_view::npos) return {};
  return std::string(name);
}

std::filesystem::path resolved_save_path(std::filesystem::path chosen) {
  // The last part is followed by hand, since a link to a file still to be made does not
  // resolve otherwise; weakly_canonical then resolves the folders.
  for (int hops = 0; std::filesystem::is_symlink(chosen); ++hops) {
    if (hops == kMaxLinkHops)
      throw std::filesystem::filesystem_error("resolve", chosen,
                                              std::make_error_code(std::errc::too_many_symbolic_link_levels));
    chosen = chosen.parent_path() / std::filesystem::read_symlink(chosen);
  }
  return std::filesystem::weakly_canonical(chosen);
}

}  // namespace brv
