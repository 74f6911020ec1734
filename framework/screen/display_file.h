// A display file: a declared file whose records go to and come from the
// operator's screen. A write shows a named format of the display file's
// format file, filled from the output record and shaped by the indicators
// of that moment; a read lets the operator key the input fields of the
// format last shown and hands them back as one input record.
#pragma once

#include <array>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console/screen_buffer.h"
#include "framework/cycle/file.h"
#include "framework/cycle/indicators.h"
#include "framework/screen/field_editor.h"
#include "framework/screen/format.h"

namespace fw {

enum class ReadOutcome {
  kRecord,      // the input record was taken in
  kSpecialKey,  // an allowed special key ended the input
  kEndOfInput,  // `eokbd`, now or at an earlier read: nothing was taken in
};

class DisplayFile : public File {
 public:
  static constexpr int kMaxFieldsToKey = 256;

  DisplayFile(std::string_view name, int record_length);

  // Finds and reads the format file (halts 37 and 38); blanks the save area.
  void open(Run& run) override;
  // The screen keeps its content; the cursor goes to line 25, column 1.
  void close(Run& run) override;
  const char* record() const override { return record_.data(); }

  // Output fields are placed here before a write; the input record arrives
  // here at a read.
  char* record_area() { return record_.data(); }
  int record_length() const { return record_length_; }

  // Shows the format (halt 38 when the format file has no such format).
  void write(Run& run, std::string_view format_name);

  // Waits for the operator. `exception_indicator` (0: none) goes on for the
  // outcomes special key and end of input. `halt_code` is for a read that
  // ends without a record in any other way, which the screen never does.
  // A record is identified (halt 50 when no record type matches) and taken in.
  ReadOutcome read(Run& run, int exception_indicator = 0, int halt_code = 18);

  // Set on when a read ends with a special key (0: none).
  int special_key_indicator = 0;

  // After `eokbd` every read ends at once.
  bool ended() const { return ended_; }
  const ScreenBuffer& screen() const { return screen_; }

 private:
  struct KeyList {
    std::vector<EditField> fields;
    int input_length = 0;
  };
  KeyList fields_to_key(Run& run);
  int cursor_field(const std::vector<EditField>& fields) const;
  EditField empty_read_field(int record_offset) const;
  void load_allowances();
  ReadOutcome edit(Run& run, FieldEditor& editor);
  void show_help(Run& run);
  void take_record_in(Run& run);
  void format_file_unusable(Run& run, const std::string& what);

  int record_length_;
  std::vector<char> record_;  // record length plus 2 bytes
  std::vector<char> save_area_;
  std::string format_file_;
  FormatDirectory formats_;
  const Format* current_format_ = nullptr;
  Indicators snapshot_;
  ScreenBuffer screen_;
  EditorSettings allowances_;
  bool opened_ = false;
  bool input_pending_ = false;
  bool ended_ = false;
};

}  // namespace fw
