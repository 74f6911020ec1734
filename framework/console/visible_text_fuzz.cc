// Any text, with any limit, as a message shows it: no control byte (00-1F,
// 7F, the UTF-8 of 80-9F) stands raw and what is shown is well-formed
// UTF-8, which shows as it stands; the same text always shows the same; a
// text within the limit loses nothing (printable ASCII stands as it is,
// every other byte gives at most its four-character <HH>); a longer one
// shows its first bytes up to the limit, never a character cut in two,
// then "..." and its length.
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>
#include <string_view>

#include "framework/console/visible_text.h"

namespace {

constexpr size_t kWhole = std::numeric_limits<size_t>::max();

void require(bool holds) {
  if (!holds) std::abort();
}

bool printable_ascii(std::string_view text) {
  for (char c : text)
    if (static_cast<unsigned char>(c) < 0x20 || static_cast<unsigned char>(c) >= 0x7F) return false;
  return true;
}

void check_shown(const std::string& shown) {
  for (size_t i = 0; i < shown.size(); ++i) {
    const auto byte = static_cast<unsigned char>(shown[i]);
    require(byte >= 0x20 && byte != 0x7F);
    if (byte == 0xC2 && i + 1 < shown.size()) require(static_cast<unsigned char>(shown[i + 1]) > 0x9F);
  }
  // Nothing in it is hidden any more: it shows as it stands.
  require(fw::visible_text(shown, kWhole) == shown);
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const size_t limit = data[0] == 0xFF ? fw::kVisibleTextLimit : data[0];
  const std::string_view text(reinterpret_cast<const char*>(data) + 1, size - 1);
  const std::string shown = fw::visible_text(text, limit);
  require(fw::visible_text(text, limit) == shown);

  if (text.size() <= limit) {
    check_shown(shown);
    require(shown.size() >= text.size() && shown.size() <= 4 * text.size());
    if (printable_ascii(text)) require(shown == text);
    return 0;
  }
  const std::string length = "... (" + std::to_string(text.size()) + " bytes)";
  require(shown.size() >= length.size() && shown.compare(shown.size() - length.size(), length.size(), length) == 0);
  const std::string head = shown.substr(0, shown.size() - length.size());
  check_shown(head);
  // The head is the text's first bytes, up to the limit less at most the
  // three further bytes of a character that would not fit whole.
  bool found = false;
  for (size_t cut = limit; !found && cut + 3 >= limit; --cut) {
    found = fw::visible_text(text.substr(0, cut), kWhole) == head;
    if (cut == 0) break;
  }
  require(found);
  return 0;
}
