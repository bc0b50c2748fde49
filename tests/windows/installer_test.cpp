// The installer's folders on Windows: the profile, "~" and %USERPROFILE%,
// the medium beside the program.
#include <gtest/gtest.h>

#include <string>

#include "base/path_text.h"
#include "installer/installer.h"
#include "ui/kit.h"

namespace zeva {
namespace {

using installer::DefaultTargetDir;
using installer::TargetPath;

TEST(WindowsInstaller, TheDefaultFolderIsZevaprogInTheProfile) {
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\anna"), "C:\\Users\\anna\\zevaprog");
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\anna\\"), "C:\\Users\\anna\\zevaprog");
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\j\xC3\xB6rg"), "C:\\Users\\j\x94rg\\zevaprog");  // CP437
  EXPECT_EQ(DefaultTargetDir("C:\\Users\\\xE5\xA4\xAA"), "%USERPROFILE%\\zevaprog");
  EXPECT_EQ(DefaultTargetDir(""), "zevaprog");
  // The default, taken as typed, is the folder in the profile.
  EXPECT_EQ(Utf8OfPath(TargetPath(DefaultTargetDir("C:\\Users\\\xE5\xA4\xAA"), "C:\\Users\\\xE5\xA4\xAA")),
            "C:\\Users\\\xE5\xA4\xAA\\zevaprog");
}

TEST(WindowsInstaller, TildeAndUserprofileAtTheStartMeanTheProfile) {
  const std::string home = "C:\\Users\\anna";
  const struct {
    const char* typed;
    const char* want;
  } cases[] = {
      {"~", "C:\\Users\\anna"},
      {"~\\zeva", "C:\\Users\\anna\\zeva"},
      {"~/zeva", "C:\\Users\\anna/zeva"},
      {"%USERPROFILE%\\zeva", "C:\\Users\\anna\\zeva"},
      {"%userprofile%\\zeva", "C:\\Users\\anna\\zeva"},
      {"D:\\Schule\\%USERPROFILE%", "D:\\Schule\\%USERPROFILE%"},
      {"D:\\Schule", "D:\\Schule"},
  };
  for (const auto& c : cases) EXPECT_EQ(Utf8OfPath(TargetPath(c.typed, home)), c.want) << c.typed;
}

TEST(WindowsInstaller, TheMediumIsTheProgramsFolderAndTheHomeTheProfile) {
  const std::filesystem::path medium = installer::MediumFolder();
  EXPECT_TRUE(std::filesystem::exists(medium / "zeva_win_tests.exe")) << Utf8OfPath(medium);
  EXPECT_FALSE(installer::HomeFolder().empty());
}

}  // namespace
}  // namespace zeva
