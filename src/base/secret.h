// SPDX-License-Identifier: GPL-3.0-or-later
// A password or key held in the cryptographic library's locked memory: never
// swapped to disk, wiped when it is freed, never copied into plain memory.
#pragma once

#include <cstddef>
#include <string_view>

#include "base/layer.h"

namespace zeva::base {

// Starts the cryptographic library once (version check, locked memory); each
// function that encrypts calls it. Safe to call from any thread.
void StartCryptoLibrary();
// The version of the cryptographic library in use ("1.10.1").
const char* CryptoLibraryVersion();

class Secret {
 public:
  Secret() = default;
  explicit Secret(std::string_view text);
  ~Secret();
  Secret(Secret&& other) noexcept;
  Secret& operator=(Secret&& other) noexcept;
  Secret(const Secret&) = delete;
  Secret& operator=(const Secret&) = delete;

  // A copy in locked memory of its own.
  Secret Copy() const;

  std::string_view view() const { return {data_, size_}; }
  const unsigned char* bytes() const { return reinterpret_cast<const unsigned char*>(data_); }
  unsigned char* bytes() { return reinterpret_cast<unsigned char*>(data_); }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }

  // A buffer of n bytes (zeros) to be filled in place, for a derived key.
  static Secret OfSize(size_t n);
  // Typing: one character more, one less (Backspace), none.
  void Append(char c);
  void DropLast();
  void Clear();
  bool operator==(const Secret& other) const;

 private:
  void Reserve(size_t n);
  char* data_ = nullptr;
  size_t size_ = 0;
  size_t capacity_ = 0;
};

}  // namespace zeva::base
