// SPDX-License-Identifier: GPL-3.0-or-later
// Whether pupils' data are written encrypted, and the password that does it.
// The password lives here only, in locked memory: the program hands the vault
// a way to ask for it (a box on the screen), and every reader and writer of a
// file that holds pupils' data goes through the vault, so no screen decides
// on its own whether a file is encrypted. An encrypted file is the plain
// file's name with ".age" after it, in the age format (base/age.h).
#pragma once

#include <filesystem>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "base/age.h"
#include "base/layer.h"
#include "base/secret.h"
#include "base/source_location.h"

namespace zeva::base {

// Why the vault asks for the password: for the box's words.
enum class PasswordReason {
  kLocked,        // encryption is on and the password is not known (start, idle lock)
  kWrong,         // the one typed did not open the file
  kOtherPassword, // the file was encrypted with another password
};

// Asks for a password: nothing when the user declined (Esc).
using PasswordAsker = std::function<std::optional<Secret>(PasswordReason reason)>;

// How an export (a table, a PDF, the printer file) is written while
// encryption is on: as it is, as an age file beside its name, or not at all.
enum class ExportForm { kPlain, kEncrypted, kNone };
using ExportAsker = std::function<ExportForm()>;

class Vault {
 public:
  bool On() const { return on_; }
  bool Unlocked() const { return !password_.empty(); }
  // Encryption on, the password not yet known (the settings say so at start).
  void SetOn(bool on);
  // On, with this password (turning it on, or the password asked for).
  void Unlock(Secret password);
  // Forgets the password; encryption stays as it is (the idle lock). What
  // tells the password again (a sealed empty file) and a header for each file
  // a rescue writes are kept, so that a signal while locked still rescues
  // encrypted.
  void Lock();
  // The files a rescue may write: the test, the words set aside beside it,
  // the grade book and the words beside it.
  static constexpr int kRescueFiles = 4;
  // Takes the password back after Lock when it is the one forgotten.
  bool TryUnlock(Secret password);
  // Forgets the password and all that was kept of it (the program's end).
  void Forget();
  void SetAsker(PasswordAsker asker) { asker_ = std::move(asker); }
  void SetExportAsker(ExportAsker asker) { exportAsker_ = std::move(asker); }
  // An export asks while encryption is on (nobody to ask: not written);
  // plain while it is off.
  ExportForm AskExportForm() const;
  // The work factor new files get: lower only in tests.
  void SetWorkFactor(int wf) { workFactor_ = wf; }

  // Whether password is the one held.
  bool Holds(const Secret& password) const { return password_ == password; }

  // plain as it goes to disk: encrypted while encryption is on (the password
  // is asked for when it is not known: declining is run-time error 70).
  std::string Seal(std::string_view plain, SourceLocation where = SourceLocation::current());
  // For the rescue, which can ask nobody: write gets plain encrypted with the
  // password, or while locked with the next header kept for it, which is
  // used up only once write returned 0 (its file is on disk: a file key
  // serves one file). EACCES when neither is there, and write is not called:
  // never a plain copy in its place. Otherwise what write returned.
  int WriteForRescue(std::string_view plain, const std::function<int(std::string_view sealed)>& write);
  // The content of an age file with the password held, or one asked for; a
  // wrong password, a cut and a damaged file are each their run-time error
  // with its own words. Nothing is lost: the caller has not changed anything.
  std::string Open(std::string_view bytes, SourceLocation where = SourceLocation::current());

  // Turning encryption on: every plain file of pupils' data in dir becomes
  // NAME.age (each checked by decrypting it before the plain file goes).
  // Needs the vault on and unlocked. Returns how many were converted; a
  // failure stops with its run-time error, the files done so far done.
  int EncryptFolder(const std::filesystem::path& dir, SourceLocation where = SourceLocation::current());
  // Turning it off: every NAME.age of pupils' data (the grade file's copies
  // too) becomes NAME again, where no plain NAME is beside it (that one is
  // what ZEVA opened). Returns how many were converted.
  int DecryptFolder(const std::filesystem::path& dir, SourceLocation where = SourceLocation::current());

 private:
  bool Ask(PasswordReason reason, Secret& out) const;
  bool on_ = false;
  Secret password_;
  PasswordAsker asker_;
  ExportAsker exportAsker_;
  std::string check_;      // an empty file sealed with the password forgotten
  std::vector<AgeEnvelope> rescue_;  // the headers of the files written while locked
  int workFactor_ = kAgeWorkFactor;
};

// The program's one vault.
Vault& TheVault();

// Files that hold pupils' data: test files and their rescues (".seq"), grade
// books and theirs (".notenbuch").
// Other files (settings, class lists read in, printouts) are not.
bool HoldsPupilsData(const std::filesystem::path& path);

// The encrypted copy of the school administration's grade file that the
// program keeps while encryption is on (NAME.json.gz.age, NAME.json.age):
// pupils' data too, made plain again with the rest when encryption goes off.
// Its plain file is not: the school hands it out and takes it back plain.
bool IsGradeFileCopy(const std::filesystem::path& path);

// The encrypted file's name for a plain name (MATHE.seq -> MATHE.seq.age).
std::filesystem::path AgePathOf(const std::filesystem::path& path);

// The file on disk for a file of pupils' data: the .age one where it is and
// the plain one is not, else path itself.
std::filesystem::path DataFileOnDisk(const std::filesystem::path& path);

// Writes a file of pupils' data on the one safe path (WriteFileAtomic):
// encrypted as NAME.age while encryption is on, and then the plain NAME is
// removed; plain otherwise, and then a NAME.age beside it is removed.
void WriteDataFile(const std::filesystem::path& path, std::string_view bytes,
                   SourceLocation where = SourceLocation::current());
// As CreateNewFile (never over an existing file, in either form), for the
// rescue: 0 or the errno.
int CreateNewDataFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode);
// Whether a file of pupils' data is there, in either form.
bool DataFileExists(const std::filesystem::path& path);

// Writes an export on the one safe path: plain as path, or encrypted (the
// vault's password) as path.age.
void WriteExportFile(const std::filesystem::path& path, std::string_view bytes, ExportForm form,
                     SourceLocation where = SourceLocation::current());

// The words of each failure of an encrypted file (CP437), for the error box.
std::string AgeStatusWords(AgeStatus status);

}  // namespace zeva::base
