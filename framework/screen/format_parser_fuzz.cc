// Any bytes as a format file: the parser either reads them or reports an
// error with its line; every format it reads can be shown and keyed without
// touching memory outside the screen, the record or the save area.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "framework/console/key.h"
#include "framework/screen/field_editor.h"
#include "framework/screen/format_parser.h"
#include "framework/screen/format_writer.h"
#include "framework/screen/screen_layout.h"

namespace {

// Shows one parsed format, then types into its input fields through the editor. No result is
// compared; what counts is that the calls run without a crash.
void exercise(const fw::Format& format) {
  fw::Indicators indicators;
  // Every third indicator, from 1 on, is set, so conditions can meet both states.
  for (int i = 1; i < fw::ind::kCount; i += 3) indicators.set(i, true);
  // One field can be as long as the screen has cells, so a format may ask for more output than
  // these 512 characters.
  std::string output(512, 'O');
  std::string save(91, ' ');
  fw::ScreenBuffer screen;
  fw::show_format(format, indicators, output, screen, save.data(), static_cast<int>(save.size()));

  std::vector<fw::EditField> fields;
  int offset = 0;
  for (const fw::FormatField& field : format.fields) {
    if (!field.input) continue;
    // Input fields lie back to back in the record: lengths 5 and 3 give offsets 0 and 5 and a
    // record of 8 characters.
    fields.push_back(fw::EditField{field, fw::field_cell(format, field), offset, 0});
    offset += field.length;
  }
  if (fields.empty()) return;
  std::string record(offset, ' ');
  fw::EditorSettings settings;
  settings.empty_input_blank = format.empty_input_blank;
  fw::FieldEditor editor(fields, 0, settings, record.data(), offset, screen);
  const fw::Key keys[] = {fw::Key::Char('7'),
                          fw::Key{fw::KeyCode::kInsert},
                          fw::Key::Char('x'),
                          fw::Key{fw::KeyCode::kEnd},
                          fw::Key{fw::KeyCode::kFieldMinus},
                          fw::Key{fw::KeyCode::kLeft},
                          fw::Key{fw::KeyCode::kDelete},
                          fw::Key::Char('9'),
                          fw::Key{fw::KeyCode::kFieldBack},
                          fw::Key{fw::KeyCode::kEnter}};
  // Typing stops at the first outcome other than kEditing, so the keys after it are not pressed.
  for (const fw::Key& key : keys)
    if (editor.press(key) != fw::EditOutcome::kEditing) break;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view text(reinterpret_cast<const char*>(data), size);
  fw::FormatDirectory directory;
  fw::FormatParseError error;
  if (!fw::parse_format_file(text, &directory, &error)) {
    // Errors count lines from 1, so a smaller number breaks the parser's promise; the trap makes
    // the fuzzer record the input.
    if (error.line < 1) __builtin_trap();
    return 0;
  }
  for (const auto& [name, format] : directory) exercise(format);
  return 0;
}
