// SPDX-License-Identifier: GPL-3.0-or-later
#include "ui/png.h"

#include <png.h>

#include <algorithm>
#include <stdexcept>
#include <vector>

namespace zeva::ui {

namespace {

// The distinct colours of the picture in order of appearance, and the
// picture as indices into them; false when there are more than 256.
bool Palettize(const uint32_t* rgb, size_t n, std::vector<uint32_t>& colours, std::vector<uint8_t>& index) {
  index.resize(n);
  uint32_t last = 0;
  uint8_t lastIndex = 0;
  bool haveLast = false;
  for (size_t i = 0; i < n; ++i) {
    const uint32_t c = rgb[i] & 0xFFFFFF;
    if (!haveLast || c != last) {
      auto it = std::find(colours.begin(), colours.end(), c);
      if (it == colours.end()) {
        if (colours.size() == 256) return false;
        colours.push_back(c);
        it = colours.end() - 1;
      }
      last = c;
      lastIndex = static_cast<uint8_t>(it - colours.begin());
      haveLast = true;
    }
    index[i] = lastIndex;
  }
  return true;
}

// Compresses once, into a buffer as large as the worst case can need.
std::string Write(png_image& image, const void* pixels, int stride, const void* colormap) {
  png_alloc_size_t size = PNG_IMAGE_PNG_SIZE_MAX(image);
  std::string out(size, '\0');
  if (!png_image_write_to_memory(&image, out.data(), &size, 0, pixels, stride, colormap))
    throw std::runtime_error(std::string("PNG: ") + image.message);
  out.resize(size);
  return out;
}

}  // namespace

std::string EncodePng(const uint32_t* rgb, int w, int h) {
  if (w <= 0 || h <= 0) throw std::runtime_error("PNG: empty picture");
  const size_t n = static_cast<size_t>(w) * static_cast<size_t>(h);

  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  image.width = static_cast<png_uint_32>(w);
  image.height = static_cast<png_uint_32>(h);

  std::vector<uint32_t> colours;
  std::vector<uint8_t> index;
  if (Palettize(rgb, n, colours, index)) {
    std::vector<uint8_t> colormap;
    colormap.reserve(colours.size() * 3);
    for (uint32_t c : colours) {
      colormap.push_back(static_cast<uint8_t>(c >> 16));
      colormap.push_back(static_cast<uint8_t>(c >> 8));
      colormap.push_back(static_cast<uint8_t>(c));
    }
    image.format = PNG_FORMAT_RGB_COLORMAP;
    image.colormap_entries = static_cast<png_uint_32>(colours.size());
    return Write(image, index.data(), w, colormap.data());
  }

  std::vector<uint8_t> bytes;
  bytes.reserve(n * 3);
  for (size_t i = 0; i < n; ++i) {
    bytes.push_back(static_cast<uint8_t>(rgb[i] >> 16));
    bytes.push_back(static_cast<uint8_t>(rgb[i] >> 8));
    bytes.push_back(static_cast<uint8_t>(rgb[i]));
  }
  image.format = PNG_FORMAT_RGB;
  return Write(image, bytes.data(), w * 3, nullptr);
}

}  // namespace zeva::ui
