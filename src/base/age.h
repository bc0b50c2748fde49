// SPDX-License-Identifier: GPL-3.0-or-later
// Files encrypted with a password in the age format (age-encryption.org/v1,
// the scrypt recipient), so that the standard age tool opens what ZEVA
// writes and ZEVA opens what `age -p` wrote. The cryptography is
// libgcrypt's (scrypt, ChaCha20-Poly1305, HMAC-SHA-256); this file only puts
// the format's pieces together: header, stanza, HKDF, MAC, the payload's
// chunks and the unpadded base64.
#pragma once

#include <string>
#include <string_view>

#include "base/layer.h"
#include "base/secret.h"

namespace zeva::base {

// The scrypt work factor (log2 N) ZEVA writes: what `age -p` writes too.
inline constexpr int kAgeWorkFactor = 18;
// The largest work factor a file may ask for; a larger one would let a file
// make the program compute for minutes (age's own limit).
inline constexpr int kAgeMaxWorkFactor = 22;

// The name an encrypted file carries: its plain name with ".age" after it.
inline constexpr std::string_view kAgeSuffix = ".age";

// Whether bytes are an age file (its version line begins them).
bool IsAgeFile(std::string_view bytes);

// The encrypted form of plain for the password, with a fresh file key, salt
// and nonce.
std::string AgeEncrypt(std::string_view plain, const Secret& password, int workFactor = kAgeWorkFactor);

// The header of one file to come, made while the password is known: its
// file key (in locked memory) and the header's bytes. A file written with it
// later needs no password; each is used for one file only.
struct AgeEnvelope {
  Secret fileKey;
  std::string header;
  bool empty() const { return header.empty(); }
};
AgeEnvelope AgePrepare(const Secret& password, int workFactor = kAgeWorkFactor);
// The file for plain under a prepared header (a fresh payload nonce).
std::string AgeSealWith(const AgeEnvelope& envelope, std::string_view plain);

// What opening an age file found.
enum class AgeStatus {
  kOk,             // plain holds the content
  kNotAge,         // no age file at all
  kWrongPassword,  // the password does not open it
  kNotForPassword, // encrypted for a key, not for a password
  kTooCostly,      // asks for a work factor above kAgeMaxWorkFactor
  kTruncated,      // it ends before its header, or before its last part
  kDamaged,        // its bytes were changed (or cut inside a part)
};

// Decrypts an age file with the password. Nothing of a part that fails its
// check is given out: plain is empty unless the status is kOk.
AgeStatus AgeDecrypt(std::string_view file, const Secret& password, std::string& plain,
                     int maxWorkFactor = kAgeMaxWorkFactor);

// The pieces the format is made of, for their own test vectors:
// HKDF-SHA-256 with 32 bytes of output, and unpadded standard base64 with its
// strict (canonical) reading.
Secret HkdfSha256(const Secret& ikm, std::string_view salt, std::string_view info);
std::string Base64Raw(std::string_view bytes);
bool Base64RawDecode(std::string_view text, std::string& out);

}  // namespace zeva::base
