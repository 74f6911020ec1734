// A test program for the process console: runs the console operations named
// on its command line, in order, and logs what came back, one line each, to
// standard output or to the file of --log=FILE.
//
//   print:TEXT       print TEXT (escapes \r \n \xHH \\)
//   prompt:A|B       show_prompt("", A, B)
//   prompt:R|A|B     show_prompt(R, A, B)
//   clear-prompt     clear_prompt()
//   clear-prompt:T   clear_prompt(T)
//   screen:NAME      show_screen of a sample screen ("sample", "typed")
//   echo:NAME        echo_screen of a sample screen
//   end-screen, bell
//   key              read one key, log "key NAME" or "key Char x"
//   keys             read keys up to kEndOfInput, logging each
//   attention        log "attention yes" or "attention no"
//   pending          log "pending N"
//   raise:N          raise signal N
//
// Interrupted ends the run with "interrupted N" and status 4.
#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cstdlib>
#include <string>
#include <string_view>
#include <vector>

#include "framework/console/console.h"
#include "framework/unwind.h"

namespace {

int g_log_fd = STDOUT_FILENO;

void log(const std::string& line) {
  std::string text = line + "\n";
  [[maybe_unused]] ssize_t written = write(g_log_fd, text.data(), text.size());
}

std::string unescape(std::string_view text) {
  std::string out;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] != '\\' || i + 1 == text.size()) {
      out += text[i];
      continue;
    }
    char next = text[++i];
    if (next == 'r')
      out += '\r';
    else if (next == 'n')
      out += '\n';
    else if (next == 'x' && i + 2 < text.size()) {
      out += static_cast<char>(std::stoi(std::string(text.substr(i + 1, 2)), nullptr, 16));
      i += 2;
    } else
      out += next;
  }
  return out;
}

// "sample": text in the corners and the middle, a reversed and a hidden
// field, the cursor at row 5, column 7. "typed": the same with "X" keyed at
// the cursor and the cursor one place on. "short": as "sample" with row 25
// empty and "KEYS" on row 23.
fw::ScreenBuffer sample_screen(std::string_view name) {
  fw::ScreenBuffer screen;
  screen.put(1, 1, "HELLO");
  screen.put(1, 76, "RIGHT");
  screen.put(10, 30, "WORLD", fw::kAttrReverse);
  screen.put(12, 5, "secret", fw::kAttrNonDisplay);
  if (name == "short")
    screen.put(23, 1, "KEYS");
  else
    screen.put(25, 1, "LAST");
  screen.cursor_row = 5;
  screen.cursor_column = 7;
  if (name == "typed") {
    screen.put(5, 7, "X");
    screen.cursor_column = 8;
  }
  return screen;
}

std::string describe(const fw::Key& key) {
  std::string text = std::string("key ") + fw::key_code_name(key.code);
  if (key.code == fw::KeyCode::kChar) text += std::string(" ") + key.ch;
  return text;
}

void run(fw::Console& console, std::string_view action) {
  const size_t colon = action.find(':');
  const std::string_view verb = action.substr(0, colon);
  const std::string argument = colon == std::string_view::npos ? "" : unescape(action.substr(colon + 1));
  if (verb == "print") {
    console.print(argument);
  } else if (verb == "prompt") {
    std::vector<std::string> parts{""};
    for (char c : argument) {
      if (c == '|')
        parts.emplace_back();
      else
        parts.back() += c;
    }
    if (parts.size() < 3) parts.insert(parts.begin(), "");
    parts.resize(3);
    console.show_prompt(parts[0], parts[1], parts[2]);
  } else if (verb == "clear-prompt") {
    console.clear_prompt(argument);
  } else if (verb == "screen") {
    console.show_screen(sample_screen(argument));
  } else if (verb == "echo") {
    console.echo_screen(sample_screen(argument));
  } else if (verb == "end-screen") {
    console.end_screen();
  } else if (verb == "bell") {
    console.bell();
  } else if (verb == "key") {
    log("waiting");
    log(describe(console.read_key()));
  } else if (verb == "keys") {
    for (;;) {
      fw::Key key = console.read_key();
      log(describe(key));
      if (key.code == fw::KeyCode::kEndOfInput) break;
    }
  } else if (verb == "attention") {
    log(console.take_attention() ? "attention yes" : "attention no");
  } else if (verb == "pending") {
    log("pending " + std::to_string(console.pending_signal()));
  } else if (verb == "raise") {
    // Delivered to this thread before raise returns, unlike kill.
    raise(std::atoi(argument.c_str()));
  } else {
    log("unknown action " + std::string(action));
  }
}

}  // namespace

int main(int argc, char** argv) {
  int first = 1;
  if (argc > 1 && std::string_view(argv[1]).starts_with("--log=")) {
    g_log_fd = open(argv[1] + 6, O_WRONLY | O_CREAT | O_APPEND | O_CLOEXEC, 0644);
    if (g_log_fd < 0) return 2;
    first = 2;
  }
  try {
    std::unique_ptr<fw::Console> console = fw::make_process_console();
    for (int i = first; i < argc; ++i) run(*console, argv[i]);
  } catch (const fw::Interrupted& interrupted) {
    log("interrupted " + std::to_string(interrupted.signal_number));
    return 4;
  }
  log("done");
  return 0;
}
