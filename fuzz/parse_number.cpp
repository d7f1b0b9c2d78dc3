// The number reader on any bytes, and on lines built from number characters and blanks, where a
// plain decimal reading must agree with the C library's.
#include "services/parse_number.h"

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <string_view>

namespace {

using vl::ParseResult;

[[noreturn]] void fail(std::string_view line, const char* what) {
  std::fprintf(stderr, "parse_number: %s for the line \"", what);
  for (unsigned char c : line) std::fprintf(stderr, "\\x%02X", c);
  std::fprintf(stderr, "\"\n");
  std::abort();
}

void check_shape(std::string_view line, const ParseResult& r) {
  switch (r.kind) {
    case ParseResult::Kind::number:
      if (!std::isfinite(r.value)) fail(line, "a number that is not finite");
      break;
    case ParseResult::Kind::error:
      if (r.error != 6 && r.error != 13) fail(line, "an error other than 6 or 13");
      break;
    case ParseResult::Kind::not_a_number:
      break;
    default:
      fail(line, "an unknown result kind");
  }
}

bool same(const ParseResult& a, const ParseResult& b) {
  if (a.kind != b.kind) return false;
  if (a.kind == ParseResult::Kind::number) return a.value == b.value;
  if (a.kind == ParseResult::Kind::error) return a.error == b.error;
  return true;
}

bool is_blank(char c) {
  return c == ' ' || c == '\t' || c == '\n';
}
bool is_digit(char c) {
  return c >= '0' && c <= '9';
}

// An optional sign, then at most 7 digits (at least one) with at most one point.
bool is_plain_decimal(std::string_view s) {
  std::size_t i = 0;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  int digits = 0;
  bool point = false;
  for (; i < s.size(); ++i) {
    if (is_digit(s[i])) {
      ++digits;
    } else if (s[i] == '.' && !point) {
      point = true;
    } else {
      return false;
    }
  }
  return digits >= 1 && digits <= 7;
}

// A plain decimal with an optional exponent: E or D, an optional sign, digits.
bool is_decimal_with_exponent(std::string_view s) {
  std::size_t e = s.find_first_of("EeDd");
  if (e == std::string_view::npos) return is_plain_decimal(s);
  if (!is_plain_decimal(s.substr(0, e))) return false;
  std::size_t i = e + 1;
  if (i < s.size() && (s[i] == '+' || s[i] == '-')) ++i;
  for (; i < s.size(); ++i) {
    if (!is_digit(s[i])) return false;
  }
  return true;
}

// The line without its blanks; the carriage return counts as one only inside the number,
// between its first and last non-blank bytes. Empty when a carriage return stands outside.
bool strip_blanks(std::string_view line, std::string& out) {
  const std::size_t first = line.find_first_not_of(" \t\n");
  const std::size_t last = line.find_last_not_of(" \t\n");
  out.clear();
  if (first == std::string_view::npos) return true;
  if (line[first] == '\r' || line[last] == '\r') return false;
  for (std::size_t i = first; i <= last; ++i) {
    if (!is_blank(line[i]) && line[i] != '\r') out += line[i];
  }
  return true;
}

// Number characters and blanks, so that the fuzzer meets readable numbers often.
constexpr std::string_view Alphabet = "0123456789.+-eEdD \t\r\n";

void check_number_line(std::string_view line) {
  const ParseResult r = vl::parse_number(line);
  check_shape(line, r);
  std::string stripped;
  if (!strip_blanks(line, stripped) || stripped.empty()) return;
  if (!is_decimal_with_exponent(stripped)) return;
  // Blanks between the bytes of a decimal number are skipped.
  if (!same(r, vl::parse_number(stripped))) fail(line, "blanks changed the reading");
  if (!is_plain_decimal(stripped)) return;
  const float expected = static_cast<float>(std::strtod(stripped.c_str(), nullptr));
  if (r.kind != ParseResult::Kind::number || r.value != expected)
    fail(line, "a plain decimal read other than strtod reads it");
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view bytes(reinterpret_cast<const char*>(data), size);
  check_number_line(bytes);

  std::string mapped;
  mapped.reserve(size);
  for (std::uint8_t b : bytes) mapped += Alphabet[b % Alphabet.size()];
  check_number_line(mapped);
  return 0;
}
