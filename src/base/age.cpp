// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/age.h"

#include <gcrypt.h>

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <optional>
#include <stdexcept>
#include <vector>

namespace zeva::base {

namespace {

// Writes and reads age v1 files locked with a password, using libgcrypt for the cryptography.
// AgePrepare does the costly scrypt step and yields an envelope: a random file key and the
// finished header that wraps it. AgeSealWith encrypts content under that envelope in chunks, and
// AgeEncrypt joins the two. AgeDecrypt goes the other way: it parses the header, unwraps the file
// key, checks the header's MAC, then opens the chunks, handing out the plaintext only after the
// last one has passed.
constexpr std::string_view kVersionLine = "age-encryption.org/v1\n";
constexpr std::string_view kScryptLabel = "age-encryption.org/v1/scrypt";
constexpr size_t kFileKeySize = 16;
constexpr size_t kKeySize = 32;
constexpr size_t kTagSize = 16;
// Plaintext bytes in a chunk; sealed it is 16 longer, 65552. The format fixes these sizes, so
// changing one makes files that other age programs cannot read.
constexpr size_t kChunkSize = 64 * 1024;
constexpr size_t kNonceSize = 16;

// For failures of the library itself; what is wrong with a file or password comes back from
// AgeDecrypt as a status.
[[noreturn]] void CryptoFailure(const char* what) { throw std::runtime_error(what); }

// HMAC-SHA-256 of data under key into out (32 bytes).
void Hmac(const unsigned char* key, size_t keyLen, std::string_view data, unsigned char* out) {
  gcry_mac_hd_t h;
  if (gcry_mac_open(&h, GCRY_MAC_HMAC_SHA256, GCRY_MAC_FLAG_SECURE, nullptr) != 0) CryptoFailure("HMAC");
  size_t len = kKeySize;
  const bool ok = gcry_mac_setkey(h, key, keyLen) == 0 && gcry_mac_write(h, data.data(), data.size()) == 0 &&
                  gcry_mac_read(h, out, &len) == 0;
  // Closed before the result is looked at, so a failure does not leak the handle.
  gcry_mac_close(h);
  if (!ok) CryptoFailure("HMAC");
}

}  // namespace

// HKDF-SHA-256 (extract, then the first block of expand): 32 bytes. An
// empty salt is the hash's length of zero bytes, which HMAC makes of it anyway.
Secret HkdfSha256(const Secret& ikm, std::string_view salt, std::string_view info) {
  unsigned char zeros[kKeySize] = {};
  const unsigned char* saltKey = salt.empty() ? zeros : reinterpret_cast<const unsigned char*>(salt.data());
  Secret prk = Secret::OfSize(kKeySize);
  Hmac(saltKey, salt.empty() ? sizeof zeros : salt.size(), ikm.view(), prk.bytes());
  Secret block(info);
  // Expand's first block is HMAC(prk, info || 0x01). One SHA-256 output is already the 32 bytes
  // wanted, so no second block follows.
  block.Append('\x01');
  Secret okm = Secret::OfSize(kKeySize);
  Hmac(prk.bytes(), prk.size(), block.view(), okm.bytes());
  return okm;
}

namespace {

// One ChaCha20-Poly1305 cipher under a 32-byte key, closed on every path.
class Aead {
 public:
  explicit Aead(const Secret& key) {
    if (gcry_cipher_open(&h_, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, GCRY_CIPHER_SECURE) != 0)
      CryptoFailure("ChaCha20-Poly1305");
    if (gcry_cipher_setkey(h_, key.bytes(), key.size()) != 0) {
      // The destructor does not run when a constructor throws, so the handle is closed here.
      gcry_cipher_close(h_);
      CryptoFailure("ChaCha20-Poly1305");
    }
  }
  ~Aead() { gcry_cipher_close(h_); }
  Aead(const Aead&) = delete;
  Aead& operator=(const Aead&) = delete;

  // plain -> ciphertext || tag.
  std::string Seal(const unsigned char nonce[12], std::string_view plain) {
    Start(nonce);
    std::string out(plain.size() + kTagSize, '\0');
    auto* o = reinterpret_cast<unsigned char*>(out.data());
    // Empty content skips the encryption but still gets its tag, so the result is then just 16
    // bytes.
    if (!plain.empty() && gcry_cipher_encrypt(h_, o, plain.size(), plain.data(), plain.size()) != 0)
      CryptoFailure("ChaCha20-Poly1305");
    if (gcry_cipher_gettag(h_, o + plain.size(), kTagSize) != 0) CryptoFailure("ChaCha20-Poly1305");
    return out;
  }
  // ciphertext || tag -> plain into out (appended), false when the tag does
  // not match: then nothing is appended.
  bool Open(const unsigned char nonce[12], std::string_view sealed, unsigned char* out) {
    if (sealed.size() < kTagSize) return false;
    Start(nonce);
    const size_t n = sealed.size() - kTagSize;
    // Decrypts into out before the tag is checked; out needs room for n bytes, and a caller must
    // discard them when the result is false.
    if (n > 0 && gcry_cipher_decrypt(h_, out, n, sealed.data(), n) != 0) return false;
    return gcry_cipher_checktag(h_, sealed.data() + n, kTagSize) == 0;
  }

 private:
  void Start(const unsigned char nonce[12]) {
    // The reset drops the previous message's state but keeps the key, so one object can serve all
    // chunks. A nonce must not seal two different messages under the same key.
    if (gcry_cipher_reset(h_) != 0 || gcry_cipher_setiv(h_, nonce, 12) != 0) CryptoFailure("ChaCha20-Poly1305");
    gcry_cipher_final(h_);
  }
  gcry_cipher_hd_t h_ = nullptr;
};

// The wrap key of the scrypt stanza: scrypt(N = 2^workFactor, r = 8, p = 1).
std::optional<Secret> ScryptKey(const Secret& password, std::string_view salt, int workFactor) {
  // The label in front of the salt ties the derived key to this one use.
  std::string s(kScryptLabel);
  s += salt;
  Secret key = Secret::OfSize(kKeySize);
  // For scrypt, libgcrypt takes N where other algorithms take a hash, and p as the iterations.
  // Memory is 128 * r * N bytes: a work factor of 18 needs 256 MiB. The shift requires a factor
  // below 31.
  if (gcry_kdf_derive(password.bytes(), password.size(), GCRY_KDF_SCRYPT, 1 << workFactor, s.data(), s.size(),
                      1, key.size(), key.bytes()) != 0)
    return std::nullopt;
  return key;
}

const char kAlphabet[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";

// The index of c in kAlphabet, or -1; "=" is not in it, so padded text is refused.
int Base64Value(char c) {
  if (c >= 'A' && c <= 'Z') return c - 'A';
  if (c >= 'a' && c <= 'z') return c - 'a' + 26;
  if (c >= '0' && c <= '9') return c - '0' + 52;
  if (c == '+') return 62;
  if (c == '/') return 63;
  return -1;
}

// The chunk nonce: an 11-byte big-endian counter and the last-chunk flag.
void ChunkNonce(uint64_t counter, bool last, unsigned char nonce[12]) {
  std::memset(nonce, 0, 12);
  // The counter fills bytes 10 down to 3, lowest byte last: 258 puts 1 in nonce[9] and 2 in
  // nonce[10].
  for (int i = 10; i >= 3 && counter != 0; --i, counter >>= 8) nonce[i] = static_cast<unsigned char>(counter);
  nonce[11] = last ? 1 : 0;
}

// A stanza as the header holds it.
struct Stanza {
  // ReadHeader stores a stanza only with at least one argument, so args[0], its type, can be read
  // unchecked.
  std::vector<std::string> args;
  std::string body;
};

// The header, read: its stanzas, the MAC and where the payload begins.
struct Header {
  std::vector<Stanza> stanzas;
  std::string mac;
  size_t macFrom = 0;  // the bytes the MAC covers: [0, macFrom)
  size_t end = 0;      // the first byte of the payload
};

// kTruncated means the file stopped before a line's end, kDamaged that the bytes present break the
// format.
enum class Parse { kOk, kTruncated, kDamaged };

// A line from pos (without its LF); kTruncated when no LF ends it.
Parse NextLine(std::string_view file, size_t& pos, std::string_view& line) {
  // pos moves only on success, past the LF; line is a view into file and lives no longer than it.
  const size_t lf = file.find('\n', pos);
  if (lf == std::string_view::npos) return Parse::kTruncated;
  line = file.substr(pos, lf - pos);
  pos = lf + 1;
  return Parse::kOk;
}

bool IsArgument(std::string_view a) {
  // Two spaces in a row or one at the line's end give an empty argument, which damages the header.
  if (a.empty()) return false;
  for (char c : a)
    if (static_cast<unsigned char>(c) < 0x21 || static_cast<unsigned char>(c) > 0x7e) return false;
  return true;
}

Parse ReadHeader(std::string_view file, Header& h) {
  // Starts behind the version line, which the caller must have compared already.
  size_t pos = kVersionLine.size();
  std::string_view line;
  for (;;) {
    if (Parse p = NextLine(file, pos, line); p != Parse::kOk) return p;
    if (line.substr(0, 3) == "---") {
      // "--- " and 43 characters, the unpadded Base64 of a 32-byte MAC; at least one stanza must
      // come before.
      if (h.stanzas.empty() || line.size() != 4 + 43 || line[3] != ' ') return Parse::kDamaged;
      if (!Base64RawDecode(line.substr(4), h.mac) || h.mac.size() != kKeySize) return Parse::kDamaged;
      // Steps back over the LF, the 43 characters and the space, to just behind "---". A line
      // starting at 100 leaves pos at 148, so macFrom is 103.
      h.macFrom = pos - 1 - 44;
      h.end = pos;
      return Parse::kOk;
    }
    if (line.substr(0, 3) != "-> ") return Parse::kDamaged;
    Stanza s;
    std::string_view rest = line.substr(3);
    for (;;) {
      const size_t sp = rest.find(' ');
      std::string_view arg = rest.substr(0, sp);
      if (!IsArgument(arg)) return Parse::kDamaged;
      s.args.emplace_back(arg);
      if (sp == std::string_view::npos) break;
      rest = rest.substr(sp + 1);
    }
    for (;;) {
      if (Parse p = NextLine(file, pos, line); p != Parse::kOk) return p;
      if (line.size() > 64) return Parse::kDamaged;
      std::string part;
      // A body line of 64 characters is always whole; a shorter one ends the
      // body and must be canonical on its own.
      if (!Base64RawDecode(line, part)) return Parse::kDamaged;
      s.body += part;
      // An empty line counts as shorter too: a 48-byte body fills one line of 64 exactly and needs
      // an empty one to end it.
      if (line.size() < 64) break;
    }
    h.stanzas.push_back(std::move(s));
  }
}

bool IsDecimalWorkFactor(std::string_view t, int& wf) {
  // Takes 1 to 99 without a leading zero, so "08" is refused; two digits cannot overflow wf.
  if (t.empty() || t.size() > 2 || t[0] < '1' || t[0] > '9') return false;
  wf = 0;
  for (char c : t) {
    if (c < '0' || c > '9') return false;
    wf = wf * 10 + (c - '0');
  }
  return true;
}

}  // namespace

std::string Base64Raw(std::string_view bytes) {
  std::string out;
  // The exact length without padding: 16 bytes give 22 characters, 32 give 43.
  out.reserve((bytes.size() * 4 + 2) / 3);
  size_t i = 0;
  for (; i + 3 <= bytes.size(); i += 3) {
    // The casts through uint8_t keep a byte above 0x7f from spreading its sign over the other
    // bits.
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8) |
                       uint8_t(bytes[i + 2]);
    for (int s = 18; s >= 0; s -= 6) out += kAlphabet[(v >> s) & 63];
  }
  const size_t left = bytes.size() - i;
  // One byte left over becomes two characters, two become three; the missing low bits are zero, as
  // Base64RawDecode demands.
  if (left == 1) {
    const uint32_t v = uint32_t(uint8_t(bytes[i])) << 16;
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
  } else if (left == 2) {
    const uint32_t v = (uint32_t(uint8_t(bytes[i])) << 16) | (uint32_t(uint8_t(bytes[i + 1])) << 8);
    out += kAlphabet[(v >> 18) & 63];
    out += kAlphabet[(v >> 12) & 63];
    out += kAlphabet[(v >> 6) & 63];
  }
  return out;
}

bool Base64RawDecode(std::string_view text, std::string& out) {
  out.clear();
  // One character over a group of four carries 6 bits, too few for a byte.
  if (text.size() % 4 == 1) return false;
  uint32_t acc = 0;
  int bits = 0;
  for (char c : text) {
    const int v = Base64Value(c);
    if (v < 0) return false;
    acc = (acc << 6) | static_cast<uint32_t>(v);
    bits += 6;
    // At most 6 bits wait here, so older ones may fall off the top of acc. "QQ" gives "A" with
    // four zero bits left; "QR" gives the same byte but leaves 0001 and is refused. After a
    // refusal out may hold part of the text.
    if (bits >= 8) {
      bits -= 8;
      out += static_cast<char>((acc >> bits) & 0xff);
    }
  }
  // Canonical: the bits left over after the last whole byte are zero.
  return (acc & ((1u << bits) - 1)) == 0;
}

// The version is left out on purpose of the comparison: an age file of another version is still
// recognised, and AgeDecrypt then reports it as damaged.
bool IsAgeFile(std::string_view bytes) { return bytes.substr(0, 19) == "age-encryption.org/"; }

AgeEnvelope AgePrepare(const Secret& password, int workFactor) {
  // Must come before the libgcrypt calls; the helpers above, HkdfSha256 included, do not do it
  // themselves.
  StartCryptoLibrary();
  AgeEnvelope env;
  env.fileKey = Secret::OfSize(kFileKeySize);
  gcry_randomize(env.fileKey.bytes(), env.fileKey.size(), GCRY_STRONG_RANDOM);
  std::string salt(16, '\0');
  gcry_randomize(salt.data(), salt.size(), GCRY_STRONG_RANDOM);

  std::optional<Secret> wrapKey = ScryptKey(password, salt, workFactor);
  if (!wrapKey) CryptoFailure("scrypt");
  // A fixed nonce is allowed only because the fresh salt makes a new wrap key, which seals this
  // one body.
  const unsigned char zeroNonce[12] = {};
  const std::string body = Aead(*wrapKey).Seal(zeroNonce, env.fileKey.view());

  std::string out(kVersionLine);
  out.append("-> scrypt ").append(Base64Raw(salt)).append(" ").append(std::to_string(workFactor)).append("\n");
  const std::string b = Base64Raw(body);
  // The 32-byte body is 43 characters, one line. A length divisible by 64 would get an empty last
  // line, which ReadHeader needs to find the end.
  for (size_t i = 0;; i += 64) {
    out.append(b, i, 64).append("\n");
    if (b.size() - i < 64) break;
  }
  out += "---";
  unsigned char mac[kKeySize];
  const Secret macKey = HkdfSha256(env.fileKey, "", "header");
  // The MAC covers the header up to and including "---", without the space that follows;
  // AgeDecrypt cuts at the same byte.
  Hmac(macKey.bytes(), macKey.size(), out, mac);
  out.append(" ").append(Base64Raw(std::string_view(reinterpret_cast<char*>(mac), sizeof mac))).append("\n");
  env.header = std::move(out);
  return env;
}

std::string AgeSealWith(const AgeEnvelope& envelope, std::string_view plain) {
  StartCryptoLibrary();
  // A fresh nonce gives every call its own payload key, so an envelope can be used again although
  // the chunk counter restarts at 0.
  std::string nonce(kNonceSize, '\0');
  gcry_randomize(nonce.data(), nonce.size(), GCRY_STRONG_RANDOM);
  std::string out = envelope.header;
  out += nonce;
  Aead payload(HkdfSha256(envelope.fileKey, nonce, "payload"));
  uint64_t counter = 0;
  size_t at = 0;
  // Runs at least once, so empty content still gives one chunk flagged as last. 70000 bytes give
  // chunks of 65536 and 4464; exactly 65536 give a single one with no empty chunk after it.
  do {
    const size_t n = std::min(kChunkSize, plain.size() - at);
    const bool last = at + n == plain.size();
    unsigned char cn[12];
    ChunkNonce(counter++, last, cn);
    out += payload.Seal(cn, plain.substr(at, n));
    at += n;
  } while (at < plain.size());
  return out;
}

// Pays for scrypt on each call; with several contents for one password, a shared AgePrepare result
// avoids that.
std::string AgeEncrypt(std::string_view plain, const Secret& password, int workFactor) {
  return AgeSealWith(AgePrepare(password, workFactor), plain);
}

AgeStatus AgeDecrypt(std::string_view file, const Secret& password, std::string& plain, int maxWorkFactor) {
  plain.clear();
  if (!IsAgeFile(file)) return AgeStatus::kNotAge;
  StartCryptoLibrary();
  // Recognised as age but shorter than the 22 bytes of the version line: cut off rather than
  // damaged.
  if (file.size() < kVersionLine.size()) return AgeStatus::kTruncated;
  if (file.substr(0, kVersionLine.size()) != kVersionLine) return AgeStatus::kDamaged;

  Header h;
  switch (ReadHeader(file, h)) {
    case Parse::kTruncated: return AgeStatus::kTruncated;
    case Parse::kDamaged: return AgeStatus::kDamaged;
    case Parse::kOk: break;
  }

  // A password's stanza stands alone in its header.
  const Stanza* scrypt = nullptr;
  for (const Stanza& s : h.stanzas)
    if (s.args[0] == "scrypt") scrypt = &s;
  if (scrypt != nullptr && h.stanzas.size() != 1) return AgeStatus::kDamaged;
  if (scrypt == nullptr) return AgeStatus::kNotForPassword;
  std::string salt;
  int workFactor = 0;
  // The type, a 16-byte salt and the work factor; the body is the 16-byte file key and its tag.
  if (scrypt->args.size() != 3 || !Base64RawDecode(scrypt->args[1], salt) || salt.size() != 16 ||
      !IsDecimalWorkFactor(scrypt->args[2], workFactor) || scrypt->body.size() != kFileKeySize + kTagSize)
    return AgeStatus::kDamaged;
  // Must precede ScryptKey: the header may name up to 99, which would exhaust memory and overflow
  // the shift. maxWorkFactor itself has to stay below 31.
  if (workFactor > maxWorkFactor) return AgeStatus::kTooCostly;

  std::optional<Secret> wrapKey = ScryptKey(password, salt, workFactor);
  if (!wrapKey) return AgeStatus::kWrongPassword;
  Secret fileKey = Secret::OfSize(kFileKeySize);
  const unsigned char zeroNonce[12] = {};
  // The first check that depends on the password. A changed body of the right length fails here as
  // well and cannot be told from a wrong password.
  if (!Aead(*wrapKey).Open(zeroNonce, scrypt->body, fileKey.bytes())) return AgeStatus::kWrongPassword;

  unsigned char mac[kKeySize];
  const Secret macKey = HkdfSha256(fileKey, "", "header");
  // Computed over the file's own bytes, not over a header rebuilt from the parsed fields.
  Hmac(macKey.bytes(), macKey.size(), file.substr(0, h.macFrom), mac);
  unsigned char diff = 0;
  // Collects the differences of all 32 bytes instead of stopping at the first, so the time taken
  // does not show where they differ.
  for (size_t i = 0; i < kKeySize; ++i) diff |= static_cast<unsigned char>(mac[i] ^ uint8_t(h.mac[i]));
  if (diff != 0) return AgeStatus::kDamaged;

  std::string_view rest = file.substr(h.end);
  // The shortest payload is the nonce and the tag of an empty chunk, 32 bytes.
  if (rest.size() < kNonceSize + kTagSize) return AgeStatus::kTruncated;
  Aead payload(HkdfSha256(fileKey, rest.substr(0, kNonceSize), "payload"));
  rest.remove_prefix(kNonceSize);
  std::string out;
  uint64_t counter = 0;
  for (;;) {
    if (rest.empty()) return AgeStatus::kTruncated;  // the last chunk is missing
    if (rest.size() < kTagSize) return AgeStatus::kDamaged;
    const size_t n = std::min(rest.size(), kChunkSize + kTagSize);
    // Whether a chunk is the last is judged by the file's length and goes into the nonce, so a
    // file cut short does not open.
    const bool atEnd = n == rest.size();
    const size_t at = out.size();
    out.resize(at + n - kTagSize);
    // Taken after the resize, which may move the buffer.
    auto* o = reinterpret_cast<unsigned char*>(out.data()) + at;
    unsigned char cn[12];
    ChunkNonce(counter, atEnd, cn);
    if (!payload.Open(cn, rest.substr(0, n), o)) {
      // A whole chunk at the end that opens as a middle one: the file was
      // cut at a chunk's border.
      ChunkNonce(counter, false, cn);
      const bool cutAtBorder = atEnd && n == kChunkSize + kTagSize && payload.Open(cn, rest.substr(0, n), o);
      // Earlier chunks may have opened correctly; they are wiped and not handed out, since a
      // partial text must not pass for the whole.
      std::fill(out.begin(), out.end(), '\0');
      return cutAtBorder ? AgeStatus::kTruncated : AgeStatus::kDamaged;
    }
    // Only an empty file ends in an empty chunk.
    if (atEnd && n == kTagSize && counter > 0) {
      std::fill(out.begin(), out.end(), '\0');
      return AgeStatus::kDamaged;
    }
    rest.remove_prefix(n);
    ++counter;
    if (atEnd) break;
  }
  // The only place where plain is filled; with every other status it stays empty.
  plain = std::move(out);
  return AgeStatus::kOk;
}

}  // namespace zeva::base
