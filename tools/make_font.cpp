// Build-time tool: writes the 8 x 16 glyphs of code page 437 as a C++ table.
//   make_font VGA-FONT.psf[.gz] UNIFONT.hex OUT.cpp
// Each byte takes its glyph from the VGA console font, through the font's Unicode table, and
// falls back to Unifont's 8-pixel-wide glyphs for characters the VGA font lacks.
#include <zlib.h>

#include <array>
#include <cstdint>
#include <cstdio>
#include <fstream>
#include <iostream>
#include <map>
#include <optional>
#include <sstream>
#include <stdexcept>
#include <string>
#include <string_view>
#include <vector>

#include "platform/cp437.h"
#include "platform/utf8.h"

namespace {

using Glyph = std::array<std::uint8_t, 16>;
using GlyphMap = std::map<char32_t, Glyph>;

std::vector<std::uint8_t> read_gzip(const std::string& path) {
  gzFile file = gzopen(path.c_str(), "rb");
  if (!file) throw std::runtime_error("cannot open " + path);
  std::vector<std::uint8_t> data;
  std::array<std::uint8_t, 65536> buffer{};
  for (;;) {
    int n = gzread(file, buffer.data(), static_cast<unsigned>(buffer.size()));
    if (n < 0) {
      gzclose(file);
      throw std::runtime_error("cannot read " + path);
    }
    if (n == 0) break;
    data.insert(data.end(), buffer.begin(), buffer.begin() + n);
  }
  gzclose(file);
  return data;
}

std::uint32_t le32(const std::vector<std::uint8_t>& d, std::size_t at) {
  return d[at] | (d[at + 1] << 8) | (d[at + 2] << 16) |
         (static_cast<std::uint32_t>(d[at + 3]) << 24);
}

// Glyphs of an 8 x 16 PSF1 or PSF2 font by the characters its Unicode table gives them.
GlyphMap read_psf(const std::string& path) {
  const std::vector<std::uint8_t> d = read_gzip(path);
  GlyphMap map;
  auto glyph_at = [&](std::size_t offset) {
    Glyph g{};
    for (std::size_t r = 0; r < 16; ++r) g[r] = d.at(offset + r);
    return g;
  };
  if (d.size() >= 4 && d[0] == 0x36 && d[1] == 0x04) {
    const int mode = d[2];
    const std::size_t height = d[3];
    if (height != 16) throw std::runtime_error(path + ": glyphs are not 16 rows high");
    if (!(mode & 0x02)) throw std::runtime_error(path + ": the font has no Unicode table");
    const std::size_t count = (mode & 0x01) ? 512 : 256;
    std::size_t at = 4 + count * height;
    for (std::size_t i = 0; i < count; ++i) {
      const Glyph g = glyph_at(4 + i * height);
      bool in_sequence = false;
      for (;;) {
        if (at + 1 >= d.size()) throw std::runtime_error(path + ": Unicode table cut short");
        const char32_t u = d[at] | (d[at + 1] << 8);
        at += 2;
        if (u == 0xFFFF) break;
        if (u == 0xFFFE)
          in_sequence = true;
        else if (!in_sequence)
          map.emplace(u, g);
      }
    }
    return map;
  }
  if (d.size() >= 32 && le32(d, 0) == 0x864AB572u) {
    const std::size_t header = le32(d, 8);
    const std::uint32_t flags = le32(d, 12);
    const std::size_t count = le32(d, 16);
    const std::size_t bytes = le32(d, 20);
    if (le32(d, 24) != 16 || le32(d, 28) != 8 || bytes != 16)
      throw std::runtime_error(path + ": glyphs are not 8 x 16");
    if (!(flags & 1)) throw std::runtime_error(path + ": the font has no Unicode table");
    std::size_t at = header + count * bytes;
    for (std::size_t i = 0; i < count; ++i) {
      const Glyph g = glyph_at(header + i * bytes);
      bool in_sequence = false;
      for (;;) {
        if (at >= d.size()) throw std::runtime_error(path + ": Unicode table cut short");
        if (d[at] == 0xFF) {
          ++at;
          break;
        }
        if (d[at] == 0xFE) {
          ++at;
          in_sequence = true;
          continue;
        }
        const auto cp = vl::decode_utf8(
            std::string_view(reinterpret_cast<const char*>(d.data()), d.size()), at);
        if (!cp) throw std::runtime_error(path + ": bad UTF-8 in the Unicode table");
        if (!in_sequence) map.emplace(*cp, g);
      }
    }
    return map;
  }
  throw std::runtime_error(path + ": not a PSF font");
}

// Unifont's 8-pixel-wide glyphs (lines "XXXX:" and 32 hex digits) for the wanted characters.
GlyphMap read_unifont(const std::string& path, const std::vector<char32_t>& wanted) {
  std::ifstream in(path);
  if (!in) throw std::runtime_error("cannot open " + path);
  GlyphMap map;
  std::string line;
  while (std::getline(in, line)) {
    const auto colon = line.find(':');
    if (colon == std::string::npos || line.size() - colon - 1 != 32) continue;
    const char32_t cp = static_cast<char32_t>(std::stoul(line.substr(0, colon), nullptr, 16));
    bool want = false;
    for (char32_t w : wanted) want = want || w == cp;
    if (!want) continue;
    Glyph g{};
    for (std::size_t r = 0; r < 16; ++r)
      g[r] = static_cast<std::uint8_t>(std::stoul(line.substr(colon + 1 + 2 * r, 2), nullptr, 16));
    map.emplace(cp, g);
  }
  return map;
}

bool blank_byte(int byte) {
  return byte == 0x00 || byte == 0x20 || byte == 0xFF;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 4) {
    std::cerr << "usage: make_font VGA-FONT.psf[.gz] UNIFONT.hex OUT.cpp\n";
    return 2;
  }
  try {
    const GlyphMap vga = read_psf(argv[1]);
    std::vector<char32_t> missing;
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = vl::cp437_to_unicode(static_cast<std::uint8_t>(b));
      if (!blank_byte(b) && !vga.count(cp)) missing.push_back(cp);
    }
    const GlyphMap unifont = read_unifont(argv[2], missing);

    std::ostringstream out;
    out << "// Generated by make_font from the VGA console font and Unifont. Do not edit.\n"
        << "#include \"platform/font.h\"\n\nnamespace vl {\n\nnamespace {\n\n"
        << "constexpr std::uint8_t Glyphs[256][16] = {\n";
    std::string from_unifont;
    for (int b = 0; b < 256; ++b) {
      const char32_t cp = vl::cp437_to_unicode(static_cast<std::uint8_t>(b));
      Glyph g{};
      const char* source = "blank";
      if (!blank_byte(b)) {
        if (auto it = vga.find(cp); it != vga.end()) {
          g = it->second;
          source = "VGA";
        } else if (auto jt = unifont.find(cp); jt != unifont.end()) {
          g = jt->second;
          source = "Unifont";
          char hex[8];
          std::snprintf(hex, sizeof hex, " %02X", b);
          from_unifont += hex;
        } else {
          char msg[64];
          std::snprintf(msg, sizeof msg, "no glyph for byte %02X (U+%04X)", b,
                        static_cast<unsigned>(cp));
          throw std::runtime_error(msg);
        }
      }
      out << "    {";
      for (std::size_t r = 0; r < 16; ++r) {
        char hex[8];
        std::snprintf(hex, sizeof hex, "0x%02X%s", g[r], r < 15 ? ", " : "");
        out << hex;
      }
      char note[48];
      std::snprintf(note, sizeof note, "},  // %02X U+%04X %s\n", b, static_cast<unsigned>(cp),
                    source);
      out << note;
    }
    out << "};\n\n}  // namespace\n\n"
        << "const std::uint8_t* glyph(std::uint8_t byte) { return Glyphs[byte]; }\n\n"
        << "}  // namespace vl\n";

    std::ofstream file(argv[3], std::ios::binary);
    file << out.str();
    if (!file.flush()) throw std::runtime_error(std::string("cannot write ") + argv[3]);
    std::cout << "make_font: bytes from Unifont:" << (from_unifont.empty() ? " none" : from_unifont)
              << "\n";
  } catch (const std::exception& e) {
    std::cerr << "make_font: " << e.what() << "\n";
    return 1;
  }
  return 0;
}
