// The version note of this program (app/version_note.h): an allocated ELF note, so that it lies
// in a PT_NOTE segment near the start of the file and survives stripping.
#include <cstdint>

#include "app/version_note.h"

#ifndef VL_VERSION
#error "the build names the version"
#endif

namespace vl {
namespace {

constexpr std::uint32_t padded(std::uint32_t size) {
  return (size + 3) / 4 * 4;
}

struct VersionStamp {
  std::uint32_t owner_size = sizeof VersionNoteOwner;
  std::uint32_t version_size = sizeof VL_VERSION;
  std::uint32_t type = VersionNoteType;
  char owner[padded(sizeof VersionNoteOwner)]{};
  char version[padded(sizeof VL_VERSION)]{};

  constexpr VersionStamp() {
    for (std::uint32_t i = 0; i < sizeof VersionNoteOwner; ++i) owner[i] = VersionNoteOwner[i];
    for (std::uint32_t i = 0; i < sizeof VL_VERSION; ++i) version[i] = VL_VERSION[i];
  }
};

[[gnu::used, gnu::section(".note.valounari")]] alignas(4) constexpr VersionStamp stamp;

}  // namespace
}  // namespace vl
