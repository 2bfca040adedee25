/*
 * Formats a loader's complaint with the cursor's location into one fatal message; require seeks
 * first and reports through at only on failure.
 */
#include "engine/engine/IffLoadError.h"

#include <cstdio>

#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"

namespace {
constexpr int32_t kLocationRoom = 256;
}  // namespace

void IffLoadError::at(const Iff& iff, const char* what) const {
  char location[kLocationRoom];
  Fatal("%s %s - (DB) %s (%s)", loader, fileName != nullptr ? fileName : "(no file)", what,
        iff.describeLocation(location, kLocationRoom));
}

bool IffLoadError::require(Iff& iff, uint32_t tag, uint32_t flags) const {
  if (iff.seek(tag, flags)) return true;
  char what[64];
  // Highest byte first, so 0x464f524d spells FORM; the final 0 terminates it for %s.
  const char letters[5] = {char(tag >> 24), char(tag >> 16), char(tag >> 8), char(tag), 0};
  // Without kFormOnly the text says chunk, even if the seek accepted either kind.
  std::snprintf(what, sizeof what, "no %s %s", (flags & Iff::kFormOnly) != 0 ? "FORM" : "chunk", letters);
  at(iff, what);
  return false;
}
