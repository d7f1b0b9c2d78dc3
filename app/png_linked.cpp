/*
 * Passes the call straight to encode_png, which is linked in, so there is no loading to fail.
 */
#include "app/png_loader.h"
#include "platform/output/png_writer.h"

namespace vl {

bool program_png_encoder(const Frame& frame, const unsigned char** png, std::size_t* size,
                         const char** error) noexcept {
  return encode_png(frame, png, size, error);
}

}  // namespace vl
