// SPDX-License-Identifier: GPL-3.0-or-later
// Fixed-size arrays with the program's own index bounds (often 1-based);
// every index is checked, a bad one is run-time error 9.
#pragma once

#include <array>
#include "base/layer.h"
#include "base/source_location.h"

#include "base/error.h"

namespace zeva::base {

// An index that remembers where it was used, so a bad one is reported at
// the line of the failing statement.
struct Subscript {
  // Implicit on purpose: a[i] stays a[i].
  Subscript(int i, SourceLocation where = SourceLocation::current()) : value(i), at(where) {}
  int value;
  SourceLocation at;
};

template <typename T, int Lo, int Hi>
class Bounded {
 public:
  static_assert(Hi >= Lo);
  static constexpr int kLo = Lo;
  static constexpr int kHi = Hi;

  T& operator[](Subscript i) { return data_[Index(i)]; }
  const T& operator[](Subscript i) const { return data_[Index(i)]; }
  void fill(const T& v) { data_.fill(v); }
  static constexpr bool InRange(int i) { return i >= Lo && i <= Hi; }
  auto begin() { return data_.begin(); }
  auto end() { return data_.end(); }
  auto begin() const { return data_.begin(); }
  auto end() const { return data_.end(); }

 private:
  static size_t Index(const Subscript& i) {
    if (i.value < Lo || i.value > Hi) Fail(kErrSubscript, i.at);
    return static_cast<size_t>(i.value - Lo);
  }
  std::array<T, Hi - Lo + 1> data_{};
};

}  // namespace zeva::base
