/*
 * Turns raw 8-bit pixels into a PNG held in memory and, on request, puts it on disk. encode()
 * checks the format and buffer size, then drives libpng, whose callbacks append output or record
 * an error in one EncodeState on its stack. write() calls encode() first and hands the finished
 * bytes to the save code's file replacement.
 */
#include "png_writer.hpp"

#include <csetjmp>
#include <vector>

#include <png.h>

#include "sim/save/file.hpp"

namespace vardeck::png {

namespace {

struct EncodeState {
  std::string bytes;
  std::string error;
};

// libpng reports a failure through this callback and must not return to it: the jump goes
// back to encode(). Nothing with a destructor lives between the setjmp and the jump.
void on_error(png_structp png, png_const_charp message) {
  auto* state = static_cast<EncodeState*>(png_get_error_ptr(png));
  if (state) state->error = message ? message : "libpng error";
  png_longjmp(png, 1);
}

// Warnings are dropped; without a handler libpng would print them to stderr.
void on_warning(png_structp, png_const_charp) {}

void on_write(png_structp png, png_bytep data, png_size_t length) {
  auto* state = static_cast<EncodeState*>(png_get_io_ptr(png));
  state->bytes.append(reinterpret_cast<const char*>(data), length);
}

// Memory needs no flushing, but a null callback would make libpng use its default, which treats
// the io pointer as a FILE*.
void on_flush(png_structp) {}

struct Png {
  png_structp png = nullptr;
  png_infop info = nullptr;
  ~Png() { png_destroy_write_struct(&png, info ? &info : nullptr); }
};

}  // namespace

Result<std::string, std::string> encode(const map_images::Pixels& pixels) {
  int color_type = 0;
  switch (pixels.format) {
    case map_images::Format::L8: color_type = PNG_COLOR_TYPE_GRAY; break;
    case map_images::Format::RGB8: color_type = PNG_COLOR_TYPE_RGB; break;
    case map_images::Format::RGBA8: color_type = PNG_COLOR_TYPE_RGBA; break;
    default: return err(std::string("only 8-bit images are written as PNG"));
  }
  const std::size_t stride = std::size_t{pixels.width} * map_images::bytes_per_pixel(pixels.format);
  // Rows must be packed without padding: at 3 bytes per pixel, a 3x2 image has a stride of 9 and
  // needs exactly 18 bytes.
  if (pixels.width == 0 || pixels.height == 0 || pixels.bytes.size() != stride * pixels.height) {
    return err(std::string("the pixel buffer does not match the image size"));
  }
  std::vector<png_const_bytep> rows(pixels.height);
  for (std::size_t y = 0; y < rows.size(); ++y) rows[y] = pixels.bytes.data() + y * stride;

  EncodeState state;
  // Declared after state, so it is destroyed first, while the pointer libpng holds to state is
  // still valid.
  Png png;
  png.png = png_create_write_struct(PNG_LIBPNG_VER_STRING, &state, on_error, on_warning);
  if (!png.png) return err(std::string("cannot start the PNG encoder"));
  png.info = png_create_info_struct(png.png);
  if (!png.info) return err(std::string("cannot start the PNG encoder"));
  // Returns 0 when set and nonzero after on_error() jumps, so it must precede the calls below that
  // can fail.
  if (setjmp(png_jmpbuf(png.png))) return err(std::string(state.error));
  png_set_write_fn(png.png, &state, on_write, on_flush);
  png_set_IHDR(png.png, png.info, pixels.width, pixels.height, 8, color_type, PNG_INTERLACE_NONE,
               PNG_COMPRESSION_TYPE_DEFAULT, PNG_FILTER_TYPE_DEFAULT);
  png_write_info(png.png, png.info);
  png_write_image(png.png, const_cast<png_bytepp>(rows.data()));
  png_write_end(png.png, nullptr);
  return std::move(state.bytes);
}

std::optional<std::string> write(const std::string& path, const map_images::Pixels& pixels) {
  // Encoding finishes before the path is touched, so refused pixels leave an existing file alone.
  auto bytes = encode(pixels);
  if (!bytes) return "cannot write '" + path + "': " + bytes.error();
  if (auto failed = save::replace_file(path, bytes.value())) return "cannot write '" + path + "': " + *failed;
  return std::nullopt;
}

}  // namespace vardeck::png
