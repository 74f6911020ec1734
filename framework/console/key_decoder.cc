#include "framework/console/key_decoder.h"

#include <algorithm>
#include <string_view>

namespace fw {

namespace {

constexpr char kEscape = 0x1b;
// No key's sequence is nearly this long. A longer run of parameter bytes is
// cut off here, so that endless input cannot pile up waiting for a final byte.
constexpr size_t kLongestSequence = 32;

bool is_parameter_or_intermediate(unsigned char byte) { return byte >= 0x20 && byte <= 0x3f; }
bool is_final(unsigned char byte) { return byte >= 0x40 && byte <= 0x7e; }

Key control_key(unsigned char byte) {
  switch (byte) {
    case 0x01: return Key{KeyCode::kCommand};
    case 0x04: return Key{KeyCode::kEndOfKeyboard};
    case 0x05: return Key{KeyCode::kFieldExit};
    case 0x08: return Key{KeyCode::kBackspace};
    case 0x09: return Key{KeyCode::kFieldAdvance};
    case 0x0a: return Key{KeyCode::kEnter};
    case 0x0b: return Key{KeyCode::kEraseToEnd};
    case 0x0c: return Key{KeyCode::kClear};
    case 0x0d: return Key{KeyCode::kEnter};
    case 0x0e: return Key{KeyCode::kFieldMinus};
    case 0x0f: return Key{KeyCode::kPrintHost};
    case 0x10: return Key{KeyCode::kFieldPlus};
    case 0x7f: return Key{KeyCode::kBackspace};
    default: return Key{KeyCode::kUnknown};
  }
}

// The cursor keys, which terminals send after ESC [ or, in application
// mode, after ESC O.
Key cursor_key(char final_byte) {
  switch (final_byte) {
    case 'A': return Key{KeyCode::kUp};
    case 'B': return Key{KeyCode::kDown};
    case 'C': return Key{KeyCode::kRight};
    case 'D': return Key{KeyCode::kLeft};
    case 'F': return Key{KeyCode::kEnd};
    case 'H': return Key{KeyCode::kHome};
    default: return Key{KeyCode::kUnknown};
  }
}

// ESC [ <parameters> <final>. Modified keys (parameters with ";") and
// anything not listed mean nothing here.
Key csi_key(std::string_view parameters, char final_byte) {
  if (final_byte == '~') {
    if (parameters == "1" || parameters == "7") return Key{KeyCode::kHome};
    if (parameters == "2") return Key{KeyCode::kInsert};
    if (parameters == "3") return Key{KeyCode::kDelete};
    if (parameters == "4" || parameters == "8") return Key{KeyCode::kEnd};
    if (parameters == "5") return Key{KeyCode::kRollDown};
    if (parameters == "6") return Key{KeyCode::kRollUp};
    if (parameters == "11") return Key{KeyCode::kAttention};
    if (parameters == "12") return Key{KeyCode::kHelp};
    return Key{KeyCode::kUnknown};
  }
  if (!parameters.empty()) return Key{KeyCode::kUnknown};
  if (final_byte == 'Z') return Key{KeyCode::kFieldBack};
  return cursor_key(final_byte);
}

// ESC O <final>: cursor keys in application mode, the keypad, F1 to F4.
// While a screen shows, the keypad is in application mode: its digits and
// its point, comma, star and slash still type themselves.
Key ss3_key(std::string_view parameters, char final_byte) {
  if (!parameters.empty()) return Key{KeyCode::kUnknown};
  if (final_byte >= 'p' && final_byte <= 'y') return Key::Char(static_cast<char>('0' + (final_byte - 'p')));
  switch (final_byte) {
    case 'n': return Key::Char('.');
    case 'l': return Key::Char(',');
    case 'j': return Key::Char('*');
    case 'o': return Key::Char('/');
    case 'M': return Key{KeyCode::kFieldExit};
    case 'P': return Key{KeyCode::kAttention};
    case 'Q': return Key{KeyCode::kHelp};
    case 'k': return Key{KeyCode::kFieldPlus};
    case 'm': return Key{KeyCode::kFieldMinus};
    default: return cursor_key(final_byte);
  }
}

// The Linux console's function keys: ESC [ [ A (F1) to ESC [ [ E (F5).
Key linux_function_key(char letter) {
  if (letter == 'A') return Key{KeyCode::kAttention};
  if (letter == 'B') return Key{KeyCode::kHelp};
  return Key{KeyCode::kUnknown};
}

}  // namespace

size_t KeyDecoder::decode_escape(Key* key, bool more_may_come) const {
  const std::string_view bytes = pending_;
  // What is there so far is the start of a sequence: wait for the rest, or,
  // when nothing more will come, it is one unknown key.
  auto unfinished = [&]() -> size_t {
    if (more_may_come) return 0;
    *key = Key{KeyCode::kUnknown};
    return bytes.size();
  };
  if (bytes.size() < 2) return unfinished();

  const unsigned char introducer = bytes[1];
  if (introducer != '[' && introducer != 'O') {
    *key = Key{KeyCode::kUnknown};
    // ESC and a printable byte (Alt with a key) is one keystroke; before a
    // control byte or another ESC the ESC stands alone.
    return introducer >= 0x20 && introducer <= 0x7e ? 2 : 1;
  }

  size_t end = 2;
  if (introducer == '[' && bytes.size() > 2 && bytes[2] == '[') {
    if (bytes.size() < 4) return unfinished();
    if (!is_final(bytes[3])) {
      *key = Key{KeyCode::kUnknown};
      return 3;
    }
    *key = linux_function_key(bytes[3]);
    return 4;
  }
  const size_t limit = std::min(bytes.size(), kLongestSequence);
  while (end < limit && is_parameter_or_intermediate(bytes[end])) ++end;
  if (end == kLongestSequence) {
    *key = Key{KeyCode::kUnknown};
    return end;
  }
  if (end == bytes.size()) return unfinished();
  if (!is_final(bytes[end])) {
    // A control or non-ASCII byte breaks the sequence off; that byte is a
    // key of its own.
    *key = Key{KeyCode::kUnknown};
    return end;
  }
  std::string_view parameters = bytes.substr(2, end - 2);
  *key = introducer == '[' ? csi_key(parameters, bytes[end]) : ss3_key(parameters, bytes[end]);
  return end + 1;
}

bool KeyDecoder::next(Key* key, bool more_may_come) {
  if (swallow_line_feed_ && !pending_.empty()) {
    swallow_line_feed_ = false;
    if (pending_[0] == '\n') pending_.erase(0, 1);
  }
  if (pending_.empty()) return false;

  const unsigned char first = pending_[0];
  size_t length = 1;
  if (first == kEscape) {
    length = decode_escape(key, more_may_come);
    if (length == 0) return false;
  } else if (first >= 0x20 && first <= 0x7e) {
    *key = Key::Char(static_cast<char>(first));
  } else if (first >= 0x80) {
    *key = Key{KeyCode::kUnknown};
  } else {
    *key = control_key(first);
    swallow_line_feed_ = first == '\r';
  }
  pending_.erase(0, length);
  return true;
}

}  // namespace fw
