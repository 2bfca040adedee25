/*
 * Reads one FORM of explosion settings into a type object and keeps the installed types in a
 * singly linked list headed by a file-wide pointer. load reads the chunks one at a time, checks
 * each value as it arrives and answers false at the first bad one, so a caller must push only a
 * type whose load answered true. push hands the type to the list, find and first look into it, and
 * clearAll deletes what was pushed, after which every pointer they gave out is dangling.
 */
#include "game/flight/ExplosionType.h"

#include <cmath>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"

namespace {

constexpr uint32_t kInfoTag = iffTag("INFO");
constexpr uint32_t kGeneratorTag = iffTag("GEN ");
constexpr uint32_t kMassTag = iffTag("MASS");
constexpr uint32_t kSampleTag = iffTag("SAMP");
constexpr uint32_t kScaleTag = iffTag("SCAL");
constexpr uint32_t kParticleTag = iffTag("PST ");
constexpr int32_t kLocationRoom = 256;

constinit ExplosionType* head = nullptr;

}  // namespace

ExplosionType* ExplosionType::find(int32_t id) {
  for (ExplosionType* type = head; type != nullptr; type = type->next)
    if (type->id == id) return type;
  return nullptr;
}

ExplosionType* ExplosionType::first() { return head; }

// The type must have come from new and be in the list only once: pushing it again would link it to
// itself or cut off the types ahead of it.
void ExplosionType::push(ExplosionType* type) {
  type->next = head;
  head = type;
}

void ExplosionType::clearAll() {
  while (head != nullptr) {
    ExplosionType* type = head;
    // The head moves on before the delete, because next lives inside the type being destroyed.
    head = type->next;
    delete type;
  }
}

bool ExplosionType::load(Iff& iff) {
  if (!iff.enterForm()) {
    char location[kLocationRoom];
    Fatal("ExplosionType::load: (DB) no FORM TYPE (%s)\n", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  while (!iff.atEndOfForm()) {
    const uint32_t tag = iff.getCurrentTag();
    if (tag == kParticleTag) {
      // A chunk tagged "PST " is not entered by the particle reader, which
      // reports it; should the report return, it is passed over here.
      const int32_t blocksBefore = iff.getCount(0, 0);
      particleSystem.load(iff);
      if (iff.getCount(0, 0) == blocksBefore && !iff.skip(1)) return false;
      continue;
    }
    const bool known =
        tag == kInfoTag || tag == kGeneratorTag || tag == kMassTag || tag == kSampleTag || tag == kScaleTag;
    // An unknown tag, or a known one that cannot be entered as a chunk, costs only a warning. A
    // skip that fails ends the load, as the loop would otherwise meet the same block for ever.
    if (!known || !iff.enterChunk()) {
      char location[kLocationRoom];
      Warning("ExplosionType::load: Ignoring unexpected %s\n", iff.describeLocation(location, kLocationRoom));
      if (!iff.skip(1)) return false;
      continue;
    }
    if (tag == kInfoTag) {
      id = iff.readInt32();
    } else if (tag == kGeneratorTag) {
      generator = iff.readInt32();
      if (generator < 0 || generator >= kGeneratorLimit) {
        Fatal("ExplosionType::load: explosion<%d>. ! 0 <= generatorId<%d> < MAX<%d>\n", int(id), int(generator),
              int(kGeneratorLimit));
        return false;
      }
      // The id compared is the one read so far, so INFO has to come before GEN in the form. Longer
      // rings, such as 3 starting 4 and 4 starting 3, are not seen here.
      if (generator == id) {
        Fatal("ExplosionType::load: recursive explosion definition <%d>\n", int(id));
        return false;
      }
    } else if (tag == kMassTag) {
      mass = iff.readFloat();
      // Not a number fails the comparison too; an infinite mass would make
      // every impulse on the explosion a NaN.
      if (!(mass > 0.0f) || !std::isfinite(mass)) {
        Fatal("ExplosionType::load: explosion type <%d> has invalid mass.\n", int(id));
        return false;
      }
    } else if (tag == kSampleTag) {
      sample = iff.readInt32();
      if (sample != kNoSample && (sample < 0 || sample > kMaxSample)) {
        Fatal(
            "ExplosionType::load: (DB) sample id out of range.\n Is 'soundfx.def' out-of-sync with latest "
            "executable ?\n");
        return false;
      }
    } else {
      for (float& value : scale) value = iff.readFloat();
      velocityFactor = iff.readFloat();
      if (!std::isfinite(scale[0]) || !std::isfinite(scale[1]) || !std::isfinite(scale[2]) ||
          !std::isfinite(velocityFactor)) {
        Fatal("ExplosionType::load: explosion type <%d> has invalid scale.\n", int(id));
        return false;
      }
    }
    iff.exitChunk();
  }
  iff.exitForm();
  return true;
}
