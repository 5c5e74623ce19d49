/*
 * Joins pushed parts into one continuous body, and parses the address of a part. push and read may
 * run on different threads and meet only at waiting_, under mutex_; current_ and finished_ belong
 * to the reader. read drains a part, calls its read_all, then waits for the next.
 */
#include "core/chunked_body.h"

#include <charconv>
#include <stdexcept>

namespace brv {

void ChunkedBody::push(RawBody part, bool last, std::function<void()> read_all) {
  {
    std::lock_guard lock(mutex_);
    waiting_.push_back({std::move(part), last, std::move(read_all)});
  }
  arrived_.notify_all();
}

std::size_t ChunkedBody::read(std::span<std::uint8_t> buffer) {
  while (!finished_) {
    if (!current_) {
      std::unique_lock lock(mutex_);
      if (!arrived_.wait_for(lock, part_wait_, [this] { return !waiting_.empty(); }))
        throw std::runtime_error("the export data stopped arriving");
      current_ = std::move(waiting_.front());
      waiting_.pop_front();
    }
    // A count of 0 is taken as the end of the part, so buffer must not be empty.
    if (std::size_t count = current_->bytes->read(buffer)) return count;
    finished_ = current_->last;
    // Moved out first because reset destroys the part. No lock is held during the call, so
    // read_all may itself push the next part.
    auto read_all = std::move(current_->read_all);
    current_.reset();
    if (!finished_) read_all();
  }
  return 0;
}

std::optional<RawCallPart> parse_raw_call_part(std::string_view address) {
  auto query_start = address.find('?');
  if (query_start == std::string_view::npos || query_start == 0) return std::nullopt;
  RawCallPart parsed{std::string(address.substr(0, query_start)), {}, 0, false};
  bool has_call = false;
  bool has_part = false;
  std::string_view query = address.substr(query_start + 1);
  while (!query.empty()) {
    auto end = query.find('&');
    std::string_view field = query.substr(0, end);
    query = end == std::string_view::npos ? std::string_view{} : query.substr(end + 1);
    if (field == "last") {
      parsed.last = true;
    } else if (field.starts_with("call=") && field.size() > 5) {
      parsed.call = field.substr(5);
      has_call = true;
    } else if (field.starts_with("part=")) {
      auto digits = field.substr(5);
      auto [rest, error] = std::from_chars(digits.data(), digits.data() + digits.size(), parsed.part);
      // The number must fill the field: "2x" leaves rest before the end, and a value too large for
      // unsigned long sets error.
      if (error != std::errc() || rest != digits.data() + digits.size() || digits.empty()) return std::nullopt;
      has_part = true;
    } else {
      return std::nullopt;
    }
  }
  if (!has_call || !has_part) return std::nullopt;
  return parsed;
}

}  // namespace brv
