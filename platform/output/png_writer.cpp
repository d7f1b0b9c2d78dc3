#include "platform/output/png_writer.h"

#include <png.h>

#include <vector>

#include "platform/output/output_file.h"

namespace vl {
namespace {

void on_png_error(png_structp png, png_const_charp message) {
  auto* file = static_cast<OutputFile*>(png_get_error_ptr(png));
  file->fail(message);
  png_longjmp(png, 1);
}

void on_png_warning(png_structp, png_const_charp) {}

void on_png_write(png_structp png, png_bytep data, png_size_t size) {
  auto* file = static_cast<OutputFile*>(png_get_io_ptr(png));
  if (!file->write(data, size)) png_error(png, "write failed");
}

void on_png_flush(png_structp) {}

}  // namespace

bool write_png(const std::string& path, const Frame& frame, std::string* error) {
  OutputFile file(path);
  if (!file.ok()) {
    if (error) *error = file.error();
    return false;
  }
  png_structp png =
      png_create_write_struct(PNG_LIBPNG_VER_STRING, &file, on_png_error, on_png_warning);
  png_infop info = png ? png_create_info_struct(png) : nullptr;
  if (png == nullptr || info == nullptr) {
    png_destroy_write_struct(&png, nullptr);
    file.fail("out of memory");
    if (error) *error = file.error();
    return false;
  }
  // Built before setjmp so that no object with a destructor is skipped by the jump.
  std::vector<png_byte> rgb(static_cast<std::size_t>(ScreenWidth) * ScreenHeight * 3);
  for (std::size_t i = 0; i < frame.pixels.size(); ++i) {
    const Rgb6& colour = frame.palette[frame.pixels[i] & 15];
    rgb[i * 3] = to_8bit(colour.r);
    rgb[i * 3 + 1] = to_8bit(colour.g);
    rgb[i * 3 + 2] = to_8bit(colour.b);
  }
  std::vector<png_bytep> rows(ScreenHeight);
  for (int y = 0; y < ScreenHeight; ++y) rows[y] = rgb.data() + y * ScreenWidth * 3;

  if (setjmp(png_jmpbuf(png))) {
    png_destroy_write_struct(&png, &info);
    if (error) *error = file.error();
    return false;  // the temporary file goes with `file`
  }
  png_set_write_fn(png, &file, on_png_write, on_png_flush);
  png_set_IHDR(png, info, ScreenWidth, ScreenHeight, 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_set_rows(png, info, rows.data());
  png_write_png(png, info, PNG_TRANSFORM_IDENTITY, nullptr);
  png_destroy_write_struct(&png, &info);
  if (!file.commit()) {
    if (error) *error = file.error();
    return false;
  }
  return true;
}

}  // namespace vl
