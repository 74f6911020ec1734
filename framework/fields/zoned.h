// The byte rules of zoned decimal digits, shared by every numeric operation.
#pragma once

namespace fw::zoned {

// The digit a byte stands for: its low four bits, less 10 when they exceed 9
// (so a blank counts as 0 and no byte gives more than one digit).
constexpr int digit_of(char byte) {
  int low = static_cast<unsigned char>(byte) & 0x0F;
  return low > 9 ? low - 10 : low;
}

// A last byte "}" or "J".."R" marks a negative value.
constexpr bool negative_byte(char byte) { return byte == '}' || (byte >= 'J' && byte <= 'R'); }

// The digit of a field's last byte, which may carry the sign.
constexpr int last_digit_of(char byte) {
  if (byte == '}') return 0;
  if (byte >= 'J' && byte <= 'R') return byte - 'J' + 1;
  return digit_of(byte);
}

constexpr char plain_digit(int digit) { return static_cast<char>('0' + digit); }

// "}" for 0, "J".."R" for 1..9.
constexpr char negative_digit(int digit) { return digit == 0 ? '}' : static_cast<char>('J' + digit - 1); }

}  // namespace fw::zoned
