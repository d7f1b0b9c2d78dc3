/*
 * Turns a frame of palette indexes into PNG bytes in memory, using libpng. encode_png lends out
 * per-thread buffers and turns exceptions into a false return, while encode_into expands the
 * pixels to RGB rows and runs libpng, whose callbacks append output or record an error through one
 * shared Encoding.
 */
#include "platform/output/png_writer.h"

#include <png.h>

#include <exception>
#include <string>
#include <vector>

namespace vl {
namespace {

struct Encoding {
  std::string* png;
  std::string* error;
};

// libpng requires that an error handler never return, so this jumps back to the setjmp in
// encode_into.
void on_png_error(png_structp png, png_const_charp message) {
  auto* encoding = static_cast<Encoding*>(png_get_error_ptr(png));
  if (encoding->error->empty()) *encoding->error = message;
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* encoding = static_cast<Encoding*>(png_get_io_ptr(png));
  encoding->png->append(reinterpret_cast<const char*>(data), size);
}

// Nothing to flush in memory, but a null callback would make libpng flush the io pointer as a
// FILE.
void on_png_flush(png_structp) {}

bool encode_into(const Frame& frame, std::string* png_bytes, std::string* error);

}  // namespace

bool encode_png(const Frame& frame, const unsigned char** png, std::size_t* size,
                const char** error) noexcept {
  // Thread storage keeps the returned pointers valid after the return.
  thread_local std::string bytes, message;
  try {
    if (encode_into(frame, &bytes, &message)) {
      *png = reinterpret_cast<const unsigned char*>(bytes.data());
      *size = bytes.size();
      return true;
    }
  } catch (const std::exception& e) {
    message = e.what();
  }
  *error = message.empty() ? "the PNG writer failed" : message.c_str();
  return false;
}

namespace {

bool encode_into(const Frame& frame, std::string* png_bytes, std::string* error) {
  png_bytes->clear();
  error->clear();
  Encoding encoding{png_bytes, error};
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &encoding, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    *error = "out of memory";
    return false;
  }
  // Built before setjmp so that no object with a destructor is skipped by the jump.
  std::vector<png_byte> rgb(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3);
  // Pixel i fills bytes i*3 to i*3+2: pixel 641 starts at 1923, one pixel into row 1, which starts
  // at 1920. The mask keeps the index within 0 to 15.
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const Rgb6& colour = frame.palette[frame.pixels[i] & 15];
    rgb[i * 3] = to_8bit(colour.r);
    rgb[i * 3 + 1] = to_8bit(colour.g);
    rgb[i * 3 + 2] = to_8bit(colour.b);
  }
  std::vector<png_bytep> rows(ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) rows[y] = rgb.data() + y * ScreenWidth * 3;

  // Reached again with a nonzero value after a libpng error: partial output is dropped, the
  // message stays.
  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    png_bytes->clear();
    return false;
  }
  png_set_write_fn(png, &encoding, on_png_write, on_png_flush);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  return true;
}

}  // namespace
}  // namespace vl
