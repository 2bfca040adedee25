// LZSS expansion on untrusted bytes: the first two bytes give the room for
// the output (0 to 65535), the rest is the stream. The decoder answers how
// the stream ended instead of reporting, so nothing here is fatal; what
// counts is that it never writes past its room nor reads past its input,
// and that what the window held before does not change the result (a copy
// may only read bytes of its own stream).
#include <cstdint>
#include <cstring>
#include <vector>

#include "platform/win95/Lzss.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size < 2 || size > size_t(INT32_MAX)) return 0;
  const int32_t room = data[0] | data[1] << 8;
  // Copies of exactly the right sizes, so the sanitizer sees any overrun.
  const std::vector<uint8_t> stream(data + 2, data + size);
  std::vector<uint8_t> first(static_cast<size_t>(room));
  std::vector<uint8_t> second(static_cast<size_t>(room));

  uint8_t window[kLzssWindowSize] = {};
  const LzssResult a =
      lzssDecode(window, stream.data(), static_cast<int32_t>(stream.size()), first.data(), room);
  std::memset(window, 0xa5, sizeof window);
  const LzssResult b =
      lzssDecode(window, stream.data(), static_cast<int32_t>(stream.size()), second.data(), room);

  if (a.produced < 0 || a.produced > room) __builtin_trap();
  if (a.produced != b.produced || a.status != b.status || first != second) __builtin_trap();
  return 0;
}
