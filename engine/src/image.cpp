// Images of the stand-in: raw pixel data in the uncompressed formats.
#include <godot_cpp/classes/image.hpp>
#include <godot_cpp/core/error_macros.hpp>

#include <cstring>

namespace godot {

namespace {

// Bytes per pixel of the formats the stand-in makes; 0 for the others.
int64_t pixel_size(Image::Format p_format) {
	// A size of 0 doubles as the answer for unsupported formats; create_from_data refuses those,
	// so a filled image has at least 1 byte per pixel.
	switch (p_format) {
		case Image::FORMAT_L8:
		case Image::FORMAT_R8:
			return 1;
		case Image::FORMAT_LA8:
		case Image::FORMAT_RG8:
		case Image::FORMAT_RGBA4444:
		case Image::FORMAT_RGB565:
		case Image::FORMAT_RH:
			return 2;
		case Image::FORMAT_RGB8:
			return 3;
		case Image::FORMAT_RGBA8:
		case Image::FORMAT_RF:
		case Image::FORMAT_RGH:
			return 4;
		case Image::FORMAT_RGBH:
			return 6;
		case Image::FORMAT_RGF:
		case Image::FORMAT_RGBAH:
			return 8;
		case Image::FORMAT_RGBF:
			return 12;
		case Image::FORMAT_RGBAF:
			return 16;
		default:
			return 0;
	}
}

// Equal to 16384 by 16384 pixels, and applied on top of the separate limits on width and height.
constexpr int64_t kMaxPixels = 268435456;

// Copying the bytes avoids a misaligned read and a breach of the aliasing rules; they are taken in
// the machine's own byte order.
float read_float(const uint8_t *p_bytes) {
	float value;
	std::memcpy(&value, p_bytes, sizeof value);
	return value;
}

} // namespace

Ref<Image> Image::create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Image::Format p_format, const PackedByteArray &p_data) {
	// Data that does not fit gives an empty image with the error printed, not a null reference.
	Ref<Image> image(memnew(Image));
	// The product is formed in 64 bits, since two 32-bit sides could overflow before the
	// comparison.
	if (p_width <= 0 || p_height <= 0 || p_width > MAX_WIDTH || p_height > MAX_HEIGHT ||
			static_cast<int64_t>(p_width) * p_height > kMaxPixels) {
		_err_print_error("create_from_data", __FILE__, __LINE__, "Image size out of range.");
		return image;
	}
	const int64_t bytes_per_pixel = pixel_size(p_format);
	if (bytes_per_pixel == 0 || p_use_mipmaps) {
		_err_print_error("create_from_data", __FILE__, __LINE__, "Image format or mipmaps not supported.");
		return image;
	}
	// The data has to match exactly, without row padding: 4 by 2 pixels of FORMAT_RGB8 need 4 * 2
	// * 3 = 24 bytes.
	const int64_t expected = static_cast<int64_t>(p_width) * p_height * bytes_per_pixel;
	if (p_data.size() != expected) {
		_err_print_error("create_from_data", __FILE__, __LINE__,
				String("Expected Image data size of ") + String::num_int64(expected) + String(" bytes, got ") +
						String::num_int64(p_data.size()) + String(" bytes instead."));
		return image;
	}
	// The fields are set only after all checks have passed, so data_ agrees with the size and
	// format that get_pixel computes its offset from.
	image->width_ = p_width;
	image->height_ = p_height;
	image->format_ = p_format;
	image->data_ = p_data;
	return image;
}

Color Image::get_pixel(int32_t p_x, int32_t p_y) const {
	if (p_x < 0 || p_y < 0 || p_x >= width_ || p_y >= height_) {
		return Color();
	}
	const int64_t size = pixel_size(format_);
	// Pixels lie row by row: in a FORMAT_RGBA8 image 4 wide, (1, 2) starts at byte (2 * 4 + 1) * 4
	// = 36.
	const uint8_t *p = data_.ptr() + (static_cast<int64_t>(p_y) * width_ + p_x) * size;
	switch (format_) {
		case FORMAT_L8:
			return Color(p[0] / 255.0f, p[0] / 255.0f, p[0] / 255.0f, 1.0f);
		case FORMAT_R8:
			return Color(p[0] / 255.0f, 0.0f, 0.0f, 1.0f);
		case FORMAT_RGB8:
			return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, 1.0f);
		case FORMAT_RGBA8:
			return Color(p[0] / 255.0f, p[1] / 255.0f, p[2] / 255.0f, p[3] / 255.0f);
		// Float channels are passed on unscaled, so they may lie outside 0 to 1.
		case FORMAT_RF:
			return Color(read_float(p), 0.0f, 0.0f, 1.0f);
		case FORMAT_RGBAF:
			return Color(read_float(p), read_float(p + 4), read_float(p + 8), read_float(p + 12));
		// Formats that can be stored but are not decoded here, such as FORMAT_RGB565, read as the
		// default colour.
		default:
			return Color();
	}
}

} // namespace godot
