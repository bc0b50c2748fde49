// SPDX-License-Identifier: GPL-3.0-or-later
// The README's pictures show the program as it is: each one it names is made
// anew by tools/make_shots.sh and compared pixel for pixel with docs/.
#include <gtest/gtest.h>
#include <png.h>

#include <cstdlib>
#include <filesystem>
#include <regex>
#include <set>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "harness.h"
#include "run_program.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

// A PNG file's size and RGB pixels; empty when it is not one.
struct Pixels {
  unsigned width = 0, height = 0;
  std::vector<uint8_t> rgb;
  bool operator==(const Pixels&) const = default;
};

Pixels Read(const fs::path& file) {
  std::string bytes;
  Pixels p;
  if (ReadWholeFile(file, bytes) != 0) return p;
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_memory(&image, bytes.data(), bytes.size())) return p;
  image.format = PNG_FORMAT_RGB;
  p.rgb.resize(PNG_IMAGE_SIZE(image));
  if (!png_image_finish_read(&image, nullptr, p.rgb.data(), 0, nullptr)) return {};
  p.width = image.width;
  p.height = image.height;
  return p;
}

TEST(ReadmePictures, ShowTheProgramAsItIs) {
  const fs::path source = ZEVA_SOURCE_DIR;
  std::string readme;
  ASSERT_EQ(ReadWholeFile(source / "README.md", readme), 0);
  std::set<std::string> named;
  const std::regex picture(R"(\]\((docs/[^)\s]+\.png)\))");
  for (auto it = std::sregex_iterator(readme.begin(), readme.end(), picture); it != std::sregex_iterator(); ++it) {
    named.insert((*it)[1].str());
  }
  ASSERT_FALSE(named.empty()) << "the README names no picture";

  testing::TempDir made;
  const std::string command = "ZEVA_SHOT='" ZEVA_SHOT_BINARY "' '" + (source / "tools/make_shots.sh").string() +
                              "' '" + made.path().string() + "' >/dev/null";
  ASSERT_EQ(testing::System(command), 0) << command;
  for (const std::string& name : named) {
    SCOPED_TRACE(name);
    const Pixels now = Read(made.path() / fs::path(name).filename());
    ASSERT_FALSE(now.rgb.empty()) << "tools/make_shots.sh does not make it";
    const Pixels shown = Read(source / name);
    ASSERT_FALSE(shown.rgb.empty()) << "not a PNG picture";
    EXPECT_TRUE(now == shown) << "the picture shows another program than this one: make it anew with `make shots`";
  }
}

}  // namespace
}  // namespace zeva
