/*
 * Turns a command tail into pairs of name and value in two passes. The first cuts it into
 * upper-case words and single delimiters and drops the separators, so "a = b" and "A=B" look the
 * same to the second. The second accepts only word, "=", word, with one optional comma after each
 * group. The token limit is tested before the pattern, so an overlong line is reported as such
 * whatever its form.
 */
#include "framework/files/command_line.h"

namespace fw {

namespace {

bool is_separator(char c) { return c == ' ' || c == '\t' || c == '\r' || c == '\n'; }
bool is_delimiter(char c) { return c == ',' || c == '=' || c == '+' || c == '/'; }
char upper(char c) { return c >= 'a' && c <= 'z' ? static_cast<char>(c - 'a' + 'A') : c; }

// Like the helper below, gives false past the end, so the parser can look two tokens ahead without
// checking the size.
bool is_word(const std::vector<CommandToken>& tokens, size_t i) { return i < tokens.size() && !tokens[i].delimiter; }
bool is(const std::vector<CommandToken>& tokens, size_t i, char delimiter) {
  return i < tokens.size() && tokens[i].delimiter && tokens[i].text[0] == delimiter;
}

}  // namespace

std::vector<CommandToken> split_command_line(std::string_view tail) {
  std::vector<CommandToken> tokens;
  std::string word;
  auto end_word = [&] {
    if (!word.empty()) tokens.push_back({word, false});
    word.clear();
  };
  for (char c : tail) {
    if (is_separator(c)) {
      end_word();
    } else if (is_delimiter(c)) {
      end_word();
      tokens.push_back({std::string(1, c), true});
    } else {
      word += upper(c);
    }
  }
  // The last word has no separator behind it to end it.
  end_word();
  return tokens;
}

bool bind_command_line(std::string_view tail, Assignments* out, std::string* message) {
  std::vector<CommandToken> tokens = split_command_line(tail);
  out->clear();
  if (tokens.size() > kMaxCommandLineTokens) {
    *message = "too long command line";
    return false;
  }
  size_t i = 0;
  while (i < tokens.size()) {
    if (!(is_word(tokens, i) && is(tokens, i + 1, '=') && is_word(tokens, i + 2))) {
      *message = "syntax error in command line";
      return false;
    }
    out->push_back({tokens[i].text, tokens[i + 2].text});
    i += 3;
    // Takes one comma only: in "A=B,,C=D" the second is found where a name must stand, a syntax
    // error.
    if (is(tokens, i, ',')) ++i;
  }
  return true;
}

}  // namespace fw
