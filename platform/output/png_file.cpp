#include "platform/output/png_file.h"

#include "platform/output/output_file.h"

namespace vl {

bool write_png(const std::string& path, const Frame& frame, PngEncoder encode, std::string* error) {
  // Opened first, so that a path that cannot be written is told as such, not as the encoder's.
  OutputFile file(path);
  const unsigned char* png = nullptr;
  std::size_t size = 0;
  const char* reason = nullptr;
  if (file.ok() && encode == nullptr) file.fail("no PNG writer");
  if (file.ok() && !encode(frame, &png, &size, &reason))
    file.fail(reason != nullptr ? reason : "the PNG writer failed");
  if (file.ok()) file.write(png, size);
  if (file.commit()) return true;
  if (error != nullptr) *error = file.error();
  return false;
}

}  // namespace vl
