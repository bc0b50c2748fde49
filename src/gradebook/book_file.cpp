// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/book_file.h"

#include <cctype>

#include "app/messages.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/vault.h"
#include "store/gradebook_format.h"
#include "ui/kit.h"

namespace zeva::gradebook {

using ui::Cp;

GradeBook ReadBook(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path, kMaxBookFileBytes, Cp("Datei zu groß für ein Notenbuch (über 16 MB)"));
  return ParseGradeBook(bytes);
}

void OpenBook(Zeva& z, const std::filesystem::path& path) {
  GradeBook book = ReadBook(path);
  z.book = std::move(book);
  z.BookFile = path;
  z.KeptBook = GradeBookBytes(z.book);
  z.BookStamp = StampOf(DataFileOnDisk(path));
}

bool BookChanged(const Zeva& z) { return !z.BookFile.empty() && GradeBookBytes(z.book) != z.KeptBook; }

void WriteBook(Zeva& z) {
  if (z.BookFile.empty()) return;
  const std::string bytes = GradeBookBytes(z.book);
  // The book on disk may be its .age file: the stamp is that file's.
  if (bytes == z.KeptBook && StampOf(DataFileOnDisk(z.BookFile)).exists) return;
  const FileStamp now = StampOf(DataFileOnDisk(z.BookFile));
  if (now.exists && z.BookStamp.exists && !(now == z.BookStamp)) {
    const std::string name = z.BookFile.filename().string();
    if (Ask(z, name + Cp(" wurde inzwischen anderswo geändert. Trotzdem ersetzen ? (j/n)")) != Answer::Yes) {
      Notice(z, Cp("Die Änderung ist nicht gespeichert: ZEVA fragt beim nächsten Schritt wieder."), "");
      return;
    }
  }
  // Encrypted as NAME.notenbuch.age while encryption is on.
  WriteDataFile(z.BookFile, bytes);
  z.KeptBook = bytes;
  z.BookStamp = StampOf(DataFileOnDisk(z.BookFile));
}

std::string BookFileName(const GradeBook& book) {
  std::string name;
  for (const char c : BookTitle(book)) {
    const unsigned char u = static_cast<unsigned char>(c);
    if (std::isalnum(u) || u >= 0x80 || c == '-') name += c;
    else if (c == ' ' || c == '_') name += '_';
    else if (c == '/') name += '-';
  }
  if (name.empty()) name = "Notenbuch";
  return name + store::kGradeBookExtension;
}

bool RescueBook(Zeva& z) noexcept {
  try {
    if (!BookChanged(z)) return false;
    const std::string bytes = GradeBookBytes(z.book);
    for (int n = 1; n <= 9; ++n) {
      const std::string name = n == 1 ? std::string("RETTUNG") + store::kGradeBookExtension
                                      : "RETTUNG" + std::to_string(n) + store::kGradeBookExtension;
      // Encrypted too while encryption is on: never the one plain copy.
      const int err = CreateNewDataFile(z.dir / name, bytes, PrivateMode());
      if (err == 0) return true;
      if (err != EEXIST) return false;
    }
  } catch (...) {
  }
  return false;
}

std::string OpenBookLine(const Zeva& z) {
  if (z.BookFile.empty()) return "F2: Notenbuch";
  return "F2: Notenbuch " + Utf8ToCp437(BookTitle(z.book)) + (BookChanged(z) ? Cp(", nicht gespeichert") : "");
}

}  // namespace zeva::gradebook
