// The note that names a program's version inside its file, so that the program linked whole can
// tell, before it executes valounari-dynamic, that it is its own twin and not one of another
// version left at the same path.
#pragma once

#include <cstdint>
#include <string>

namespace vl {

inline constexpr char VersionNoteOwner[] = "valounari";
inline constexpr std::uint32_t VersionNoteType = 1;

struct VersionNote {
  bool program = false;  // the file is a program of this machine's kind (its ELF class and order)
  bool found = false;    // it carries the note
  std::string version;   // the version the note names
};

// Reads the note from the program file open at `fd` (its program headers and note segments
// only, a few hundred bytes). A file that is cut short or whose headers point outside it is
// read as far as it holds together.
VersionNote read_version_note(int fd);

}  // namespace vl
