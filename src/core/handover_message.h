#pragma once
// What a second start hands to the running instance: its working directory and its
// arguments, as UTF-8 text joined by "|" behind a tag, ending in one NUL byte.
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace brv {

inline constexpr std::uint32_t kHandoverTag = 1542;
// Far above any real command line; a longer frame is refused unread.
inline constexpr std::size_t kMaxHandoverFrameBytes = 4 * 1024 * 1024;

struct Handover {
  std::string working_directory;
  std::vector<std::string> arguments;  // the program path first
  friend bool operator==(const Handover&, const Handover&) = default;
};

bool is_valid_utf8(std::string_view text);

// The frame: the tag in four little-endian bytes, the text, one NUL. A working directory
// that is not UTF-8 goes as empty text; bytes of an argument that are not UTF-8 become
// U+FFFD. An argument holding "|" arrives as two.
std::string handover_frame(const Handover& handover);

// The hand-over in a whole frame; nothing for another tag, text that is not UTF-8, or a
// frame that does not end right after its first NUL.
std::optional<Handover> parse_handover_frame(std::string_view frame);

}  // namespace brv
