// Map geometry and images: map_size, province_at, province_center and the map images. The
// pixels come from the library's map_images module, which the headless program's PNG files
// use too.
#include "ext/vardeck_game.hpp"

#include <cstdint>
#include <cstring>
#include <utility>

#include <godot_cpp/variant/packed_byte_array.hpp>

#include "ext/ids.hpp"
#include "sim/map_images.hpp"

namespace vardeck {

namespace {

godot::Image::Format engine_format(map_images::Format format) {
  switch (format) {
    case map_images::Format::L8: return godot::Image::FORMAT_L8;
    case map_images::Format::RGB8: return godot::Image::FORMAT_RGB8;
    case map_images::Format::RGBA8: return godot::Image::FORMAT_RGBA8;
    case map_images::Format::RF: return godot::Image::FORMAT_RF;
    case map_images::Format::RGBAF: return godot::Image::FORMAT_RGBAF;
  }
  return godot::Image::FORMAT_L8;
}

// The engine image of the pixels, without mipmaps. A size past the bound never reaches the
// engine, and an image the engine refuses fails the call the same way.
godot::Ref<godot::Image> image(const map_images::Pixels& pixels) {
  godot::PackedByteArray bytes;
  if (bytes.resize(static_cast<std::int64_t>(pixels.bytes.size())) != 0) ext::fail("valid image data");
  std::memcpy(bytes.ptrw(), pixels.bytes.data(), pixels.bytes.size());
  godot::Ref<godot::Image> made =
      godot::Image::create_from_data(static_cast<std::int32_t>(pixels.width), static_cast<std::int32_t>(pixels.height),
                                     false, engine_format(pixels.format), bytes);
  if (made.is_null() || made->is_empty()) ext::fail("valid image data");
  return made;
}

// The value of an image builder, or the failure of the call.
template <class T>
T built(map_images::ImageResult<T> result) {
  if (!result) {
    const map_images::ImageError& e = result.error();
    ext::fail(e.kind == map_images::ImageError::Kind::bad_size ? std::string("valid image data") : e.what);
  }
  return std::move(result).value();
}

}  // namespace

godot::Vector2i VardeckGame::map_size() const {
  return reading(__func__, [&] {
    return godot::Vector2i(static_cast<std::int32_t>(sim_.geo.width), static_cast<std::int32_t>(sim_.geo.height));
  });
}

godot::Ref<godot::Image> VardeckGame::province_map_image() const {
  return reading(__func__, [&] { return image(built(map_images::province_ids(sim_.geo))); });
}

godot::Ref<godot::Image> VardeckGame::elevation_image() const {
  return reading(__func__, [&] { return image(built(map_images::elevation(sim_.geo))); });
}

godot::Array VardeckGame::info_images(std::int64_t mode, std::int64_t selected, std::int64_t player) const {
  return reading(__func__, [&] {
    const map_images::InfoImages images = built(
        map_images::info_images(sim_.geo, sim_.world, map_images::mode_of(mode), selected, ext::player_arg(player)));
    godot::Array result;
    result.push_back(image(images.colors));
    result.push_back(image(images.data));
    return result;
  });
}

std::int64_t VardeckGame::province_at(std::int64_t x, std::int64_t y) const {
  return reading(__func__, [&]() -> std::int64_t {
    const Geography& geo = sim_.geo;
    if (x < 0 || y < 0 || x >= geo.width || y >= geo.height) return -1;
    const std::uint64_t index = static_cast<std::uint64_t>(y) * geo.width + static_cast<std::uint64_t>(x);
    if (index >= geo.pixels.size()) ext::fail("the map's raster is smaller than the map");
    return geo.pixels[index].value;
  });
}

godot::Ref<godot::Image> VardeckGame::news_map_image(std::int64_t province, std::int64_t width,
                                                     std::int64_t height) const {
  return reading(__func__, [&] {
    const ProvinceId id = ext::province_arg(province);
    ext::province_geo(sim_, id);  // an unknown province fails the call with the usual message
    return image(built(map_images::news_map(sim_.geo, sim_.world, id, width, height)));
  });
}

godot::Vector2 VardeckGame::province_center(std::int64_t id) const {
  return reading(__func__, [&] {
    const PointF c = ext::province_geo(sim_, ext::province_arg(id)).center;
    return godot::Vector2(c.x, c.y);
  });
}

}  // namespace vardeck
