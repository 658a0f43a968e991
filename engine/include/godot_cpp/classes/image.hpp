#pragma once
// The engine's image: width × height pixels of one format, made from raw bytes.
#include <godot_cpp/classes/ref.hpp>
#include <godot_cpp/classes/resource.hpp>
#include <godot_cpp/variant/color.hpp>
#include <godot_cpp/variant/packed_byte_array.hpp>
#include <godot_cpp/variant/vector2i.hpp>

namespace godot {

class Image : public Resource {
	GDEXTENSION_CLASS(Image, Resource)

public:
	enum Format {
		FORMAT_L8 = 0,
		FORMAT_LA8 = 1,
		FORMAT_R8 = 2,
		FORMAT_RG8 = 3,
		FORMAT_RGB8 = 4,
		FORMAT_RGBA8 = 5,
		FORMAT_RGBA4444 = 6,
		FORMAT_RGB565 = 7,
		FORMAT_RF = 8,
		FORMAT_RGF = 9,
		FORMAT_RGBF = 10,
		FORMAT_RGBAF = 11,
		FORMAT_RH = 12,
		FORMAT_RGH = 13,
		FORMAT_RGBH = 14,
		FORMAT_RGBAH = 15,
		FORMAT_RGBE9995 = 16,
		FORMAT_DXT1 = 17,
		FORMAT_DXT3 = 18,
		FORMAT_DXT5 = 19,
		FORMAT_RGTC_R = 20,
		FORMAT_RGTC_RG = 21,
		FORMAT_BPTC_RGBA = 22,
		FORMAT_BPTC_RGBF = 23,
		FORMAT_BPTC_RGBFU = 24,
		FORMAT_ETC = 25,
		FORMAT_ETC2_R11 = 26,
		FORMAT_ETC2_R11S = 27,
		FORMAT_ETC2_RG11 = 28,
		FORMAT_ETC2_RG11S = 29,
		FORMAT_ETC2_RGB8 = 30,
		FORMAT_ETC2_RGBA8 = 31,
		FORMAT_ETC2_RGB8A1 = 32,
		FORMAT_ETC2_RA_AS_RG = 33,
		FORMAT_DXT5_RA_AS_RG = 34,
		FORMAT_ASTC_4x4 = 35,
		FORMAT_ASTC_4x4_HDR = 36,
		FORMAT_ASTC_8x8 = 37,
		FORMAT_ASTC_8x8_HDR = 38,
		FORMAT_MAX = 39,
	};

	static const int MAX_WIDTH = 16777216;
	static const int MAX_HEIGHT = 16777216;

	// A new image holding a copy of the bytes, or a null reference (with an error printed)
	// when the size, the format or the byte count do not fit. The stand-in makes images of
	// the uncompressed formats up to FORMAT_RGBAH, without mipmaps.
	static Ref<Image> create_from_data(int32_t p_width, int32_t p_height, bool p_use_mipmaps, Image::Format p_format, const PackedByteArray &p_data);

	int32_t get_width() const { return width_; }
	int32_t get_height() const { return height_; }
	Vector2i get_size() const { return Vector2i(width_, height_); }
	Image::Format get_format() const { return format_; }
	bool has_mipmaps() const { return false; }
	bool is_empty() const { return data_.is_empty(); }
	PackedByteArray get_data() const { return data_; }
	// The pixel as a colour, for the formats L8, R8, RGB8, RGBA8, RF and RGBAF; other formats
	// and pixels outside the image give Color().
	Color get_pixel(int32_t p_x, int32_t p_y) const;

protected:
	static void _bind_methods() {}

private:
	int32_t width_ = 0;
	int32_t height_ = 0;
	Format format_ = FORMAT_L8;
	PackedByteArray data_;
};

} // namespace godot
