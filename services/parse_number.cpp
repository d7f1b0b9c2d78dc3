#include "services/parse_number.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <string>

#include "services/runtime.h"

namespace vl {
namespace {

constexpr int MaxSignificantDigits = 18;
// Far beyond any exponent that can give a finite non-zero double from 18 digits.
constexpr std::int64_t ExponentClamp = 100'000;

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
// Inside a decimal number the carriage return is a blank too.
bool is_decimal_blank(char c) {
  return is_blank(c) || c == '\r';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}
char upper(char c) {
  return (c >= 'a' && c <= 'z') ? static_cast<char>(c - 'a' + 'A') : c;
}

int hex_value(char c) {
  if (is_digit(c)) return c - '0';
  c = upper(c);
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

ParseResult number(float value) {
  return {ParseResult::Kind::number, value, 0};
}
ParseResult not_a_number() {
  return {ParseResult::Kind::not_a_number, 0.0f, 0};
}
ParseResult error(int number) {
  return {ParseResult::Kind::error, 0.0f, number};
}

class Reader {
 public:
  explicit Reader(std::string_view line) : line_(line) {}

  bool at_end() const { return pos_ >= line_.size(); }
  char peek() const { return at_end() ? '\0' : line_[pos_]; }
  void skip() { ++pos_; }
  void skip_blanks() {
    while (!at_end() && is_blank(line_[pos_])) ++pos_;
  }
  void skip_decimal_blanks() {
    while (!at_end() && is_decimal_blank(line_[pos_])) ++pos_;
  }

 private:
  std::string_view line_;
  std::size_t pos_ = 0;
};

// Single precision, to nearest with ties to even; beyond the largest float is an overflow.
ParseResult to_single(double value) {
  const float single = static_cast<float>(value);
  if (std::isinf(single)) return error(Overflow);
  return number(single);
}

ParseResult finish(Reader& in, double value) {
  in.skip_blanks();
  if (!in.at_end()) return not_a_number();
  return to_single(value);
}

// "&H1F", "&O17", "&17": whole numbers without blanks inside.
ParseResult read_other_base(Reader& in) {
  int base = 8;
  if (upper(in.peek()) == 'H') {
    base = 16;
    in.skip();
  } else if (upper(in.peek()) == 'O') {
    in.skip();
  }
  // The worth of the digits, saturated well above 32 bits, for the range checks; the value
  // keeps the low 32 bits (text worth more than that has no defined value).
  constexpr std::uint64_t WorthCap = std::uint64_t{1} << 40;
  std::uint64_t worth = 0;
  std::uint32_t low = 0;
  for (;;) {
    const int digit = hex_value(in.peek());
    if (digit < 0 || digit >= base) break;
    in.skip();
    worth = std::min(worth * static_cast<std::uint64_t>(base) + static_cast<std::uint64_t>(digit),
                     WorthCap);
    low = low * static_cast<std::uint32_t>(base) + static_cast<std::uint32_t>(digit);
  }

  bool long_mark = false;
  switch (in.peek()) {
    case '%':
      if (worth > 32767) return error(TypeMismatch);
      in.skip();
      break;
    case '&':
      if (worth > 2147483647) return error(TypeMismatch);
      long_mark = true;
      in.skip();
      break;
    case '!':
    case '#':
      in.skip();
      break;
    default:
      break;
  }

  double value = 0;
  if (!long_mark && worth < 65536)
    value = static_cast<std::int16_t>(static_cast<std::uint16_t>(low));
  else
    value = static_cast<std::int32_t>(low);
  return finish(in, value);
}

ParseResult read_decimal(Reader& in) {
  bool negative = false;
  in.skip_decimal_blanks();
  if (in.peek() == '+' || in.peek() == '-') {
    negative = in.peek() == '-';
    in.skip();
  }

  // The significant digits (leading zeros dropped) and the power of ten that scales them.
  std::string digits;
  std::int64_t scale = 0;
  bool any_digit = false;
  bool seen_point = false;
  for (;;) {
    in.skip_decimal_blanks();
    const char c = in.peek();
    if (is_digit(c)) {
      in.skip();
      any_digit = true;
      if (digits.empty() && c == '0') {
        if (seen_point) --scale;
      } else if (digits.size() < MaxSignificantDigits) {
        digits.push_back(c);
        if (seen_point) --scale;
      } else if (!seen_point) {
        ++scale;  // a digit beyond the 18th only scales the value
      }
    } else if (c == '.' && !seen_point) {
      in.skip();
      seen_point = true;
    } else {
      break;
    }
  }

  bool has_exponent = false;
  std::int64_t exponent = 0;
  in.skip_decimal_blanks();
  if (upper(in.peek()) == 'E' || upper(in.peek()) == 'D') {
    in.skip();
    has_exponent = true;
    bool exponent_negative = false;
    in.skip_decimal_blanks();
    if (in.peek() == '+' || in.peek() == '-') {
      exponent_negative = in.peek() == '-';
      in.skip();
    }
    for (;;) {
      in.skip_decimal_blanks();
      if (!is_digit(in.peek())) break;
      exponent = std::min(exponent * 10 + (in.peek() - '0'), ExponentClamp);
      in.skip();
    }
    if (exponent_negative) exponent = -exponent;
  }

  double value = 0;
  if (!any_digit) {
    negative = false;  // no digits: the value is 0 and its sign is dropped
  } else if (!digits.empty()) {
    // The digits are converted exactly once, to the nearest double, by the C library's correctly
    // rounded strtod on a clean "digits e power" text (no point, so no locale dependence).
    const std::int64_t power = std::clamp(scale + exponent, -ExponentClamp, ExponentClamp);
    const std::string clean = digits + "e" + std::to_string(power);
    value = std::strtod(clean.c_str(), nullptr);
    if (std::isinf(value)) return error(Overflow);
  }
  if (negative) value = -value;

  in.skip_decimal_blanks();
  switch (in.peek()) {
    case '%':
    case '&': {
      const bool is_long = in.peek() == '&';
      const double low = is_long ? -2147483648.0 : -32768.0;
      const double high = is_long ? 2147483647.0 : 32767.0;
      if (seen_point || has_exponent || value < low || value > high) return error(TypeMismatch);
      in.skip();
      break;
    }
    case '!':
    case '#':
      in.skip();
      break;
    default:
      break;
  }

  // Trailing carriage returns still belong to the decimal number's blanks.
  in.skip_decimal_blanks();
  return finish(in, value);
}

}  // namespace

ParseResult parse_number(std::string_view line) {
  Reader in(line);
  in.skip_blanks();
  if (in.peek() == '&') {
    in.skip();
    return read_other_base(in);
  }
  return read_decimal(in);
}

}  // namespace vl
