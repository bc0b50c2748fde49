// SPDX-License-Identifier: GPL-3.0-or-later
#include "gradebook/book_file.h"

#include <algorithm>
#include <cctype>
#include <string>
#include <vector>

#include "app/messages.h"
#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"
#include "base/path_text.h"
#include "base/vault.h"
#include "store/gradebook_format.h"
#include "ui/kit.h"

namespace zeva::gradebook {

using ui::Cp;

// Holds one open grade book in z and carries it between memory and disk. Opening records two
// things beside the book: its stored bytes, which later show whether memory differs, and a stamp
// of the file on disk, which shows whether it was written elsewhere meanwhile. Writing checks both
// before it replaces the file and renews both afterwards. A book that has to be let go unsaved is
// put under a numbered rescue name in z.dir, with refused typed values in a text beside it. An
// empty z.BookFile means that no book is open.
GradeBook ReadBook(const std::filesystem::path& path) {
  const std::string bytes = ReadFileBytes(path, kMaxBookFileBytes, Cp("Datei zu groß für ein Notenbuch (über 16 MB)"));
  return ParseGradeBook(bytes);
}

void OpenBook(Zeva& z, const std::filesystem::path& path) {
  // Read into a local first: an exception while reading or parsing leaves the open book, its path,
  // bytes and stamp untouched.
  GradeBook book = ReadBook(path);
  z.book = std::move(book);
  z.BookFile = path;
  // Built from the parsed book, not taken from the bytes read, so a file that is merely written
  // differently does not count as changed.
  z.KeptBook = GradeBookBytes(z.book);
  z.BookStamp = StampOf(DataFileOnDisk(path));
}

void CloseBook(Zeva& z) {
  z.book = GradeBook{};
  z.BookFile.clear();
  z.KeptBook.clear();
  z.BookStamp = FileStamp();
}

// Compares the whole book in its stored form, so no screen has to mark its changes.
bool BookChanged(const Zeva& z) { return !z.BookFile.empty() && GradeBookBytes(z.book) != z.KeptBook; }

void WriteBook(Zeva& z) {
  if (z.BookFile.empty()) return;
  // Unchanged bytes are skipped only while the file exists; a book deleted on disk meanwhile is
  // written again, and without a question.
  const std::string bytes = GradeBookBytes(z.book);
  // The book on disk may be its .age file: the stamp is that file's.
  if (bytes == z.KeptBook && StampOf(DataFileOnDisk(z.BookFile)).exists) return;
  const FileStamp now = StampOf(DataFileOnDisk(z.BookFile));
  if (now.exists && z.BookStamp.exists && !(now == z.BookStamp)) {
    const std::string name = z.BookFile.filename().string();
    if (Ask(z, name + Cp(" wurde inzwischen anderswo geändert. Trotzdem ersetzen ? (j/n)")) != Answer::Yes) {
      // KeptBook and BookStamp stay as they were, so BookChanged remains true and the next
      // WriteBook asks again.
      Notice(z, Cp("Die Änderung ist nicht gespeichert: ZEVA fragt beim nächsten Schritt wieder."), "");
      return;
    }
  }
  // Encrypted as NAME.notenbuch.age while encryption is on.
  WriteDataFile(z.BookFile, bytes);
  // Reached only after the write succeeded. Without the new stamp, the program's own write would
  // look like a foreign change next time.
  z.KeptBook = bytes;
  z.BookStamp = StampOf(DataFileOnDisk(z.BookFile));
}

std::string BookFileName(const GradeBook& book) {
  std::string name;
  for (const char c : BookTitle(book)) {
    const unsigned char u = static_cast<unsigned char>(c);
    // Bytes from 0x80 on are kept so that umlauts stay whole. A title "7b/Mathe 2!" gives
    // "7b-Mathe_2": characters not named here are dropped.
    if (std::isalnum(u) || u >= 0x80 || c == '-') name += c;
    else if (c == ' ' || c == '_') name += '_';
    else if (c == '/') name += '-';
  }
  if (name.empty()) name = "Notenbuch";
  return name + store::kGradeBookExtension;
}

namespace {

// The values typed into the book and refused, for the words beside its
// rescue.
std::vector<std::string>& BookWords() {
  static std::vector<std::string> words;
  return words;
}

// The texts of the cells being typed into, innermost last.
std::vector<const std::string*>& Entries() {
  // Pointers, not copies: BookEntryTyped sees each text as it stands now, so the string must
  // outlive its BookEntry.
  static std::vector<const std::string*> entries;
  return entries;
}

constexpr std::string_view kBookWordsHead = "ZEVA musste enden, während im Notenbuch ein Wert getippt war. ";

std::string BookRescueName(int n) {
  return (n == 1 ? std::string("RETTUNG") : "RETTUNG" + std::to_string(n)) + store::kGradeBookExtension;
}

// The words beside the rescue named name; a failure leaves the rescue as
// it is.
void WriteBookWords(const std::filesystem::path& path, const std::vector<std::string>& words) {
  // replace_extension() drops only the last ending: for RETTUNG2.notenbuch.txt the text names
  // RETTUNG2.notenbuch.
  std::string text = std::string(kBookWordsHead) + Utf8OfPath(path.filename().replace_extension()) +
                     " enthält das Notenbuch\nohne die folgenden Eingaben, die ZEVA nicht übernehmen konnte.\n"
                     "Sie können sie nach dem Öffnen von Hand nachtragen.\n";
  for (const std::string& w : words) text.append("\n").append(w).append("\n");
  Vault& vault = TheVault();
  // Encrypted beside an encrypted rescue: the words name pupils too.
  if (!vault.On()) {
    WriteFileAtomic(path, text);
    return;
  }
  vault.WriteForRescue(text, [&](std::string_view sealed) {
    WriteFileAtomic(AgePathOf(path), sealed);
    return 0;
  });
}

}  // namespace

void SetAsideBookWords(std::string words) { BookWords().push_back(std::move(words)); }

// True only when the book was written, and only then is *written set; every exception ends as
// false. Refused words make a rescue even of an unchanged book.
bool RescueBook(Zeva& z, std::filesystem::path* written) noexcept {
  try {
    std::vector<std::string> words;
    words.swap(BookWords());
    if (z.BookFile.empty() || (!BookChanged(z) && words.empty())) return false;
    const std::string bytes = GradeBookBytes(z.book);
    for (int n = 1; n <= 9; ++n) {
      const std::filesystem::path path = z.dir / BookRescueName(n);
      // Encrypted too while encryption is on: never the one plain copy.
      const int err = CreateNewDataFile(path, bytes, PrivateMode());
      // A taken name moves on to the next: with RETTUNG and RETTUNG2 present, the third is tried.
      // Any other error gives up, as do nine taken names.
      if (err == EEXIST) continue;
      if (err != 0) return false;
      if (written) *written = path;
      if (!words.empty()) {
        try {
          std::filesystem::path aside = path;
          aside += ".txt";
          WriteBookWords(aside, words);
        } catch (...) {
          // The book is rescued; the words could not be written.
        }
      }
      return true;
    }
  } catch (...) {
  }
  return false;
}

std::string BookNotSavedQuestion(std::string_view doing) {
  return Cp("Das Notenbuch ist nicht gespeichert. Trotzdem ") + std::string(doing) + " ? (j/n)";
}

bool LetBookGo(Zeva& z, std::string_view doing) {
  // Asks again whether to replace what another program wrote.
  if (BookChanged(z)) WriteBook(z);
  // Checked again because the user may have declined the replacement in WriteBook; refused words
  // also count as unsaved.
  if (!BookChanged(z) && BookWords().empty()) return true;
  if (Ask(z, BookNotSavedQuestion(doing)) != Answer::Yes) return false;
  std::filesystem::path written;
  if (!RescueBook(z, &written)) {
    Notice(z, Cp("Das Notenbuch ließ sich nicht retten: es bleibt geöffnet."), "");
    return false;
  }
  Notice(z, Cp("Das nicht gespeicherte Notenbuch steht in ") + Utf8ToCp437(Utf8OfPath(written.filename())) + ".",
         Cp("F2 zeigt es in der Liste der Notenbücher."));
  return true;
}

BookEntry::BookEntry(const std::string& typed) { Entries().push_back(&typed); }
// Removes the last entry whichever it is, so BookEntry objects must end in the reverse order of
// their making.
BookEntry::~BookEntry() { Entries().pop_back(); }
bool BookEntryOpen() { return !Entries().empty(); }
bool BookEntryTyped() {
  return std::ranges::any_of(Entries(), [](const std::string* typed) { return !typed->empty(); });
}

bool IsBookRescueName(std::string_view name) {
  if (name.ends_with(".age")) name.remove_suffix(4);
  for (int n = 1; n <= 9; ++n)
    if (name == BookRescueName(n)) return true;
  return false;
}

void BookRescueNotice(Zeva& z) {
  std::vector<std::string> lines;
  // Looks at all nine names without stopping at a gap, since an earlier rescue may have been
  // removed.
  for (int n = 1; n <= 9; ++n) {
    const std::filesystem::path path = z.dir / BookRescueName(n);
    std::error_code ec;
    if (!std::filesystem::is_regular_file(DataFileOnDisk(path), ec)) continue;
    if (lines.empty()) lines.push_back(Cp("Nicht gespeicherte Notenbücher stehen in:"));
    std::filesystem::path aside = path;
    aside += ".txt";
    const bool words = std::filesystem::is_regular_file(DataFileOnDisk(aside), ec);
    lines.push_back("  " + Utf8ToCp437(Utf8OfPath(path.filename())) +
                    (words ? Cp(", nicht übernommene Eingaben in ") + Utf8ToCp437(Utf8OfPath(aside.filename())) : ""));
  }
  if (lines.empty()) return;
  lines.push_back(Cp("F2 zeigt sie in der Liste der Notenbücher."));
  Notice(z, lines);
}

std::string OpenBookLine(const Zeva& z) {
  if (z.BookFile.empty()) return "F2: Notenbuch";
  return "F2: Notenbuch " + Utf8ToCp437(BookTitle(z.book)) + (BookChanged(z) ? Cp(", nicht gespeichert") : "");
}

}  // namespace zeva::gradebook
