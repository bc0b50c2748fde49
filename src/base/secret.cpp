// SPDX-License-Identifier: GPL-3.0-or-later
#include "base/secret.h"

#include <gcrypt.h>

#include <cstring>
#include <mutex>
#include <new>
#include <stdexcept>
#include <utility>

namespace zeva::base {

namespace {

// Overwrites memory in a way the compiler may not leave out.
void Wipe(void* p, size_t n) {
  // A plain memset just before gcry_free could be dropped as a dead store; writes through a
  // volatile pointer have to happen.
  volatile unsigned char* v = static_cast<volatile unsigned char*>(p);
  while (n-- > 0) *v++ = 0;
}

}  // namespace

void StartCryptoLibrary() {
  static std::once_flag once;
  // If the lambda throws, the flag stays unset, so the next caller tries the start again.
  std::call_once(once, [] {
    if (!gcry_check_version(GCRYPT_VERSION)) throw std::runtime_error("libgcrypt too old");
    // The library writes no warning to the terminal the program draws on
    // when the system allows no locked memory; the memory is still its own
    // pool and wiped when freed.
    gcry_control(GCRYCTL_DISABLE_SECMEM_WARN);
    // The pool of 262144 bytes has to be set up before initialization is declared finished. Every
    // Secret draws on it, and a full pool shows up as bad_alloc in Reserve.
    gcry_control(GCRYCTL_INIT_SECMEM, 256 * 1024, 0);
    gcry_control(GCRYCTL_INITIALIZATION_FINISHED, 0);
  });
}

const char* CryptoLibraryVersion() {
  StartCryptoLibrary();
  return gcry_check_version(nullptr);
}

Secret::Secret(std::string_view text) {
  Reserve(text.size());
  if (!text.empty()) std::memcpy(data_, text.data(), text.size());
  size_ = text.size();
}

Secret::~Secret() { Clear(); }

// The source is left null with both sizes 0, so its destructor frees nothing and it can be filled
// again.
Secret::Secret(Secret&& other) noexcept
    : data_(std::exchange(other.data_, nullptr)),
      size_(std::exchange(other.size_, 0)),
      capacity_(std::exchange(other.capacity_, 0)) {}

Secret& Secret::operator=(Secret&& other) noexcept {
  // Without this test a self-move would wipe the very text it is to keep.
  if (this != &other) {
    Clear();
    data_ = std::exchange(other.data_, nullptr);
    size_ = std::exchange(other.size_, 0);
    capacity_ = std::exchange(other.capacity_, 0);
  }
  return *this;
}

Secret Secret::Copy() const { return Secret(view()); }

Secret Secret::OfSize(size_t n) {
  Secret s;
  s.Reserve(n);
  if (n > 0) std::memset(s.data_, 0, n);
  s.size_ = n;
  return s;
}

void Secret::Reserve(size_t n) {
  if (n <= capacity_) return;
  StartCryptoLibrary();
  // The capacity doubles from 64, so a request for 100 bytes gets 128 and typing seldom moves the
  // text.
  size_t cap = capacity_ == 0 ? 64 : capacity_;
  while (cap < n) cap *= 2;
  char* fresh = static_cast<char*>(gcry_malloc_secure(cap));
  // No member has changed yet, so the old text survives a failed request.
  if (fresh == nullptr) throw std::bad_alloc();
  if (size_ > 0) std::memcpy(fresh, data_, size_);
  if (data_ != nullptr) {
    // The whole capacity is wiped, not just size_ bytes, before the block goes back to the pool.
    Wipe(data_, capacity_);
    gcry_free(data_);
  }
  data_ = fresh;
  capacity_ = cap;
}

void Secret::Append(char c) {
  Reserve(size_ + 1);
  data_[size_++] = c;
}

void Secret::DropLast() {
  if (size_ == 0) return;
  data_[--size_] = 0;
}

void Secret::Clear() {
  if (data_ != nullptr) {
    Wipe(data_, capacity_);
    gcry_free(data_);
  }
  data_ = nullptr;
  size_ = capacity_ = 0;
}

bool Secret::operator==(const Secret& other) const {
  if (size_ != other.size_) return false;
  unsigned char diff = 0;
  // The loop has no exit at the first difference, so its duration does not tell how many leading
  // bytes match.
  for (size_t i = 0; i < size_; ++i) diff |= static_cast<unsigned char>(data_[i] ^ other.data_[i]);
  return diff == 0;
}

}  // namespace zeva::base
