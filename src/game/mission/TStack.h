// TStack: the script machine's growable stacks (instruction-pointer,
// comparison, argument and event-return stacks). A stack starts with room
// for 16 entries, grows by 8 when a push finds it full, and never shrinks.
//
// Stack contents come from script code, which is untrusted: every indexed
// access is checked and an empty pop, an index outside the live entries or
// a count the stack cannot reach is a fatal report "PB: TStack::...".
// Should the report return, a read answers a value-initialised entry and a
// write stores nothing. Entries that setSp brings into use start
// value-initialised (a script's new locals read 0).
//
// The instruction-pointer stack holds code-block pointers, so the stack is
// typed; the others hold int32 values. Main thread only.
#pragma once

#include <cstdint>
#include <cstring>
#include <type_traits>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"

template <typename T>
class TStack {
  static_assert(std::is_trivially_copyable_v<T>, "entries are moved with memcpy");

 public:
  static constexpr int32_t kInitialCapacity = 16;
  static constexpr int32_t kGrowth = 8;

  explicit TStack(const char* name = nullptr, int32_t capacity = kInitialCapacity)
      : name(strDup(name)), capacity(capacity > 0 ? capacity : kInitialCapacity) {
    data = static_cast<T*>(MemoryManager::alloc(size_t(this->capacity) * sizeof(T), MM_HERE));
    if (data == nullptr) {
      Fatal("PB: TStack::TStack - out of memory\n");
      this->capacity = 0;
    }
  }
  ~TStack() {
    MemoryManager::free(data);
    MemoryManager::free(name);
  }
  TStack(const TStack&) = delete;
  TStack& operator=(const TStack&) = delete;

  void push(T value) {
    if (count >= capacity && !grow()) return;
    data[count++] = value;
  }

  T pop() {
    if (count <= 0) {
      Fatal("PB: TStack::pop - Stack is empty\n");
      return T{};
    }
    return data[--count];
  }

  // One call grows the stack by at most one step of 8.
  void setSp(int32_t n) {
    if (n >= capacity && !grow()) return;
    if (n < 0 || n >= capacity) {
      Fatal("PB: TStack::setSp - resizeUp failed, illegal index : %d\n", n);
      return;
    }
    for (int32_t i = count; i < n; ++i) data[i] = T{};
    count = n;
  }

  T getValue(int32_t index) const {
    if (count <= 0) {
      Fatal("PB: TStack::getValue - stack is empty\n");
      return T{};
    }
    if (index < 0 || index >= count) {
      Fatal("PB: TStack::getValue - illegal index : %d\n", index);
      return T{};
    }
    return data[index];
  }

  void setValue(int32_t index, T value) {
    if (count <= 0) {
      Fatal("PB: TStack::setValue - stack is empty\n");
      return;
    }
    if (index < 0 || index >= count) {
      Fatal("PB: TStack::setValue - illegal index : %d\n", index);
      return;
    }
    data[index] = value;
  }

  // The index lies among the live entries: entries()[index] is then what
  // getValue and setValue reach, without their reports (the script
  // machine's fast path checks with this and falls back to them).
  bool holds(int32_t index) const { return uint32_t(index) < uint32_t(count); }
  T* entries() { return data; }

  void clear() { count = 0; }
  int32_t getCount() const { return count; }
  int32_t getCapacity() const { return capacity; }
  bool isEmpty() const { return count == 0; }
  const char* getName() const { return name; }

 private:
  bool grow() {
    const int32_t grown = capacity + kGrowth;
    T* bigger = static_cast<T*>(MemoryManager::alloc(size_t(grown) * sizeof(T), MM_HERE));
    if (bigger == nullptr) {
      Fatal("PB: TStack::resizeUp - out of memory (%d entries)\n", grown);
      return false;
    }
    if (count > 0) std::memcpy(bigger, data, size_t(count) * sizeof(T));
    MemoryManager::free(data);
    data = bigger;
    capacity = grown;
    return true;
  }

  char* name;
  T* data = nullptr;
  int32_t capacity;
  int32_t count = 0;
};
