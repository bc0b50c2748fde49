// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/vault.h"

#include <cerrno>
#include <algorithm>
#include <cctype>
#include <vector>

#include "base/cp437.h"
#include "base/error.h"
#include "base/fileio.h"

namespace zeva::base {

namespace {

// Only s is folded to lower case, so end must be given in lower case or it will not match.
bool EndsWithNoCase(const std::string& s, std::string_view end) {
  if (s.size() < end.size()) return false;
  for (size_t i = 0; i < end.size(); ++i)
    if (std::tolower(static_cast<unsigned char>(s[s.size() - end.size() + i])) != end[i]) return false;
  return true;
}

int CodeOf(AgeStatus status) {
  switch (status) {
    case AgeStatus::kWrongPassword: return kErrPermissionDenied;
    case AgeStatus::kTruncated: return kErrInputPastEnd;
    default: return kErrPathAccess;
  }
}

}  // namespace

Vault& TheVault() {
  static Vault vault;
  return vault;
}

void Vault::SetOn(bool on) {
  on_ = on;
  if (!on) Forget();
}

void Vault::Lock() {
  // A second Lock finds no password and must leave the check and the remaining headers alone, as
  // they cannot be made again without it.
  if (Unlocked()) {
    // The check and the headers all need the password, so they are made before it is cleared.
    check_ = AgeEncrypt("", password_, workFactor_);
    rescue_.clear();
    for (int i = 0; i < kRescueFiles; ++i) rescue_.push_back(AgePrepare(password_, workFactor_));
  }
  password_.Clear();
}

bool Vault::TryUnlock(Secret password) {
  if (!check_.empty()) {
    std::string plain;
    // A wrong password returns here with the vault unchanged: still locked, the check and the
    // headers kept for the next try.
    if (AgeDecrypt(check_, password, plain) != AgeStatus::kOk) return false;
  }
  password_ = std::move(password);
  // With the password back the rescue seals with it: the headers go.
  rescue_.clear();
  return true;
}

void Vault::Forget() {
  password_.Clear();
  check_.clear();
  rescue_.clear();
}

int Vault::WriteForRescue(std::string_view plain, const std::function<int(std::string_view sealed)>& write) {
  if (!on_) return write(plain);
  if (Unlocked()) return write(AgeEncrypt(plain, password_, workFactor_));
  // Each successful write while locked uses up one header, so after kRescueFiles of them a further
  // file is refused until the password is back.
  if (rescue_.empty()) return EACCES;
  const int err = write(AgeSealWith(rescue_.front(), plain));
  if (err == 0) rescue_.erase(rescue_.begin());
  return err;
}

void Vault::Unlock(Secret password) {
  on_ = true;
  password_ = std::move(password);
}

// out is assigned only on success. An empty text counts as declined, because an empty password_ is
// how the vault recognizes that it is locked.
bool Vault::Ask(PasswordReason reason, Secret& out) const {
  if (!asker_) return false;
  std::optional<Secret> typed = asker_(reason);
  if (!typed || typed->empty()) return false;
  out = std::move(*typed);
  return true;
}

ExportForm Vault::AskExportForm() const {
  if (!on_) return ExportForm::kPlain;
  return exportAsker_ ? exportAsker_() : ExportForm::kNone;
}

void WriteExportFile(const std::filesystem::path& path, std::string_view bytes, ExportForm form,
                     SourceLocation where) {
  // With kNone neither branch runs: nothing is written and no error is raised, so the caller has
  // to look at the form itself if it reports success.
  if (form == ExportForm::kEncrypted) {
    WriteFileAtomic(AgePathOf(path), TheVault().Seal(bytes, where), where);
  } else if (form == ExportForm::kPlain) {
    WriteFileAtomic(path, bytes, where);
  }
}

std::string Vault::Seal(std::string_view plain, SourceLocation where) {
  if (!on_) return std::string(plain);
  // Only a locked vault asks, and the password typed is held from then on, so later files are
  // sealed without another question.
  if (!Unlocked()) {
    Secret typed;
    if (!Ask(PasswordReason::kLocked, typed)) Fail(kErrPermissionDenied, Utf8ToCp437("Ohne Kennwort nicht gespeichert"), where);
    password_ = std::move(typed);
  }
  return AgeEncrypt(plain, password_, workFactor_);
}

std::string Vault::Open(std::string_view bytes, SourceLocation where) {
  // A password typed while encryption is on and locked becomes the one held
  // once it opens a file; one asked for a file of another password does not.
  const bool keep = on_ && !Unlocked();
  Secret tried;
  if (Unlocked()) {
    // The loop works on a copy, since a file of another password replaces tried while the password
    // held must stay as it is.
    tried = password_.Copy();
  } else if (!Ask(PasswordReason::kLocked, tried)) {
    Fail(kErrPermissionDenied, Utf8ToCp437("Ohne Kennwort nicht geöffnet"), where);
  }
  bool typed = !Unlocked();
  // The loop ends when the content is returned or Fail reports an error; only a wrong password
  // leads to another round, with no limit on the number of tries.
  for (;;) {
    std::string plain;
    const AgeStatus status = AgeDecrypt(bytes, tried, plain);
    if (status == AgeStatus::kOk) {
      if (keep) password_ = std::move(tried);
      return plain;
    }
    if (status != AgeStatus::kWrongPassword) Fail(CodeOf(status), AgeStatusWords(status), where);
    // typed picks the question: if the password held failed, the file has another password; if one
    // just entered failed, that one was wrong. Declining reports the wrong password as the error.
    if (!Ask(typed ? PasswordReason::kWrong : PasswordReason::kOtherPassword, tried))
      Fail(CodeOf(status), AgeStatusWords(status), where);
    typed = true;
  }
}

namespace {

// The regular files in dir whose names pass keep, sorted.
std::vector<std::filesystem::path> FilesIn(const std::filesystem::path& dir,
                                           const std::function<bool(const std::string&)>& keep,
                                           SourceLocation where) {
  std::vector<std::filesystem::path> found;
  std::error_code ec;
  std::filesystem::directory_iterator it(dir, ec);
  if (ec) FailErrno(ec.value(), Utf8ToCp437("Ordner nicht lesbar"), where);
  for (; it != std::filesystem::directory_iterator(); it.increment(ec)) {
    if (ec) FailErrno(ec.value(), Utf8ToCp437("Ordner nicht lesbar"), where);
    const std::string name = it->path().filename().string();
    std::error_code sec;
    // Names with a leading dot are passed over, which covers the temporary files of a save as
    // well. An entry whose type cannot be read counts as not regular and is skipped without an
    // error.
    if (name.empty() || name[0] == '.' || !keep(name) || !it->is_regular_file(sec)) continue;
    found.push_back(it->path());
  }
  std::sort(found.begin(), found.end());
  return found;
}

}  // namespace

int Vault::EncryptFolder(const std::filesystem::path& dir, SourceLocation where) {
  // Unlike Seal, this does not ask for a password when the vault is locked; the caller has to
  // unlock it first.
  if (!on_ || !Unlocked()) Fail(kErrPermissionDenied, Utf8ToCp437("Ohne Kennwort nicht verschlüsselt"), where);
  int done = 0;
  const auto plainData = [](const std::string& name) {
    // HoldsPupilsData accepts "MATHE.seq.age" too, so the suffix test is needed to keep files
    // already converted out of the list.
    return HoldsPupilsData(name) && !EndsWithNoCase(name, std::string(kAgeSuffix));
  };
  for (const std::filesystem::path& path : FilesIn(dir, plainData, where)) {
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes); err != 0) FailErrno(err, Utf8ToCp437("Nicht gelesen"), where);
    if (bytes.starts_with("age-encryption.org/v1\n")) continue;  // encrypted under its plain name already
    const std::string sealed = AgeEncrypt(bytes, password_, workFactor_);
    std::string back;
    // The comparison happens in memory, before anything is written, so a failure here leaves this
    // file's plain form untouched.
    if (AgeDecrypt(sealed, password_, back) != AgeStatus::kOk || back != bytes)
      Fail(kErrDeviceFault, Utf8ToCp437("Verschlüsselung fehlgeschlagen"), where);
    // The encrypted file is written before the plain one is removed, so the data are on disk in at
    // least one form throughout. If the removal fails, both remain and the run stops.
    WriteFileAtomic(AgePathOf(path), sealed, where);
    std::error_code ec;
    std::filesystem::remove(path, ec);
    if (ec) FailErrno(ec.value(), Utf8ToCp437("Unverschlüsselte Datei nicht gelöscht"), where);
    ++done;
  }
  return done;
}

int Vault::DecryptFolder(const std::filesystem::path& dir, SourceLocation where) {
  const auto encryptedData = [](const std::string& name) {
    return EndsWithNoCase(name, std::string(kAgeSuffix)) && (HoldsPupilsData(name) || IsGradeFileCopy(name));
  };
  // Every file is opened before the first one is written: one that does not
  // open (damaged, another password) is named and leaves the folder as it was,
  // instead of half of it plain.
  std::vector<std::pair<std::filesystem::path, std::string>> opened;
  for (const std::filesystem::path& path : FilesIn(dir, encryptedData, where)) {
    std::filesystem::path plainPath = path;
    // Only the last extension goes: "MATHE.seq.age" becomes "MATHE.seq".
    plainPath.replace_extension();
    std::error_code ec;
    // symlink_status looks at the link itself, so even a link that points nowhere counts as a
    // plain file in the way.
    if (std::filesystem::exists(std::filesystem::symlink_status(plainPath, ec))) continue;
    std::string bytes;
    if (int err = ReadWholeFile(path, bytes); err != 0) FailErrno(err, Utf8ToCp437("Nicht gelesen"), where);
    try {
      // With encryption on but locked, the first password that opens a file is held by the vault
      // and tried on the files after it.
      opened.emplace_back(plainPath, Open(bytes, where));
    } catch (const RuntimeError& e) {
      // The code and the location stay those of the first error; only the words gain the file's
      // name and the note that nothing was converted.
      throw RuntimeError(e.code(), e.location(),
                         path.filename().string() + ": " + e.detail() + Utf8ToCp437(", nichts umgewandelt"));
    }
  }
  int done = 0;
  for (const auto& [plainPath, plain] : opened) {
    // As in EncryptFolder, the new form is written before the old one is removed. An error here
    // stops the run with the earlier files already converted.
    WriteFileAtomic(plainPath, plain, where);
    std::error_code ec;
    std::filesystem::remove(AgePathOf(plainPath), ec);
    if (ec) FailErrno(ec.value(), Utf8ToCp437("Verschlüsselte Datei nicht gelöscht"), where);
    ++done;
  }
  return done;
}

bool HoldsPupilsData(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  // Each form is listed by itself, because the test looks at the very end of the name:
  // "MATHE.seq.age" does not end with ".seq".
  return EndsWithNoCase(name, ".seq") || EndsWithNoCase(name, ".seq.age") || EndsWithNoCase(name, ".notenbuch") ||
         EndsWithNoCase(name, ".notenbuch.age");
}

bool IsGradeFileCopy(const std::filesystem::path& path) {
  const std::string name = path.filename().string();
  return EndsWithNoCase(name, ".json.gz.age") || EndsWithNoCase(name, ".json.age");
}

std::filesystem::path AgePathOf(const std::filesystem::path& path) {
  std::filesystem::path p = path;
  // The suffix is appended to the whole name, where replace_extension would turn "MATHE.seq" into
  // "MATHE.age".
  p += std::string(kAgeSuffix);
  return p;
}

// A name that already ends in ".age" comes back as it is. When both forms exist the plain one
// wins, and when neither does the plain name is returned.
std::filesystem::path DataFileOnDisk(const std::filesystem::path& path) {
  std::error_code ec;
  if (EndsWithNoCase(path.filename().string(), ".age")) return path;
  if (std::filesystem::exists(std::filesystem::symlink_status(path, ec))) return path;
  const std::filesystem::path age = AgePathOf(path);
  if (std::filesystem::exists(std::filesystem::symlink_status(age, ec))) return age;
  return path;
}

bool DataFileExists(const std::filesystem::path& path) {
  std::error_code ec;
  return std::filesystem::exists(std::filesystem::symlink_status(path, ec)) ||
         std::filesystem::exists(std::filesystem::symlink_status(AgePathOf(path), ec));
}

void WriteDataFile(const std::filesystem::path& path, std::string_view bytes, SourceLocation where) {
  Vault& vault = TheVault();
  if (!vault.On()) {
    WriteFileAtomic(path, bytes, where);
    return;
  }
  // Seal runs before the write, so when no password is given the error leaves both forms on disk
  // as they were.
  WriteFileAtomic(AgePathOf(path), vault.Seal(bytes, where), where);
  // The encrypted file is in place: no plain copy stays beside it.
  std::error_code ec;
  // Removing a file that is not there sets no error, so a save without a plain copy beside it
  // passes.
  std::filesystem::remove(path, ec);
  if (ec) FailErrno(ec.value(), Utf8ToCp437("Unverschlüsselte Datei nicht gelöscht"), where);
}

int CreateNewDataFile(const std::filesystem::path& path, std::string_view bytes, unsigned mode) {
  Vault& vault = TheVault();
  if (!vault.On()) return CreateNewFile(path, bytes, mode);
  // CreateNewFile below is given only the ".age" name, so a plain file of the same name has to be
  // found here.
  if (DataFileExists(path)) return EEXIST;
  // The caller expects an errno, so an exception from the encryption is turned into one here.
  try {
    return vault.WriteForRescue(bytes, [&](std::string_view sealed) { return CreateNewFile(AgePathOf(path), sealed, mode); });
  } catch (const std::exception&) {
    return EACCES;  // never a plain copy in its place
  }
}

std::string AgeStatusWords(AgeStatus status) {
  switch (status) {
    case AgeStatus::kOk: return "";
    case AgeStatus::kNotAge: return Utf8ToCp437("Keine verschlüsselte Datei");
    case AgeStatus::kWrongPassword: return Utf8ToCp437("Falsches Kennwort: Datei nicht geöffnet");
    case AgeStatus::kNotForPassword: return Utf8ToCp437("Für einen Schlüssel verschlüsselt, nicht für ein Kennwort");
    case AgeStatus::kTooCostly: return Utf8ToCp437("Verschlüsselt mit zu hohem Rechenaufwand");
    case AgeStatus::kTruncated: return Utf8ToCp437("Verschlüsselte Datei ist abgeschnitten (unvollständig)");
    case AgeStatus::kDamaged: return Utf8ToCp437("Verschlüsselte Datei ist beschädigt");
  }
  // Reached only by a value outside the enumeration, since each status named above returns its own
  // words.
  return "";
}

}  // namespace zeva::base
