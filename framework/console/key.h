// Keys as the framework sees them, whatever sent them: a terminal in raw
// mode or the bytes of a pipe. The byte sequences of each key are listed in
// diskette-fmt(5) (KEY BYTES) and decoded in one place (key_decoder.h).
#pragma once

#include <cstdint>

namespace fw {

enum class KeyCode : uint8_t {
  kChar,          // a printable ASCII character (Key::ch)
  kEnter,         // CR or LF
  kFieldAdvance,  // Tab
  kFieldBack,     // ESC [ Z
  kUp,
  kDown,
  kRight,
  kLeft,
  kAttention,      // F1: taken out of the key stream by the watcher
  kEndOfKeyboard,  // `eokbd`, Ctrl-D
  kBackspace,      // DEL or BS: delete the character before the cursor
  kDelete,         // delete the character at the cursor
  kInsert,         // switch insert / overwrite
  kEraseToEnd,     // blank from the cursor to the end of the field
  kFieldExit,
  kFieldPlus,
  kFieldMinus,
  kCommand,  // `cmd`: the next character selects cmd1..cmd25
  kHelp,
  kHome,
  kEnd,  // cursor after the last character of the field
  kRollUp,
  kRollDown,
  kPrintHost,
  kClear,
  kUnknown,     // a sequence that means nothing here: ignored with a bell
  kEndOfInput,  // standard input is over: no key will ever come
};

struct Key {
  KeyCode code = KeyCode::kUnknown;
  char ch = 0;  // for kChar

  static Key Char(char c) { return Key{KeyCode::kChar, c}; }
  bool operator==(const Key&) const = default;
};

// The enumerator's name without its "k" ("Enter", "FieldAdvance"): for
// logs and test messages.
const char* key_code_name(KeyCode code);

}  // namespace fw
