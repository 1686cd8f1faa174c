// A fixed number of values that start as all-zero bytes without being written: a large block comes
// from calloc as fresh pages of the system, so only the pages that are used are ever touched. For a
// big table that a process mostly leaves empty, start-up and exit then cost nothing for the rest.
#pragma once

#include <cstddef>
#include <cstdlib>
#include <memory>
#include <new>
#include <type_traits>

namespace nemrecomp {

template <typename T>
class ZeroedArray {
  // All-zero bytes are a valid value (zero, or a null pointer on every host this builds for) and
  // nothing needs constructing or destroying.
  static_assert(std::is_trivially_copyable_v<T> && std::is_trivially_destructible_v<T>);

 public:
  ZeroedArray() = default;
  explicit ZeroedArray(size_t n) : values_(static_cast<T*>(std::calloc(n ? n : 1, sizeof(T)))), size_(n) {
    if (!values_) throw std::bad_alloc();
  }

  T& operator[](size_t i) { return values_.get()[i]; }
  const T& operator[](size_t i) const { return values_.get()[i]; }
  size_t size() const { return size_; }
  bool empty() const { return size_ == 0; }
  T* data() { return values_.get(); }
  const T* data() const { return values_.get(); }
  T* begin() { return data(); }
  T* end() { return data() + size_; }
  const T* begin() const { return data(); }
  const T* end() const { return data() + size_; }

 private:
  struct Free {
    void operator()(T* p) const { std::free(p); }
  };
  std::unique_ptr<T, Free> values_;
  size_t size_ = 0;
};

}  // namespace nemrecomp
