/*
 * Loads, shares and destroys appearances. loadNamed answers from the cache or opens the file and
 * calls make, which goes through the game's hook or straight to create; create picks the kind by
 * form type, and a NAME form sends it back into loadNamed. The loading stack and the count of open
 * forms bound that recursion. A new appearance starts with no references, and release is what
 * unlinks and deletes it.
 */
#include "engine/graphics/Appearance.h"

#include <cstring>

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/graphics/CompositeAppearance.h"
#include "engine/graphics/MeshAppear.h"

// The cache link is not counted as a reference. An appearance loaded without taking one stays here
// at count 0 until some holder's release brings the count to zero or below.
Appearance* Appearance::cache = nullptr;

namespace {

constexpr uint32_t kAnimForm = iffTag("ANIM");
constexpr uint32_t kMeshForm = iffTag("MESH");
constexpr uint32_t kDetailForm = iffTag("DETA");
constexpr uint32_t kStepForm = iffTag("STEP");
constexpr uint32_t kEmptyForm = iffTag("EMPT");
constexpr uint32_t kNameForm = iffTag("NAME");
// Same tag as kNameForm; the flags given to seek tell the chunk from the form.
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kFirstVersion = iffTag("0000");
constexpr uint32_t kLastVersion = iffTag("0009");
constexpr uint32_t kHardpointForm = iffTag("HARD");
constexpr uint32_t kCollisionForm = iffTag("COLL");
constexpr int32_t kLocationRoom = 256;

constinit Appearance::CreateHook createHook = nullptr;
constinit const Appearance::HardpointHooks* hardpointHooks = nullptr;

// The appearance forms open now (nested forms and the files NAME forms lead
// to), and the names being loaded, innermost last: a NAME form that leads
// back to one of them would never end.
struct Loading {
  // Borrowed from the caller of loadNamed, who must keep the text alive until that call returns.
  const char* name;
  float scale;
};
constinit int32_t openForms = 0;
constinit Loading loading[Appearance::kMaxNesting] = {};
constinit int32_t loadingCount = 0;

}  // namespace

Appearance::Appearance(int32_t typeCode, const char* appearanceName, float appearanceScale)
    : type(typeCode), scale(appearanceScale), name(strDup(appearanceName)) {}

Appearance::~Appearance() {
  MemoryManager::free(name);
  name = nullptr;
  // In a destructor these virtual calls run this class's own versions; an override in a derived
  // kind is not reached.
  setExtents(nullptr);
  setHardpoints(nullptr);
  next = nullptr;
}

void Appearance::update(float) {}

void Appearance::setHardpoints(HardpointList* newHardpoints) {
  // Lets an appearance that never had hardpoints be destroyed while no hooks are installed.
  if (newHardpoints == nullptr && hardpoints == nullptr) return;
  if (hardpointHooks == nullptr) {
    Fatal("PB: Appearance::setHardpoints - a hardpoint list without the hardpoint hooks\n");
    return;
  }
  // Taken before the old one is dropped, so that setting the same list again cannot destroy it in
  // between.
  if (newHardpoints != nullptr) hardpointHooks->addRef(newHardpoints);
  if (hardpoints != nullptr) hardpointHooks->release(hardpoints);
  hardpoints = newHardpoints;
}

void Appearance::setExtents(ExtentTree* newExtents) {
  // Counted up first for the case where old and new are the same tree: a count of 1 goes to 2 and
  // back to 1, whereas dropping first would reach 0 and delete the tree about to be stored.
  if (newExtents != nullptr) newExtents->referenceCount += 1;
  if (extents != nullptr) {
    extents->referenceCount -= 1;
    if (extents->referenceCount <= 0) delete extents;
  }
  extents = newExtents;
}

void Appearance::prepareTextures() {}

// The base culls nothing and has no substitute shape, so it answers itself.
Appearance* Appearance::getVisible(Camera*, Object*) { return this; }

void Appearance::render(Camera*, const Xform*) {}

Appearance* Appearance::addRef(Appearance* appearance) {
  if (appearance != nullptr) appearance->referenceCount += 1;
  return appearance;
}

void Appearance::release(Appearance* appearance) {
  if (appearance == nullptr) return;
  appearance->referenceCount -= 1;
  if (appearance->referenceCount > 0) return;
  // An appearance that was never cached is simply not found here and goes straight to the delete.
  for (Appearance** link = &cache; *link != nullptr; link = &(*link)->next) {
    if (*link == appearance) {
      *link = appearance->next;
      break;
    }
  }
  delete appearance;
}

bool Appearance::isCached(const Appearance* appearance) {
  for (const Appearance* entry = cache; entry != nullptr; entry = entry->next)
    if (entry == appearance) return true;
  return false;
}

Appearance* Appearance::loadNamed(const char* appearanceName, float appearanceScale, bool takeReference) {
  if (appearanceName == nullptr) return nullptr;
  Appearance* found = nullptr;
  for (Appearance* entry = cache; entry != nullptr; entry = entry->next) {
    // The scales must be exactly equal: the same name at 1.0 and at 2.0 gives two entries.
    if (entry->scale == appearanceScale && entry->name != nullptr && std::strcmp(entry->name, appearanceName) == 0) {
      found = entry;
      break;
    }
  }
  if (found == nullptr) {
    // An appearance enters the cache only after make returns, so one still being loaded is missed
    // above and has to be looked for here. NAME forms pass the scale on unchanged, so a loop comes
    // back with the same pair.
    for (int32_t i = 0; i < loadingCount; ++i) {
      if (loading[i].scale == appearanceScale && std::strcmp(loading[i].name, appearanceName) == 0) {
        Fatal("Appearance::loadNamed - (DB) the NAME forms of \"%s\" lead back to it", appearanceName);
        return nullptr;
      }
    }
    // Also keeps the push below inside the loading array.
    if (loadingCount >= kMaxNesting) {
      Fatal("Appearance::loadNamed - (DB) \"%s\": NAME forms lead through more than %d files", appearanceName,
            kMaxNesting);
      return nullptr;
    }
    loading[loadingCount++] = Loading{appearanceName, appearanceScale};
    {
      Iff iff(FileName(FT_MESH, appearanceName).get(), 0);
      found = make(appearanceName, iff, appearanceScale);
    }
    --loadingCount;
    // A NAME form answers an appearance of another name, which its own load
    // has already cached: linking it again would make the cache point at
    // itself.
    if (found != nullptr && !isCached(found)) {
      found->next = cache;
      cache = found;
    }
  }
  if (takeReference) addRef(found);
  return found;
}

Appearance* Appearance::make(const char* appearanceName, Iff& iff, float appearanceScale) {
  // An installed hook must go on to create, not back to make, which would call the hook again
  // without end.
  return createHook != nullptr ? createHook(appearanceName, iff, appearanceScale)
                               : create(appearanceName, iff, appearanceScale);
}

void Appearance::setCreateHook(CreateHook hook) { createHook = hook; }

// Only the pointer is kept, so the table must outlive every appearance that holds a hardpoint
// list.
void Appearance::setHardpointHooks(const HardpointHooks* hooks) { hardpointHooks = hooks; }

Appearance* Appearance::create(const char* appearanceName, Iff& iff, float appearanceScale) {
  if (!iff.enterForm()) {
    // A chunk where a form belongs holds no shape; passing it keeps the
    // caller's walk over a form's blocks moving.
    iff.skip(1);
    return nullptr;
  }
  const uint32_t formType = iff.getFormType();
  // With 32 forms open, the next is refused. It is still left through exitForm, so the caller's
  // walk continues behind it.
  if (openForms >= kMaxNesting) {
    char location[kLocationRoom];
    Fatal("Appearance::create - (DB) forms nested deeper than %d (%s)", kMaxNesting,
          iff.describeLocation(location, kLocationRoom));
    iff.exitForm();
    return nullptr;
  }
  // Must be matched by the decrement below; a return added between the two would use up nesting
  // depth for good.
  ++openForms;
  Appearance* result = nullptr;
  if (formType == kMeshForm) {
    result = new (MM_HERE) MeshAppear(appearanceName, iff, appearanceScale);
  } else if (formType == kDetailForm) {
    result = new (MM_HERE) DetailAppear(appearanceName, iff, appearanceScale);
  } else if (formType == kStepForm) {
    result = new (MM_HERE) StepAppear(appearanceName, iff, appearanceScale);
  } else if (formType == kAnimForm) {
    result = new (MM_HERE) AnimAppear(appearanceName, iff, appearanceScale);
  } else if (formType == kEmptyForm) {
    result = nullptr;
  } else if (formType == kNameForm) {
    if (iff.seek(kNameChunk, Iff::kChunkOnly | Iff::kEnter)) {
      char* other = iff.readString(nullptr);
      iff.exitChunk();
      // No reference is taken, since create hands out its result uncounted. The result keeps its
      // own name, so asking for the outer name again reads that file again.
      if (other != nullptr) result = loadNamed(other, appearanceScale, false);
      // Freed only now, because the loading stack pointed at this text during the call.
      MemoryManager::free(other);
    } else {
      char location[kLocationRoom];
      Fatal("Appearance::create - (DB) NAME form without its NAME chunk (%s)",
            iff.describeLocation(location, kLocationRoom));
    }
  } else if (formType >= kFirstVersion && formType <= kLastVersion) {
    // A version form is a wrapper: the shape is the next form inside it. A 0003 form around a MESH
    // form runs create twice, with openForms at 1 and then 2.
    result = make(appearanceName, iff, appearanceScale);
  }
  --openForms;
  iff.exitForm();
  return result;
}

// Works on the form the Iff is in now and needs scale and name already set by the constructor.
// Each part is optional, and one that is entered is left again before the next is sought.
void Appearance::loadParts(Iff& iff) {
  if (iff.seek(kHardpointForm, Iff::kFormOnly | Iff::kEnter)) {
    if (hardpointHooks != nullptr) {
      setHardpoints(hardpointHooks->load(iff));
    } else {
      DebugMessage("Appearance::loadParts %s: no hardpoint hooks, FORM HARD passed over\n", name ? name : "");
    }
    iff.exitForm();
  }
  if (iff.seek(kCollisionForm, Iff::kFormOnly | Iff::kEnter)) {
    auto* tree = new (MM_HERE) ExtentTree;
    tree->load(iff);
    // A collision volume belongs to the shape as loaded, at its scale.
    tree->scale(scale);
    // Takes this appearance's reference on the tree and drops extents set earlier.
    setExtents(tree);
    iff.exitForm();
  }
}
