#include "engine/graphics/Appearance.h"

#include <cstring>

#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/engine/StrDup.h"
#include "engine/graphics/ExtentTree.h"
#include "engine/engine/FileName.h"

Appearance* Appearance::cache = nullptr;

namespace {

constexpr uint32_t kEmptyForm = iffTag("EMPT");
constexpr uint32_t kNameForm = iffTag("NAME");
constexpr uint32_t kNameChunk = iffTag("NAME");
constexpr uint32_t kFirstVersion = iffTag("0000");
constexpr uint32_t kLastVersion = iffTag("0009");
constexpr int32_t kLocationRoom = 256;

}  // namespace

Appearance::Appearance(int32_t typeCode, const char* appearanceName, float appearanceScale)
    : type(typeCode), scale(appearanceScale), name(strDup(appearanceName)) {}

Appearance::~Appearance() {
  MemoryManager::free(name);
  name = nullptr;
  setExtents(nullptr);
  next = nullptr;
}

void Appearance::update(float) {}

void Appearance::setExtents(ExtentTree* newExtents) {
  if (newExtents != nullptr) newExtents->referenceCount += 1;
  if (extents != nullptr) {
    extents->referenceCount -= 1;
    if (extents->referenceCount <= 0) delete extents;
  }
  extents = newExtents;
}

void Appearance::prepareTextures() {}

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
  for (Appearance** link = &cache; *link != nullptr; link = &(*link)->next) {
    if (*link == appearance) {
      *link = appearance->next;
      break;
    }
  }
  delete appearance;
}

Appearance* Appearance::loadNamed(const char* appearanceName, float appearanceScale, bool takeReference) {
  if (appearanceName == nullptr) return nullptr;
  Appearance* found = nullptr;
  for (Appearance* entry = cache; entry != nullptr; entry = entry->next) {
    if (entry->scale == appearanceScale && entry->name != nullptr && std::strcmp(entry->name, appearanceName) == 0) {
      found = entry;
      break;
    }
  }
  if (found == nullptr) {
    Iff iff(FileName(FT_MESH, appearanceName).get(), 0);
    found = create(appearanceName, iff, appearanceScale);
    if (found != nullptr) {
      found->next = cache;
      cache = found;
    }
  }
  if (takeReference) addRef(found);
  return found;
}

Appearance* Appearance::create(const char* appearanceName, Iff& iff, float appearanceScale) {
  if (!iff.enterForm()) return nullptr;
  const uint32_t formType = iff.getFormType();
  Appearance* result = nullptr;
  if (formType == kEmptyForm) {
    result = nullptr;
  } else if (formType == kNameForm) {
    if (iff.seek(kNameChunk, Iff::kChunkOnly | Iff::kEnter)) {
      char* other = iff.readString(nullptr);
      iff.exitChunk();
      if (other != nullptr) result = loadNamed(other, appearanceScale, false);
      MemoryManager::free(other);
    } else {
      char location[kLocationRoom];
      Fatal("Appearance::create - (DB) NAME form without its NAME chunk (%s)",
            iff.describeLocation(location, kLocationRoom));
    }
  } else if (formType >= kFirstVersion && formType <= kLastVersion &&
             ((formType & 0xff) >= '0' && (formType & 0xff) <= '9')) {
    result = create(appearanceName, iff, appearanceScale);
  }
  iff.exitForm();
  return result;
}
