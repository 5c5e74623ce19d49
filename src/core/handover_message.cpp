/*
 * Turns a handover into one frame of bytes and back. The frame is a four-byte tag, the working
 * directory, each argument behind a separator, and a closing NUL: "/home" with "a" and "b" becomes
 * the tag, "/home|a|b" and NUL, 14 bytes. Writing repairs bad UTF-8 in arguments, while parsing
 * rejects a frame that holds any.
 */
#include "core/handover_message.h"

namespace brv {
namespace {

constexpr char kSeparator = '|';
constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
constexpr std::size_t kTagBytes = 4;

// Length of the well-formed UTF-8 sequence at the start of text (no overlong forms, no
// surrogates, nothing above U+10FFFF), or 0 when it is not one.
std::size_t sequence_length(std::string_view text) {
  // text must not be empty, because the lead byte is read without a length check.
  auto byte = [&](std::size_t index) { return static_cast<unsigned char>(text[index]); };
  auto continuation = [&](std::size_t index, unsigned char low = 0x80, unsigned char high = 0xBF) {
    return index < text.size() && byte(index) >= low && byte(index) <= high;
  };
  const unsigned char lead = byte(0);
  if (lead < 0x80) return 1;
  if (lead >= 0xC2 && lead <= 0xDF) return continuation(1) ? 2 : 0;
  if (lead >= 0xE0 && lead <= 0xEF) {
    // Only the second byte has a narrower range: after E0 a value below A0 would be overlong, and
    // after ED one above 9F would encode a surrogate.
    const unsigned char low = lead == 0xE0 ? 0xA0 : 0x80;
    const unsigned char high = lead == 0xED ? 0x9F : 0xBF;
    return continuation(1, low, high) && continuation(2) ? 3 : 0;
  }
  if (lead >= 0xF0 && lead <= 0xF4) {
    // F0 followed by less than 90 would be overlong; F4 followed by more than 8F would pass
    // U+10FFFF.
    const unsigned char low = lead == 0xF0 ? 0x90 : 0x80;
    const unsigned char high = lead == 0xF4 ? 0x8F : 0xBF;
    return continuation(1, low, high) && continuation(2) && continuation(3) ? 4 : 0;
  }
  return 0;
}

std::string lossy_utf8(std::string_view text) {
  std::string result;
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) {
      result += kReplacement;
      // Dropping a single byte lets decoding resume at the next one, so the cut-off sequence E2 82
      // becomes two replacement characters.
      text.remove_prefix(1);
    } else {
      result += text.substr(0, length);
      text.remove_prefix(length);
    }
  }
  return result;
}

std::vector<std::string> split_at_separator(std::string_view text) {
  std::vector<std::string> pieces;
  for (std::size_t at = text.find(kSeparator); at != std::string_view::npos; at = text.find(kSeparator)) {
    pieces.emplace_back(text.substr(0, at));
    text.remove_prefix(at + 1);
  }
  // The rest is added even when empty, so the result has at least one piece and the parser can
  // rely on front().
  pieces.emplace_back(text);
  return pieces;
}

}  // namespace

bool is_valid_utf8(std::string_view text) {
  while (!text.empty()) {
    const std::size_t length = sequence_length(text);
    if (length == 0) return false;
    text.remove_prefix(length);
  }
  return true;
}

std::string handover_frame(const Handover& handover) {
  std::string frame;
  for (std::size_t shift = 0; shift < 8 * kTagBytes; shift += 8) frame += static_cast<char>((kHandoverTag >> shift) & 0xFF);
  // An unusable directory is left out, not repaired, since a changed path would name another
  // folder; the receiver then gets an empty one.
  if (is_valid_utf8(handover.working_directory) && handover.working_directory.find('\0') == std::string::npos)
    frame += handover.working_directory;
  for (const auto& argument : handover.arguments) {
    frame += kSeparator;
    frame += lossy_utf8(argument);
  }
  frame += '\0';
  return frame;
}

std::optional<Handover> parse_handover_frame(std::string_view frame) {
  // At least five bytes must be present, or the length computed for text below would wrap around.
  // Exactly five leave an empty text: no directory and no arguments.
  if (frame.size() <= kTagBytes) return std::nullopt;
  std::uint32_t tag = 0;
  for (std::size_t index = 0; index < kTagBytes; ++index)
    tag |= static_cast<std::uint32_t>(static_cast<unsigned char>(frame[index])) << (8 * index);
  const std::string_view text = frame.substr(kTagBytes, frame.size() - kTagBytes - 1);
  if (tag != kHandoverTag || frame.back() != '\0' || text.find('\0') != std::string_view::npos || !is_valid_utf8(text))
    return std::nullopt;
  auto pieces = split_at_separator(text);
  Handover handover{std::move(pieces.front()), {}};
  handover.arguments.assign(std::make_move_iterator(pieces.begin() + 1), std::make_move_iterator(pieces.end()));
  return handover;
}

}  // namespace brv
