// SPDX-License-Identifier: GPL-3.0-or-later
// The Windows programs as Explorer shows them, read back under Wine: the
// version resource (Properties > Details), the manifest, the icon, the
// subsystem (a window program opens no console) and the symbols stripped.
#include <gtest/gtest.h>

#include <windows.h>

#include <cstring>
#include <filesystem>
#include <iostream>
#include <string>
#include <vector>

#include "every_folder.h"
#include "base/fileio.h"
#include "base/win32.h"

namespace zeva {
namespace {

namespace fs = std::filesystem;

// A text of the version resource's German block, or "(none)".
std::string VersionString(const std::vector<char>& info, const char* name) {
  // 0407 is German and 04b0 is 1200, the code page number of UTF-16; a block under another
  // language or code page is not found.
  const std::wstring key = L"\\StringFileInfo\\040704b0\\" + base::win32::Wide(name);
  wchar_t* value = nullptr;
  UINT size = 0;
  // The value points into info, so it is copied out as UTF-8 before returning. A missing entry
  // gives a text that matches no expected field, and the failure then prints it.
  if (!VerQueryValueW(info.data(), key.c_str(), reinterpret_cast<void**>(&value), &size) || !value) return "(none)";
  return base::win32::Utf8(value);
}

TEST(WindowsPrograms, DetailsManifestIconSubsystemAndNoSymbols) {
  // zeva.com is a PE program like the others in spite of its extension, and the only one here for
  // the console.
  const struct {
    const char* file;
    const char* description;
    WORD subsystem;
  } kPrograms[] = {
      {"zeva.exe", "ZEVA - Auswertung von Klassenarbeiten und Klausuren", IMAGE_SUBSYSTEM_WINDOWS_GUI},
      {"zeva.com", "ZEVA - Auswertung von Klassenarbeiten (Konsole)", IMAGE_SUBSYSTEM_WINDOWS_CUI},
      {"zeva-install.exe", "ZEVA - Installation in einen Ordner", IMAGE_SUBSYSTEM_WINDOWS_GUI},
  };
  unsigned major = 0, minor = 0, patch = 0;
  // All three numbers are needed, since the binary version fields below are compared with them.
  ASSERT_EQ(std::sscanf(ZEVA_VERSION, "%u.%u.%u", &major, &minor, &patch), 3);
  for (const auto& p : kPrograms) {
    SCOPED_TRACE(p.file);
    const fs::path path = fs::path(ZEVA_BUILD_DIR) / p.file;
    // Properties > Details.
    const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
    // An ASSERT ends the whole test, so the programs after a failing one are not looked at.
    ASSERT_GT(size, 0u) << "no version resource";
    std::vector<char> info(size);
    ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
    const struct {
      const char* name;
      std::string expected;
    } kFields[] = {
        {"FileDescription", p.description},     {"FileVersion", ZEVA_VERSION},
        {"ProductName", "ZEVA"},                {"ProductVersion", ZEVA_VERSION},
        {"CompanyName", "ZEVA-Projekt"},        {"LegalCopyright", "GNU GPL Version 3 oder neuer"},
        {"OriginalFilename", p.file},
    };
    for (const auto& f : kFields) {
      const std::string value = VersionString(info, f.name);
      EXPECT_EQ(value, f.expected) << f.name;
      std::cout << p.file << " " << f.name << ": " << value << "\n";
    }
    VS_FIXEDFILEINFO* fixed = nullptr;
    UINT fixedSize = 0;
    // The root block holds the version as numbers, kept apart from the strings above, so the two
    // could differ. The pointer leads into info.
    ASSERT_TRUE(VerQueryValueW(info.data(), L"\\", reinterpret_cast<void**>(&fixed), &fixedSize));
    // MAKELONG takes the low word first: 1.2.3 gives 0x00010002 here and 0x00030000 in the next
    // line.
    EXPECT_EQ(fixed->dwFileVersionMS, MAKELONG(minor, major));
    EXPECT_EQ(fixed->dwFileVersionLS, MAKELONG(0, patch));
    EXPECT_EQ(fixed->dwFileType, static_cast<DWORD>(VFT_APP));

    // The manifest and the icon.
    HMODULE module = LoadLibraryExW(path.c_str(), nullptr, LOAD_LIBRARY_AS_DATAFILE | LOAD_LIBRARY_AS_IMAGE_RESOURCE);
    // Mapped as data, so none of the program's code runs. The resource pointers below lead into
    // this mapping and are used only before FreeLibrary.
    ASSERT_NE(module, nullptr);
    // Type 24 is RT_MANIFEST, and 1 is the ID under which Windows looks for a program's own
    // manifest.
    HRSRC manifest = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(24));
    ASSERT_NE(manifest, nullptr) << "no manifest";
    // A resource need not end in a zero byte, so its length comes from SizeofResource.
    const std::string text(static_cast<const char*>(LockResource(LoadResource(module, manifest))),
                           SizeofResource(module, manifest));
    // The first three pieces run up to the "<" of the closing tag, so the value has to match to
    // its end. The match is literal: other spacing or another order of attributes would fail.
    for (const char* want : {"<dpiAwareness xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">PerMonitorV2<",
                             "<activeCodePage xmlns=\"http://schemas.microsoft.com/SMI/2019/WindowsSettings\">UTF-8<",
                             "<longPathAware xmlns=\"http://schemas.microsoft.com/SMI/2016/WindowsSettings\">true<",
                             "<requestedExecutionLevel level=\"asInvoker\""})
      EXPECT_NE(text.find(want), std::string::npos) << want;
    HRSRC group = FindResourceW(module, MAKEINTRESOURCEW(1), MAKEINTRESOURCEW(14));  // RT_GROUP_ICON
    ASSERT_NE(group, nullptr) << "no icon";
    const auto* dir = static_cast<const unsigned char*>(LockResource(LoadResource(module, group)));
    // The icon directory starts with three 16-bit numbers, low byte first; the third, at byte 4,
    // is the count of images.
    const int count = dir[4] | dir[5] << 8;
    std::vector<int> widths;
    // Entries of 14 bytes follow the 6 bytes of header, each beginning with its width: bytes 6,
    // 20, 34 and so on. A width of 256 does not fit into a byte and is stored as 0.
    for (int i = 0; i < count; ++i) widths.push_back(dir[6 + 14 * i] == 0 ? 256 : dir[6 + 14 * i]);
    // The order counts as well: the images have to be stored from small to large.
    EXPECT_EQ(widths, (std::vector<int>{16, 24, 32, 48, 64, 256}));
    FreeLibrary(module);

    // The PE header: the subsystem, and no symbol table left.
    const std::string bytes = base::ReadFileBytes(path, 64 << 20, "");
    ASSERT_GT(bytes.size(), 0x200u);
    IMAGE_DOS_HEADER dos;
    // Copied into a struct rather than cast, as the string's bytes promise no alignment. Its
    // e_lfanew is the offset of the PE header.
    std::memcpy(&dos, bytes.data(), sizeof dos);
    IMAGE_NT_HEADERS64 nt;
    std::memcpy(&nt, bytes.data() + dos.e_lfanew, sizeof nt);
    EXPECT_EQ(nt.OptionalHeader.Subsystem, p.subsystem);
    // Offset and count are both zero when the file has no COFF symbol table.
    EXPECT_EQ(nt.FileHeader.PointerToSymbolTable, 0u) << "not stripped";
    EXPECT_EQ(nt.FileHeader.NumberOfSymbols, 0u) << "not stripped";
    std::cout << p.file << ": " << bytes.size() << " bytes, subsystem " << nt.OptionalHeader.Subsystem << "\n";
  }
}

// The installer's Details: the product, its version, the publisher and the
// licence, as the programs have them.
TEST(WindowsPrograms, TheInstallersDetails) {
  // The literals are joined at compile time, so ZEVA_VERSION has to be a string literal: "1.2.3"
  // gives zeva-setup-1.2.3.exe.
  const fs::path path = fs::path(ZEVA_BUILD_DIR) / ("zeva-setup-" ZEVA_VERSION ".exe");
  const DWORD size = GetFileVersionInfoSizeW(path.c_str(), nullptr);
  ASSERT_GT(size, 0u) << "no version resource in " << path.string();
  std::vector<char> info(size);
  ASSERT_TRUE(GetFileVersionInfoW(path.c_str(), 0, size, info.data()));
  // Unlike the programs' descriptions, this one carries the version, so it changes with each
  // release.
  const struct {
    const char* name;
    const char* expected;
  } kFields[] = {
      {"ProductName", "ZEVA"},
      {"ProductVersion", ZEVA_VERSION},
      {"FileVersion", ZEVA_VERSION},
      {"FileDescription", "ZEVA " ZEVA_VERSION " - Installation"},
      {"CompanyName", "ZEVA-Projekt"},
      {"LegalCopyright", "GNU GPL Version 3 oder neuer"},
  };
  for (const auto& f : kFields) {
    // The same German block is read as for the programs; a setup file with its texts under another
    // language would give "(none)" for each field.
    const std::string value = VersionString(info, f.name);
    EXPECT_EQ(value, f.expected) << f.name;
    std::cout << path.filename().string() << " " << f.name << ": " << value << "\n";
  }
}

}  // namespace
}  // namespace zeva
