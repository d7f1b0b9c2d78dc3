/*
 * Identifies the file first by its ELF header, so program can be true while found stays false,
 * then walks the program headers and searches each PT_NOTE segment until one yields the version.
 * Reads go through pread, which leaves the descriptor's file position unchanged. A bad header
 * table ends the search, while a bad segment is merely skipped.
 */
#include "app/version_note.h"

#include <elf.h>
#include <link.h>
#include <unistd.h>

#include <cstddef>
#include <cstring>
#include <vector>

namespace vl {
namespace {

// Enough for any program this build makes (a dozen headers, notes of a few dozen bytes): a file
// claiming more is not one of them, and is not read further.
constexpr std::size_t MostHeaders = 64;
constexpr std::size_t MostNoteBytes = 4096;

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
constexpr unsigned char NativeOrder = ELFDATA2LSB;
#else
constexpr unsigned char NativeOrder = ELFDATA2MSB;
#endif
constexpr unsigned char NativeClass = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;

bool read_at(int fd, void* into, std::size_t size, off_t offset) {
  auto* bytes = static_cast<char*>(into);
  while (size > 0) {
    const ssize_t got = pread(fd, bytes, size, offset);
    // Zero means the file ended before size bytes came, so a short file fails like a read error; a
    // partial read just loops for the rest.
    if (got <= 0) return false;
    bytes += got;
    size -= static_cast<std::size_t>(got);
    offset += got;
  }
  return true;
}

// Looks for the version note among the notes of one segment, each padded to `align`.
bool find_in_notes(const std::vector<char>& notes, std::size_t align, std::string* version) {
  // Rounds up to a multiple of align: the 10 bytes of the owner name with its zero take 12 when
  // align is 4.
  const auto pad = [align](std::size_t size) { return (size + align - 1) / align * align; };
  std::size_t at = 0;
  while (notes.size() - at >= sizeof(ElfW(Nhdr))) {
    ElfW(Nhdr) header;
    std::memcpy(&header, notes.data() + at, sizeof header);
    at += sizeof header;
    const std::size_t owner_at = at;
    if (header.n_namesz > notes.size() - at) return false;
    at += pad(header.n_namesz);
    if (at > notes.size() || header.n_descsz > notes.size() - at) return false;
    const std::size_t version_at = at;
    at += pad(header.n_descsz);
    if (header.n_type == VersionNoteType && header.n_namesz == sizeof VersionNoteOwner &&
        std::memcmp(notes.data() + owner_at, VersionNoteOwner, sizeof VersionNoteOwner) == 0) {
      const char* text = notes.data() + version_at;
      // The text ends at its zero byte or at n_descsz, whichever comes first.
      version->assign(text, strnlen(text, header.n_descsz));
      return true;
    }
    // Keeps at within the buffer, since the unsigned subtraction in the loop condition would wrap;
    // checked after the match, so a last note lacking its padding still counts.
    if (at > notes.size()) return false;
  }
  return false;
}

}  // namespace

VersionNote read_version_note(int fd) {
  VersionNote note;
  ElfW(Ehdr) file;
  if (!read_at(fd, &file, sizeof file, 0) || std::memcmp(file.e_ident, ELFMAG, SELFMAG) != 0 ||
      file.e_ident[EI_CLASS] != NativeClass || file.e_ident[EI_DATA] != NativeOrder)
    return note;
  note.program = true;
  if (file.e_phentsize != sizeof(ElfW(Phdr)) || file.e_phnum > MostHeaders) return note;
  std::vector<ElfW(Phdr)> segments(file.e_phnum);
  if (!read_at(fd, segments.data(), segments.size() * sizeof(ElfW(Phdr)),
               static_cast<off_t>(file.e_phoff)))
    return note;
  for (const ElfW(Phdr) & segment : segments) {
    if (segment.p_type != PT_NOTE || segment.p_filesz > MostNoteBytes) continue;
    std::vector<char> notes(segment.p_filesz);
    if (!read_at(fd, notes.data(), notes.size(), static_cast<off_t>(segment.p_offset))) continue;
    if (find_in_notes(notes, segment.p_align == 8 ? 8 : 4, &note.version)) {
      note.found = true;
      return note;
    }
  }
  return note;
}

}  // namespace vl
