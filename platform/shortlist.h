#pragma once
// A list that keeps its first N elements in place and goes to the heap only beyond them: for
// lists that nearly always hold that many or fewer, such as a notifier's observers (one) or a
// cable's ends (two). It costs no allocation then, and an element is read with its owner rather
// than through a pointer to a block elsewhere, which on a large set is a read from memory. For
// values that are copied as bytes.

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <type_traits>
#include <vector>

namespace kovra {

template <typename T, std::size_t N = 1>
class ShortList {
  static_assert(std::is_trivially_copyable_v<T>, "a short list copies its elements as bytes");
  static_assert(N >= 1);

 public:
  using value_type = T;
  using iterator = T*;
  using const_iterator = const T*;

  ShortList() : iFew{} {}
  ShortList(const ShortList& other) : ShortList() { append(other); }
  ShortList& operator=(const ShortList& other) {
    if (this != &other) {
      iSize = 0;
      append(other);
    }
    return *this;
  }
  ~ShortList() { release(); }

  T* begin() { return iCapacity > N ? iMany : iFew; }
  T* end() { return begin() + iSize; }
  const T* begin() const { return iCapacity > N ? iMany : iFew; }
  const T* end() const { return begin() + iSize; }
  std::size_t size() const { return iSize; }
  bool empty() const { return iSize == 0; }
  T& operator[](std::size_t at) { return begin()[at]; }
  const T& operator[](std::size_t at) const { return begin()[at]; }
  T& front() { return *begin(); }
  const T& front() const { return *begin(); }
  T& back() { return end()[-1]; }
  const T& back() const { return end()[-1]; }
  operator std::vector<T>() const { return std::vector<T>(begin(), end()); }

  void push_back(const T& value) {
    if (iSize == iCapacity) grow();
    begin()[iSize++] = value;
  }
  void pop_back() { --iSize; }

  // The elements from first up to last go; those after them close up, in their order.
  T* erase(const T* first, const T* last) {
    T* const from = begin() + (first - begin());
    T* const tail = std::copy(last, static_cast<const T*>(end()), from);
    iSize = static_cast<std::uint32_t>(tail - begin());
    return from;
  }
  T* erase(const T* at) { return erase(at, at + 1); }

  void clear() {
    release();
    iSize = 0;
  }

 private:
  void append(const ShortList& other) {
    for (const T& value : other) push_back(value);
  }
  void grow() {
    const std::uint32_t capacity = iCapacity * 2;
    T* const many = new T[capacity];
    std::copy(begin(), end(), many);
    release();
    iMany = many;
    iCapacity = capacity;
  }
  void release() {
    if (iCapacity > N) delete[] iMany;
    iCapacity = N;
  }

  union {
    T iFew[N];
    T* iMany;  // while iCapacity > N
  };
  std::uint32_t iSize = 0;
  std::uint32_t iCapacity = N;
};

}  // namespace kovra
