// The write of a format: the screen built from the output record under the
// indicator snapshot, and the save area filled with what the input fields
// show. Pure: the display file hands the screen to the console.
#pragma once

#include <string_view>

#include "framework/console/screen_buffer.h"
#include "framework/cycle/indicators.h"
#include "framework/screen/format.h"

namespace fw {

struct ShownFormat {
  bool alarm = false;      // the format's alarm condition held
  bool has_input = false;  // the format has at least one input field
};

// Clears the format's lines to clear and draws its fields. `save_area`
// (record length bytes, or null) receives the shown values of the input
// fields one after the other from its start; what would run past its end is
// dropped (the read refuses such a format).
ShownFormat show_format(const Format& format, const Indicators& snapshot, std::string_view output_record,
                        ScreenBuffer& screen, char* save_area, int save_length);

}  // namespace fw
