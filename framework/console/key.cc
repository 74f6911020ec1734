/*
 * Maps a key code to its name through a single switch; the names are string literals, so the
 * pointer stays valid for the whole run and is not to be freed.
 */
#include "framework/console/key.h"

namespace fw {

const char* key_code_name(KeyCode code) {
  // There is no default case, so compilers that check enum switches can warn when a new KeyCode
  // has no name here.
  switch (code) {
    case KeyCode::kChar: return "Char";
    case KeyCode::kEnter: return "Enter";
    case KeyCode::kFieldAdvance: return "FieldAdvance";
    case KeyCode::kFieldBack: return "FieldBack";
    case KeyCode::kUp: return "Up";
    case KeyCode::kDown: return "Down";
    case KeyCode::kRight: return "Right";
    case KeyCode::kLeft: return "Left";
    case KeyCode::kAttention: return "Attention";
    case KeyCode::kEndOfKeyboard: return "EndOfKeyboard";
    case KeyCode::kBackspace: return "Backspace";
    case KeyCode::kDelete: return "Delete";
    case KeyCode::kInsert: return "Insert";
    case KeyCode::kEraseToEnd: return "EraseToEnd";
    case KeyCode::kFieldExit: return "FieldExit";
    case KeyCode::kFieldPlus: return "FieldPlus";
    case KeyCode::kFieldMinus: return "FieldMinus";
    case KeyCode::kCommand: return "Command";
    case KeyCode::kHelp: return "Help";
    case KeyCode::kHome: return "Home";
    case KeyCode::kEnd: return "End";
    case KeyCode::kRollUp: return "RollUp";
    case KeyCode::kRollDown: return "RollDown";
    case KeyCode::kPrintHost: return "PrintHost";
    case KeyCode::kClear: return "Clear";
    case KeyCode::kUnknown: return "Unknown";
    case KeyCode::kEndOfInput: return "EndOfInput";
  }
  // Reached for a value that matches no case, such as a number cast to KeyCode; callers get a
  // printable string, not null.
  return "?";
}

}  // namespace fw
