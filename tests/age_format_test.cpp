// SPDX-License-Identifier: GPL-3.0-or-later
// The age format with a password: the pieces against their published test
// vectors, the reader against the age test kit's cases for the scrypt
// recipient and the payload, ZEVA's own files (age_tool_test.cpp checks them
// against the real age tool).
#include <gtest/gtest.h>
#include <gcrypt.h>

#include <algorithm>
#include <cstring>
#include <functional>
#include <string>
#include <vector>

#include "base/age.h"
#include "base/secret.h"
#include "age_kit.h"

namespace zeva::testing {
namespace {

using base::AgeDecrypt;
using base::AgeEncrypt;
using base::AgeStatus;
using base::Secret;

// --- The pieces, against the vectors of their own standards ---------------

TEST(AgePieces, ScryptOfTheLibraryMatchesItsStandard) {
  // RFC 7914, section 12 (r = 8, as age uses it).
  struct Case {
    const char* password;
    const char* salt;
    unsigned long n, p;
    const char* key;
  } cases[] = {
      {"password", "NaCl", 1024, 16,
       "fdbabe1c9d3472007856e7190d01e9fe7c6ad7cbc8237830e77376634b3731622eaf30d92e22a3886ff109279d9830dac727afb94a83"
       "ee6d8360cbdfa2cc0640"},
      {"pleaseletmein", "SodiumChloride", 16384, 1,
       "7023bdcb3afd7348461c06cd81fd38ebfda8fbba904f8e3ea9b543f6545da1f2d5432955613f0fcf62d49705242a9af9e61e85dc0d65"
       "1e40dfcf017b45575887"},
  };
  base::StartCryptoLibrary();
  for (const Case& c : cases) {
    std::string key(64, '\0');
    // For scrypt, libgcrypt takes N in the place of the subalgorithm and p in that of the
    // iteration count; r stays at its built-in 8.
    ASSERT_EQ(gcry_kdf_derive(c.password, strlen(c.password), GCRY_KDF_SCRYPT, static_cast<int>(c.n), c.salt,
                              strlen(c.salt), c.p, key.size(), key.data()),
              0);
    EXPECT_EQ(Hex(key), c.key) << c.password;
  }
}

TEST(AgePieces, ChaCha20Poly1305OfTheLibraryMatchesItsStandard) {
  // RFC 7539, section 2.8.2.
  const std::string key = Unhex("808182838485868788898a8b8c8d8e8f909192939495969798999a9b9c9d9e9f");
  const std::string nonce = Unhex("070000004041424344454647");
  const std::string aad = Unhex("50515253c0c1c2c3c4c5c6c7");
  const std::string plain =
      "Ladies and Gentlemen of the class of '99: If I could offer you only one tip for the future, sunscreen would "
      "be it.";
  gcry_cipher_hd_t h;
  ASSERT_EQ(gcry_cipher_open(&h, GCRY_CIPHER_CHACHA20, GCRY_CIPHER_MODE_POLY1305, 0), 0);
  gcry_cipher_setkey(h, key.data(), key.size());
  gcry_cipher_setiv(h, nonce.data(), nonce.size());
  gcry_cipher_authenticate(h, aad.data(), aad.size());
  std::string out(plain.size(), '\0');
  gcry_cipher_encrypt(h, out.data(), out.size(), plain.data(), plain.size());
  std::string tag(16, '\0');
  gcry_cipher_gettag(h, tag.data(), tag.size());
  gcry_cipher_close(h);
  // The text is 114 bytes, so 228 hex digits: the first 16 bytes and the last 18 are compared, and
  // the tag covers the rest.
  EXPECT_EQ(Hex(out).substr(0, 32), "d31a8d34648e60db7b86afbc53ef7ec2");
  EXPECT_EQ(Hex(out).substr(out.size() * 2 - 36), "3ff4def08e4b7a9de576d26586cec64b6116");
  EXPECT_EQ(Hex(tag), "1ae10b594f09e26a7e902ecbd0600691");
}

TEST(AgePieces, HkdfMatchesItsStandard) {
  // RFC 5869, test case 1 (its first 32 bytes) and test case 3 (no salt).
  const Secret ikm(Unhex("0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b0b"));
  EXPECT_EQ(Hex(base::HkdfSha256(ikm, Unhex("000102030405060708090a0b0c"), Unhex("f0f1f2f3f4f5f6f7f8f9")).view()),
            "3cb25f25faacd57a90434f64d0362f2a2d2d0a90cf1a5a4c5db02d56ecc4c5bf");
  EXPECT_EQ(Hex(base::HkdfSha256(ikm, "", "").view()),
            "8da4e775a563c18f715f802a063c5a31b8a11f5c5ee1879ec3454e5f3c738d2d");
}

TEST(AgePieces, UnpaddedBase64AndItsStrictReading) {
  // RFC 4648, section 10, without the padding.
  const std::pair<const char*, const char*> encoded[] = {{"", ""},         {"f", "Zg"},         {"fo", "Zm8"},
                                                         {"foo", "Zm9v"},  {"foob", "Zm9vYg"},  {"fooba", "Zm9vYmE"},
                                                         {"foobar", "Zm9vYmFy"}};
  for (auto [plain, text] : encoded) {
    EXPECT_EQ(base::Base64Raw(plain), text);
    std::string back;
    EXPECT_TRUE(base::Base64RawDecode(text, back)) << text;
    EXPECT_EQ(back, plain);
  }
  // Padding, a stray character, a length no encoding has, bits left over.
  for (const char* bad : {"Zg==", "Zm9v\n", "Zm9vY", "Zh", "Zm9"}) {
    std::string back;
    // In "Zh" the h is 33, 100001 in binary, and only its top two bits belong to the byte, so the
    // set low bit has to be refused; "Zg" ends in 32. "Zm9" fails the same way beside "Zm8", and
    // the fifth character of "Zm9vY" brings six bits, too few for a byte.
    EXPECT_FALSE(base::Base64RawDecode(bad, back)) << bad;
  }
}

// --- The age test kit's cases, built as its generator builds them ----------

// What each of the kit's expectations may be called here: "no match" is a
// wrong password (or no password's stanza at all), a header or MAC failure
// a damaged file (or a work factor refused), a payload failure a damaged or
// cut file.
struct KitCase {
  const char* name;
  std::function<std::string()> build;
  std::vector<AgeStatus> expect;
  const char* password = "password";
};

TEST(AgeTestKit, ScryptRecipientAndPayloadCases) {
  const std::vector<AgeStatus> ok{AgeStatus::kOk};
  const std::vector<AgeStatus> noMatch{AgeStatus::kWrongPassword, AgeStatus::kNotForPassword};
  const std::vector<AgeStatus> header{AgeStatus::kDamaged, AgeStatus::kTooCostly};
  const std::vector<AgeStatus> payload{AgeStatus::kDamaged, AgeStatus::kTruncated};
  // Writes a stanza, takes its two lines back and puts the body under other arguments. The body
  // was sealed under a random salt, not the one given, so it would not open; a header status thus
  // shows that the arguments themselves were refused. The MAC is made afterwards and fits the
  // changed header.
  auto withArgs = [](const std::string& salt, const std::string& wf) {
    // Copies the arguments, because the builder runs later, in the loop, when the references are
    // gone.
    return [=] {
      KitFile f;
      f.Line("age-encryption.org/v1");
      f.Scrypt("password", 10);
      const std::string body = f.UnreadLine();
      f.UnreadLine();
      f.Line("-> scrypt " + salt + (wf.empty() ? "" : " " + wf));
      f.Line(body);
      f.Hmac();
      f.Payload("age");
      return f.bytes();
    };
  };
  // 16 bytes make 22 characters, 132 bits for 128, so the last character has four unused bits that
  // NotCanonical can disturb.
  const std::string salt = base::Base64Raw(std::string(16, 'S'));
  // The number in the overflow case is 2^32 + 10, which a reader keeping only 32 bits would take
  // for a valid 10.
  const std::vector<KitCase> cases = {
      {"scrypt", [] { return KitScryptFile(); }, ok},
      {"scrypt_no_match", [] { return KitScryptFile(); }, noMatch, "wrong password"},
      {"scrypt_bad_tag",
       [] {
         return KitScryptFile([](KitFile& f) {
           std::string body;
           base::Base64RawDecode(f.UnreadLine(), body);
           // The body is the 16-byte file key and its 16-byte tag; a change in the tag makes the
           // stanza fail to open exactly as a wrong password does. The hook runs before the MAC is
           // made, so the MAC itself still fits.
           body.back() ^= '\xff';
           f.Line(base::Base64Raw(body));
         });
       },
       noMatch},
      {"scrypt_uppercase",
       [] {
         return KitScryptFile([](KitFile& f) {
           const std::string body = f.UnreadLine();
           std::string args = f.UnreadLine();
           // Nine characters, "-> scrypt", give way to nine. Stanza types are case-sensitive, so
           // this one counts as an unknown recipient.
           args.replace(0, 9, "-> Scrypt");
           f.Line(args);
           f.Line(body);
         });
       },
       noMatch},
      {"scrypt_double", [] { return KitScryptFile([](KitFile& f) { f.Scrypt("password", 10); }); }, header},
      {"scrypt_and_x25519",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         // The password would open its own stanza, but a scrypt stanza has to be the only one in
         // the header.
         f.OtherStanza();
         f.Scrypt("password", 10);
         f.Hmac();
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"x25519 only",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.OtherStanza();
         f.Hmac();
         f.Payload("age");
         return f.bytes();
       },
       noMatch},
      {"scrypt_extra_argument",
       [] {
         return KitScryptFile([](KitFile& f) {
           const std::string body = f.UnreadLine();
           f.Line(f.UnreadLine() + " 10");
           f.Line(body);
         });
       },
       header},
      {"scrypt_long_file_key",
       [] {
         KitFile f;
         // Set before Scrypt, which seals it, and used by Hmac too, so the length is the one thing
         // wrong: 25 bytes in place of 16.
         f.FileKey("A LONGER YELLOW SUBMARINE");
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"scrypt_not_canonical_body",
       [] { return KitScryptFile([](KitFile& f) { f.Line(NotCanonical(f.UnreadLine())); }); }, header},
      {"scrypt_not_canonical_salt", withArgs(NotCanonical(salt), "10"), header},
      {"scrypt_salt_long", withArgs(base::Base64Raw(std::string(17, 'S')), "10"), header},
      {"scrypt_salt_short", withArgs(base::Base64Raw(std::string(15, 'S')), "10"), header},
      {"scrypt_salt_missing", withArgs("10", ""), header},
      {"scrypt_work_factor_zero", withArgs(salt, "0"), header},
      {"scrypt_work_factor_leading_zero_decimal", withArgs(salt, "010"), header},
      {"scrypt_work_factor_leading_plus", withArgs(salt, "+10"), header},
      {"scrypt_work_factor_leading_garbage", withArgs(salt, "aa10"), header},
      {"scrypt_work_factor_hex", withArgs(salt, "0xa"), header},
      {"scrypt_work_factor_negative", withArgs(salt, "-10"), header},
      {"scrypt_work_factor_overflow", withArgs(salt, "4294967306"), header},
      {"scrypt_work_factor_missing",
       [] {
         return KitScryptFile([](KitFile& f) {
           const std::string body = f.UnreadLine();
           std::string args = f.UnreadLine();
           f.Line(args.substr(0, args.rfind(' ')));
           f.Line(body);
         });
       },
       header},
      {"scrypt_work_factor_wrong",
       [] {
         return KitScryptFile([](KitFile& f) {
           const std::string body = f.UnreadLine();
           std::string args = f.UnreadLine();
           // 11 is well-formed, so the reader derives a key with N = 2048 where the body was
           // sealed with 1024, and the stanza does not open.
           f.Line(args.substr(0, args.rfind(' ')) + " 11");
           f.Line(body);
         });
       },
       noMatch},
      {"scrypt_work_factor_23",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         // Written as text, so building the case derives no key; Scrypt with N = 2^23 and r = 8
         // would take 8 GiB of memory.
         f.Line("-> scrypt rF0/NwblUHHTpgQgRpe5CQ 23");
         f.Line("qW9eVsT0NVb/Vswtw8kPIxUnaYmm9Px1dYmq2+4+qZA");
         f.Hmac();
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"header_crlf",
       [] {
         std::string b = KitScryptFile();
         b.replace(b.find('\n'), 1, "\r\n");
         return b;
       },
       header},
      {"stanza_base64_padding",
       [] { return KitScryptFile([](KitFile& f) { f.Line(f.UnreadLine() + "="); }); }, header},
      {"hmac_bad",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Line("--- " + base::Base64Raw(std::string(32, 'M')));
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"hmac_not_canonical",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         // 32 bytes take 43 characters with two bits unused; the altered last character decodes to
         // the same MAC, so only a strict base64 reading catches it.
         f.Line(NotCanonical(f.UnreadLine()));
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"hmac_missing",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Line("---");
         f.Payload("age");
         return f.bytes();
       },
       header},
      {"stream_empty_payload", [] { return KitScryptFile({}, ""); }, ok},
      {"stream_no_final",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Nonce();
         // The chunk is whole and its tag fits, but it is not marked final, so the reader cannot
         // take the end of the file for the end of the payload.
         f.Chunk("age", false);
         return f.bytes();
       },
       payload},
      {"stream_no_chunks",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         // An empty payload still needs one final chunk of a bare 16-byte tag, so a nonce alone is
         // not a complete file.
         f.Nonce();
         return f.bytes();
       },
       payload},
      {"stream_bad_tag",
       [] {
         std::string b = KitScryptFile();
         b.back() ^= 1;
         return b;
       },
       payload},
      {"stream_trailing_garbage",
       [] { return KitScryptFile() + "garbage"; }, payload},
      {"stream_last_chunk_full",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Nonce();
         // A full chunk may be the final one; 65536 bytes need no empty chunk after them.
         f.Chunk(std::string(64 * 1024, '\0'), true);
         return f.bytes();
       },
       ok},
      {"stream_three_chunks",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Nonce();
         f.Chunk(std::string(64 * 1024, '\0'), false);
         f.Chunk(std::string(64 * 1024, '\1'), false);
         f.Chunk(std::string(100, '\2'), true);
         return f.bytes();
       },
       ok},
      {"stream_last_chunk_empty",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Nonce();
         f.Chunk(std::string(64 * 1024, '\0'), false);
         // An empty final chunk is allowed only when it is the first, as in stream_empty_payload;
         // after a full one it is refused though its tag fits.
         f.Chunk("", true);
         return f.bytes();
       },
       payload},
      {"stream_two_final_chunks",
       [] {
         KitFile f;
         f.Line("age-encryption.org/v1");
         f.Scrypt("password", 10);
         f.Hmac();
         f.Nonce();
         f.Chunk(std::string(64 * 1024, '\0'), true);
         // The counter goes on to 1, so the second chunk is sealed properly; what is wrong is that
         // data follows a final chunk.
         f.Chunk(std::string(10, '\1'), true);
         return f.bytes();
       },
       payload},
      {"stream_missing_tag",
       [] {
         std::string b = KitScryptFile();
         // Leaves the nonce and the 3 encrypted bytes of "age", less than a tag's length.
         b.resize(b.size() - 16);
         return b;
       },
       payload},
  };
  for (const KitCase& c : cases) {
    SCOPED_TRACE(c.name);
    std::string plain;
    const AgeStatus got = AgeDecrypt(c.build(), Secret(c.password), plain);
    EXPECT_NE(std::find(c.expect.begin(), c.expect.end(), got), c.expect.end()) << static_cast<int>(got);
    if (got != AgeStatus::kOk) {
      EXPECT_TRUE(plain.empty());
    }
  }
  std::string plain;
  ASSERT_EQ(AgeDecrypt(KitScryptFile(), Secret("password"), plain), AgeStatus::kOk);
  EXPECT_EQ(plain, "age");
}

// --- ZEVA's own files: round trips and the three failures told apart --------

TEST(AgeFile, RoundTripsEverySizeAroundAChunk) {
  const Secret password("Kl4ssenarbeit-Mathe");
  for (size_t size : {size_t{0}, size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{3 * 65536 + 5}}) {
    std::string plain(size, '\0');
    // The bytes run through all 256 values, zero and line ends included, since 7 is odd; the
    // pattern repeats every 256.
    for (size_t i = 0; i < size; ++i) plain[i] = static_cast<char>(i * 7 + 3);
    const std::string file = AgeEncrypt(plain, password, 10);
    EXPECT_TRUE(base::IsAgeFile(file));
    // 49 is the newline before the MAC line, "--- ", 43 characters of MAC and the closing newline;
    // then come a 16-byte nonce and 16 bytes of tag for each chunk. The chunk count is 1 for size
    // 0, 1 for 65536, 2 for 65537 and 4 for 196613.
    EXPECT_EQ(file.size(), file.find("\n---") + 49 + 16 + plain.size() + 16 * (size / 65536 + (size % 65536 != 0 || size == 0)))
        << size;
    std::string back;
    ASSERT_EQ(AgeDecrypt(file, password, back), AgeStatus::kOk) << size;
    EXPECT_EQ(back, plain) << size;
  }
}

TEST(AgeFile, EachFileHasItsOwnSaltAndKey) {
  const Secret password("gleich");
  const std::string a = AgeEncrypt("Klasse 7b", password, 10), b = AgeEncrypt("Klasse 7b", password, 10);
  // The version line and its newline fill indexes 0 to 21, so the search from 23 finds the end of
  // the stanza line, and the part compared takes in the salt.
  EXPECT_NE(a.substr(0, a.find('\n', 23)), b.substr(0, b.find('\n', 23)));
  // The last 30 bytes are 5 of the nonce, 9 of encrypted text and the 16-byte tag.
  EXPECT_NE(a.substr(a.size() - 30), b.substr(b.size() - 30));
  EXPECT_EQ(a.find("Klasse"), std::string::npos);
}

TEST(AgeFile, WrongPasswordTruncatedAndFlippedAreToldApart) {
  const Secret password("richtig");
  std::string plain = "Müller;Anna;12,5\r\n";
  // 19 bytes in UTF-8 doubled twelve times are 77824, so 65536 go in the first chunk and 12288 in
  // the second.
  for (int i = 0; i < 12; ++i) plain += plain;  // two chunks
  const std::string file = AgeEncrypt(plain, password, 10);
  const size_t payloadAt = file.find("\n---") + 49;
  struct Case {
    const char* what;
    std::string bytes;
    const char* password;
    AgeStatus expect;
  } cases[] = {
      {"wrong password", file, "falsch", AgeStatus::kWrongPassword},
      {"not age", "Mathe 7b\r\n", "richtig", AgeStatus::kNotAge},
      {"cut in the header", file.substr(0, 40), "richtig", AgeStatus::kTruncated},
      {"cut after the header", file.substr(0, payloadAt), "richtig", AgeStatus::kTruncated},
      {"cut at the chunk border", file.substr(0, payloadAt + 16 + 65536 + 16), "richtig", AgeStatus::kTruncated},
      {"cut in the last chunk", file.substr(0, file.size() - 5), "richtig", AgeStatus::kDamaged},
      {"flipped in the payload", file, "richtig", AgeStatus::kDamaged},
      {"flipped in the MAC", file, "richtig", AgeStatus::kDamaged},
      {"flipped in the salt", file, "richtig", AgeStatus::kWrongPassword},
  };
  // Indexes 6 to 8 are the three flipped rows, so a row added above them shifts these numbers.
  // Byte 100 lies past the 16-byte nonce, in the first chunk's encrypted text.
  cases[6].bytes[payloadAt + 100] ^= 0x20;
  // The ninth character from the end of the MAC; another base64 letter at this place keeps the
  // line well-formed, so the failure is a MAC that does not match.
  cases[7].bytes[payloadAt - 10] = cases[7].bytes[payloadAt - 10] == 'A' ? 'B' : 'A';
  // The salt begins at index 32, after 22 bytes of version line and 10 of "-> scrypt ". Another
  // salt derives another key, so the stanza fails to open before there is a file key to check the
  // MAC with.
  cases[8].bytes[33] = cases[8].bytes[33] == 'A' ? 'B' : 'A';
  for (const Case& c : cases) {
    // Starts non-empty so that the check below proves AgeDecrypt clears it on failure.
    std::string back = "unchanged";
    EXPECT_EQ(AgeDecrypt(c.bytes, Secret(c.password), back), c.expect) << c.what;
    if (c.expect != AgeStatus::kOk) {
      EXPECT_TRUE(back.empty()) << c.what;
    }
  }
}

TEST(AgeFile, AWorkFactorAboveTheLimitIsNotComputed) {
  const std::string file = AgeEncrypt("x", Secret("pw"), 12);
  std::string back;
  // The limit is inclusive: a work factor of 12 is refused at 11 and computed at 12.
  EXPECT_EQ(AgeDecrypt(file, Secret("pw"), back, 11), AgeStatus::kTooCostly);
  EXPECT_EQ(AgeDecrypt(file, Secret("pw"), back, 12), AgeStatus::kOk);
}

TEST(AgeSecret, HoldsTypedTextAndComparesIt) {
  Secret s;
  for (char c : std::string("Kennwortx")) s.Append(c);
  s.DropLast();
  EXPECT_EQ(s.view(), "Kennwort");
  EXPECT_TRUE(s == Secret("Kennwort"));
  EXPECT_FALSE(s == Secret("Kennwurt"));
  Secret moved = std::move(s);
  EXPECT_TRUE(s.empty());
  EXPECT_EQ(moved.Copy().view(), "Kennwort");
}

}  // namespace
}  // namespace zeva::testing
