// The version note read from a program's file: found among the other notes wherever the linker
// put it, and a file that is not a program, or whose headers lie, read without harm.
#include "app/version_note.h"

#include <elf.h>
#include <fcntl.h>
#include <gtest/gtest.h>
#include <link.h>
#include <sys/mman.h>
#include <unistd.h>

#include <cstring>
#include <functional>
#include <string>
#include <vector>

namespace {

using Bytes = std::string;

// Rounds the length up to the next multiple of `align` and fills with zero bytes: 10 bytes become
// 12 at an alignment of 4. A length that is already a multiple, zero included, stays as it is.
// `align` must not be 0, since it is a divisor.
Bytes padded(Bytes bytes, std::size_t align) {
  bytes.resize((bytes.size() + align - 1) / align * align, '\0');
  return bytes;
}

// One note as a linker lays it out: header, owner and description each padded to `align`.
Bytes note(const Bytes& owner, std::uint32_t type, const Bytes& description,
           std::size_t align = 4) {
  ElfW(Nhdr) header{};
  // The header carries the lengths before padding, so a reader has to do the rounding itself to
  // find the description and the next note.
  header.n_namesz = static_cast<std::uint32_t>(owner.size());
  header.n_descsz = static_cast<std::uint32_t>(description.size());
  header.n_type = type;
  return Bytes(reinterpret_cast<const char*>(&header), sizeof header) + padded(owner, align) +
         padded(description, align);
}

// The explicit length of 10 takes in the terminating zero after the nine letters, and that zero is
// part of the owner a reader must match. The case with an unterminated owner leaves it out and
// expects no match.
const Bytes Ours = Bytes("valounari", 10);
Bytes our_note(const Bytes& version, std::size_t align = 4) {
  // The terminator counts towards the description size, so "1.0.0" is stored as 6 bytes padded to
  // 8.
  return note(Ours, vl::VersionNoteType, version + '\0', align);
}
// With a description of 12 bytes, whose padding to 8 the next note's place depends on.
const Bytes GnuProperty = note(Bytes("GNU", 4), NT_GNU_PROPERTY_TYPE_0, Bytes(12, '\x01'), 8);

// `align` only ends up in the program header's p_align. It does not pad `bytes`, so notes put in a
// segment have to be built with the same alignment by the caller.
struct Segment {
  std::uint32_t type = PT_NOTE;
  std::size_t align = 4;
  Bytes bytes;
};

// A program's file: its header, then its program headers, then each segment's bytes. `edit`
// may change the headers before they are laid out.
Bytes program(const std::vector<Segment>& segments,
              const std::function<void(ElfW(Ehdr) &, std::vector<ElfW(Phdr)>&)>& edit = {}) {
  // Zero-initialised, so every header field not set below reads as 0.
  ElfW(Ehdr) file{};
  std::memcpy(file.e_ident, ELFMAG, SELFMAG);
  // The class follows the pointer size of the test build, as the ElfW types do, so the header's
  // layout and its class agree.
  file.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS64 : ELFCLASS32;
  file.e_ident[EI_DATA] = ELFDATA2LSB;
  file.e_ident[EI_VERSION] = EV_CURRENT;
  file.e_type = ET_DYN;
  file.e_phoff = sizeof file;
  file.e_phentsize = sizeof(ElfW(Phdr));
  file.e_phnum = static_cast<ElfW(Half)>(segments.size());
  std::vector<ElfW(Phdr)> headers;
  // Segment bytes start after the file header and all program headers. With 64-bit headers and one
  // segment that is 64 + 56 = 120.
  std::size_t offset = sizeof file + segments.size() * sizeof(ElfW(Phdr));
  for (const Segment& segment : segments) {
    ElfW(Phdr) header{};
    header.p_type = segment.type;
    header.p_offset = offset;
    header.p_filesz = header.p_memsz = segment.bytes.size();
    header.p_align = segment.align;
    headers.push_back(header);
    // Segments follow each other without a gap, whatever their alignment says, which matches the
    // plain appending below.
    offset += segment.bytes.size();
  }
  // Runs once all offsets are computed and before anything is copied, so an edit changes only what
  // the headers claim; the segment bytes stay where they were.
  if (edit) edit(file, headers);
  Bytes image(reinterpret_cast<const char*>(&file), sizeof file);
  image.append(reinterpret_cast<const char*>(headers.data()), headers.size() * sizeof headers[0]);
  for (const Segment& segment : segments) image += segment.bytes;
  return image;
}

// Puts the bytes in an anonymous memory file, so no case touches the disk. The descriptor is not
// rewound after the write, so the reader cannot count on the file offset being at the start. The
// checks are EXPECT because GoogleTest's ASSERT macros need a function returning void.
vl::VersionNote read(const Bytes& bytes) {
  const int fd = memfd_create("program", MFD_CLOEXEC);
  EXPECT_GE(fd, 0);
  EXPECT_EQ(write(fd, bytes.data(), bytes.size()), static_cast<ssize_t>(bytes.size()));
  const vl::VersionNote found = vl::read_version_note(fd);
  close(fd);
  return found;
}

struct Case {
  const char* what;
  Bytes file;
  // Whether the file counts as a program at all. This hangs on the file header alone: bad program
  // headers or notes still leave it true, while a short header, another class or another byte
  // order make it false.
  bool program;
  bool found;
  // Expected text without its terminator, and empty when no note is found.
  const char* version;
};

TEST(VersionNote, ReadFromEveryLayout) {
  // The first note takes 12 + 8 + 16 = 36 bytes. A reader that padded to 4 would look for ours at
  // byte 28, inside the first note's description.
  const Bytes gnu_then_ours = GnuProperty + our_note("1.0.0", 8);
  // Turns a change to one program header into the `edit` that program() takes. It uses headers[0],
  // so the program needs at least one segment.
  const auto set_first = [](auto change) {
    return [change](ElfW(Ehdr)&, std::vector<ElfW(Phdr)>& headers) { change(headers[0]); };
  };
  const Case cases[] = {
      {"alone", program({{PT_NOTE, 4, our_note("1.0.0")}}), true, true, "1.0.0"},
      {"another version", program({{PT_NOTE, 4, our_note("0.9.12")}}), true, true, "0.9.12"},
      {"after a GNU note, padded to 8", program({{PT_NOTE, 8, gnu_then_ours}}), true, true,
       "1.0.0"},
      {"in the second note segment, after a load segment",
       program({{PT_LOAD, 4096, our_note("2.0")},
                 {PT_NOTE, 8, GnuProperty},
                 {PT_NOTE, 4, note(Bytes("GNU", 4), NT_GNU_BUILD_ID, Bytes(20, 'b')) +
                                  our_note("2.0")}}),
       true, true, "2.0"},
      {"only in a load segment", program({{PT_LOAD, 4, our_note("1.0.0")}}), true, false, ""},
      {"another owner's", program({{PT_NOTE, 4, note(Bytes("valounarj", 10), 1, "1.0.0")}}), true,
       false, ""},
      {"our owner unterminated", program({{PT_NOTE, 4, note(Bytes("valounari"), 1, "1.0.0")}}),
       true, false, ""},
      {"another type", program({{PT_NOTE, 4, note(Ours, 2, Bytes("1.0.0", 6))}}), true, false, ""},
      {"the version unterminated", program({{PT_NOTE, 4, note(Ours, 1, "1.0.0")}}), true, true,
       "1.0.0"},
      {"no notes at all", program({}), true, false, ""},
      {"empty", "", false, false, ""},
      {"a script", "#!/bin/sh\nexec valounari \"$@\"\n", false, false, ""},
      {"the header cut short", program({{PT_NOTE, 4, our_note("1.0.0")}}).substr(0, 40), false,
       false, ""},
      {"the program headers cut short",
       program({{PT_NOTE, 4, our_note("1.0.0")}}).substr(0, sizeof(ElfW(Ehdr)) + 8), true, false,
       ""},
      {"the note cut short", [] {
         Bytes file = program({{PT_NOTE, 4, our_note("1.0.0")}});
         // The note is 12 + 12 + 8 = 32 bytes. Dropping 4 takes the two padding bytes and the last
         // two of the description, so the version itself is incomplete.
         return file.substr(0, file.size() - 4);
       }(),
       true, false, ""},
      {"another class",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) {
                 file.e_ident[EI_CLASS] = sizeof(void*) == 8 ? ELFCLASS32 : ELFCLASS64;
               }),
       false, false, ""},
      {"another byte order",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) { file.e_ident[EI_DATA] = ELFDATA2MSB; }),
       false, false, ""},
      {"program headers of another size",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) { file.e_phentsize = 40; }),
       true, false, ""},
      {"program headers past the end",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) { file.e_phoff = 1 << 20; }),
       true, false, ""},
      {"program headers at an offset no file has",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) { file.e_phoff = ~ElfW(Off){0}; }),
       true, false, ""},
      {"65535 program headers",
       program({{PT_NOTE, 4, our_note("1.0.0")}},
               [](ElfW(Ehdr)& file, auto&) { file.e_phnum = 0xffff; }),
       true, false, ""},
      {"a note segment past the end",
       program({{PT_NOTE, 4, our_note("1.0.0")}}, set_first([](ElfW(Phdr)& h) {
                 // 1 MiB, while the whole file has 152 bytes with 64-bit headers.
                 h.p_offset = 1 << 20;
               })),
       true, false, ""},
      {"a note segment of 4 GiB",
       program({{PT_NOTE, 4, our_note("1.0.0")}}, set_first([](ElfW(Phdr)& h) {
                 // The offset still points at a whole, valid note. Only the size is false, and the
                 // expected result is that nothing is taken from such a segment.
                 h.p_filesz = ElfW(Xword){1} << 32;
               })),
       true, false, ""},
      {"a note longer than its segment", program({{PT_NOTE, 4, [] {
                                                      Bytes bytes = our_note("1.0.0");
                                                      // Byte 4 is the low byte of the description size,
                                                      // raised here from 6 to 64 when only 8 bytes follow
                                                      // the owner.
                                                      bytes[4] = 64;
                                                      return bytes;
                                                    }()}}),
       true, false, ""},
      {"an owner size of 4 GiB less one",
       program({{PT_NOTE, 4, [] {
                   Bytes bytes = our_note("1.0.0");
                   // Sets the owner size to 0xffffffff. Rounding that up to a multiple of 4 in
                   // 32-bit arithmetic wraps round to 0, so a bounds check made after such
                   // rounding would pass.
                   std::memset(bytes.data(), 0xff, 4);
                   return bytes;
                 }()}}),
       true, false, ""},
      {"a description size of 4 GiB less one",
       program({{PT_NOTE, 4, [] {
                   Bytes bytes = our_note("1.0.0");
                   // The same value in the description size. The owner and type still match here,
                   // so the reader gets as far as the description before the size must stop it.
                   std::memset(bytes.data() + 4, 0xff, 4);
                   return bytes;
                 }()}}),
       true, false, ""},
  };
  for (const Case& c : cases) {
    const vl::VersionNote found = read(c.file);
    EXPECT_EQ(found.program, c.program) << c.what;
    EXPECT_EQ(found.found, c.found) << c.what;
    EXPECT_EQ(found.version, c.version) << c.what;
  }
}

// The program that opens the window carries its version: valounari-dynamic beside a program
// linked whole, else the program itself.
TEST(VersionNote, TheBuiltProgramCarriesItsVersion) {
  std::string path = VL_BINARY;
  // Without a slash in the path, rfind gives npos and adding 1 wraps to 0, so the prefix is empty
  // and the twin is looked for in the current directory.
  if (const std::string twin = path.substr(0, path.rfind('/') + 1) + "valounari-dynamic";
      access(twin.c_str(), F_OK) == 0)
    path = twin;
  const int fd = open(path.c_str(), O_RDONLY | O_CLOEXEC);
  // Stops the test here, as nothing below means anything without an open file.
  ASSERT_GE(fd, 0) << path;
  const vl::VersionNote found = vl::read_version_note(fd);
  close(fd);
  EXPECT_TRUE(found.found) << path;
  EXPECT_EQ(found.version, VL_VERSION) << path;
}

}  // namespace
