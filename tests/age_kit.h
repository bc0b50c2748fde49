// SPDX-License-Identifier: GPL-3.0-or-later
// Age files built step by step as the age test kit's generator builds them
// (its randomness is the ChaCha20 key stream of a fixed key, its file key
// "YELLOW SUBMARINE"), straight from libgcrypt's pieces.
#pragma once

#include <gcrypt.h>

#include <functional>
#include <string>
#include <string_view>

#include "base/age.h"
#include "base/secret.h"

namespace zeva::testing {

// Builds an age file as a string, one piece at a time, with libgcrypt doing the cryptography.
// KitFile appends each piece to buf_: stanza lines first, then Hmac over what is there, then
// Nonce, which derives streamKey_, and Chunk, which needs that key. fileKey_ feeds the stanza, the
// MAC and the payload, so another one has to be set before Scrypt. A test that wants a fitting MAC
// alters the header with UnreadLine and Line before Hmac. Hex and Unhex translate test vectors.
inline std::string Hex(std::string_view bytes) {
  static const char* d = "0123456789abcdef";
  std::string out;
  for (unsigned char c : bytes) {
    out += d[c >> 4];
    out += d[c & 15];
  }
  return out;
}

inline std::string Unhex(std::string_view hex) {
  std::string out;
  for (size_t i = 0; i + 1 < hex.size(); i += 2) out += static_cast<char>(std::stoi(std::string(hex.substr(i, 2)), nullptr, 16));
  return out;
}

class KitFile {
 public:
  KitFile() : fileKey_("YELLOW SUBMARINE") {
    base::StartCryptoLibrary();
    gcry_cipher_open(&rand_, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_STREAM, 0);
    // Every KitFile starts the same key stream afresh, so the same steps give the same bytes in
    // each run.
    gcry_cipher_setkey(rand_, "TEST RANDOMNESS TEST RANDOMNESS!", 32);
    const char zero[12] = {};
    gcry_cipher_setiv(rand_, zero, 12);
  }
  ~KitFile() { gcry_cipher_close(rand_); }

  std::string Rand(size_t n) {
    std::string out(n, '\0');
    // With no input libgcrypt encrypts the buffer in place, and zeros come out as the key stream
    // itself; the next call goes on from there.
    gcry_cipher_encrypt(rand_, out.data(), n, nullptr, 0);
    return out;
  }
  void FileKey(std::string key) { fileKey_ = std::move(key); }
  void Line(const std::string& s) { buf_ += s + "\n"; }
  std::string UnreadLine() {
    buf_.pop_back();
    // With the line's own newline gone this finds the one before it; with none, npos + 1 wraps to
    // 0 and the whole buffer is the line.
    const size_t at = buf_.rfind('\n') + 1;
    std::string line = buf_.substr(at);
    buf_.erase(at);
    return line;
  }
  void Body(std::string body) {
    for (;;) {
      const std::string line = body.substr(0, 48);
      Line(base::Base64Raw(line));
      body.erase(0, line.size());
      // A line below 48 bytes, 64 characters, ends the body, so 48 bytes get an empty line after
      // them, while 32 fit on one.
      if (line.size() < 48) break;
    }
  }
  static std::string Seal(const std::string& key, const std::string& nonce, const std::string& plain) {
    gcry_cipher_hd_t h;
    gcry_cipher_open(&h, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0);
    gcry_cipher_setkey(h, key.data(), key.size());
    gcry_cipher_setiv(h, nonce.data(), nonce.size());
    std::string out(plain.size(), '\0');
    if (!plain.empty()) gcry_cipher_encrypt(h, out.data(), out.size(), plain.data(), plain.size());
    std::string tag(16, '\0');
    gcry_cipher_gettag(h, tag.data(), tag.size());
    gcry_cipher_close(h);
    return out + tag;
  }
  void Scrypt(const std::string& password, int workFactor, std::string salt = {}) {
    if (salt.empty()) salt = Rand(16);
    Line("-> scrypt " + base::Base64Raw(salt) + " " + std::to_string(workFactor));
    const std::string s = "age-encryption.org/v1/scrypt" + salt;
    std::string key(32, '\0');
    gcry_kdf_derive(password.data(), password.size(), GCRY_KDF_SCRYPT, 1 << workFactor, s.data(), s.size(), 1,
                    key.size(), key.data());
    Body(Seal(key, std::string(12, '\0'), fileKey_));
  }
  // A stanza of another recipient type; a password's reader never opens it.
  void OtherStanza() {
    Line("-> X25519 " + base::Base64Raw(Rand(32)));
    Body(Rand(32));
  }
  static std::string Mac(const std::string& key, const std::string& data) {
    gcry_mac_hd_t h;
    gcry_mac_open(&h, GCRY_MAC_HMAC_SHA256, 0, nullptr);
    gcry_mac_setkey(h, key.data(), key.size());
    gcry_mac_write(h, data.data(), data.size());
    std::string out(32, '\0');
    size_t len = out.size();
    gcry_mac_read(h, out.data(), &len);
    gcry_mac_close(h);
    return out;
  }
  static std::string Hkdf(const std::string& ikm, const std::string& salt, const std::string& info) {
    const std::string prk = Mac(salt.empty() ? std::string(32, '\0') : salt, ikm);
    // One block of expansion, with counter byte 1, gives the 32 bytes a key here needs.
    return Mac(prk, info + '\x01');
  }
  void Hmac() { Line("--- " + base::Base64Raw(Mac(Hkdf(fileKey_, "", "header"), buf_ + "---"))); }
  void Nonce() {
    const std::string nonce = Rand(16);
    streamKey_ = Hkdf(fileKey_, nonce, "payload");
    buf_ += nonce;
  }
  void Chunk(const std::string& plain, bool last) {
    std::string nonce(12, '\0');
    // The counter fills bytes 0 to 10 from the right, high byte first: 258 puts 1 in byte 9 and 2
    // in byte 10. Byte 11 is the final mark.
    for (int i = 10, c = counter_; i >= 0 && c > 0; --i, c >>= 8) nonce[i] = static_cast<char>(c & 0xff);
    nonce[11] = last ? 1 : 0;
    buf_ += Seal(streamKey_, nonce, plain);
    ++counter_;
  }
  void Payload(const std::string& plain) {
    Nonce();
    Chunk(plain, true);
  }
  std::string& bytes() { return buf_; }

 private:
  gcry_cipher_hd_t rand_ = nullptr;
  std::string fileKey_;
  std::string streamKey_;
  std::string buf_;
  int counter_ = 0;
};

inline std::string NotCanonical(std::string s) {
  const std::string alphabet = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
  // Goes one up in the alphabet: 'w' is 48 and 'x' 49, which sets a lowest bit that decoding does
  // not use. This needs a last character whose unused bits are zero.
  s.back() = alphabet[alphabet.find(s.back()) + 1];
  return s;
}

// A file of the kit's usual form (password "password", work factor 10,
// payload "age") with steps added after its stanza, before the MAC.
inline std::string KitScryptFile(const std::function<void(KitFile&)>& afterStanza = {}, const char* payload = "age") {
  KitFile f;
  f.Line("age-encryption.org/v1");
  f.Scrypt("password", 10);
  if (afterStanza) afterStanza(f);
  f.Hmac();
  f.Payload(payload);
  return f.bytes();
}

}  // namespace zeva::testing
