#include "procedures/wrap.h"

#include "framework/console/terminal-posix.h"

namespace procedures {

namespace {

void wrap_line(std::string_view line, size_t columns, std::string* out) {
  while (line.size() > columns) {
    // The last blank that leaves the line within the width, else the first
    // after it: a word longer than the width stands alone.
    size_t cut = line.rfind(' ', columns);
    if (cut == std::string_view::npos || cut == 0) cut = line.find(' ', columns);
    if (cut == std::string_view::npos) break;
    size_t end = cut;
    while (end > 0 && line[end - 1] == ' ') --end;
    size_t next = line.find_first_not_of(' ', cut);
    if (end == 0 || next == std::string_view::npos) break;  // only blanks before or after the cut
    out->append(line.substr(0, end));
    out->push_back('\n');
    line.remove_prefix(next);
  }
  out->append(line);
}

}  // namespace

std::string wrap_words(std::string_view text, int columns) {
  if (columns <= 0) return std::string(text);
  std::string out;
  for (;;) {
    size_t end = text.find('\n');
    wrap_line(text.substr(0, end), static_cast<size_t>(columns), &out);
    if (end == std::string_view::npos) return out;
    out.push_back('\n');
    text.remove_prefix(end + 1);
  }
}

int terminal_columns(int fd) {
  if (!fw::terminal::is_terminal(fd)) return 0;
  const int columns = fw::terminal::window_size(fd).columns;
  return columns > 0 ? columns : kUnknownWidth;
}

}  // namespace procedures
