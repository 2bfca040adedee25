/*
 * Reads the list of viewable objects from a tagged file and builds a 3D model from an entry on
 * request. The file is walked form by form: each object form becomes a record with its number, its
 * appearance name and the parts to attach. The records sit in one list shared by the whole module,
 * which a load empties before it reads. Building a model looks its record up by number, so a load
 * has to come first.
 */
#include "game/frontend/CViewerObjectManager.h"

#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Appearance.h"
#include "engine/graphics/Object.h"
#include "game/flight/HardpointList.h"

namespace {

constexpr uint32_t kListForm = iffTag("LIST");
constexpr uint32_t kObjectForm = iffTag("OBJ ");
constexpr uint32_t kDataChunk = iffTag("DATA");
constexpr uint32_t kChildForm = iffTag("CHLD");
constexpr int32_t kLocationRoom = 256;
constexpr float kModelScale = 1.0f;

// Adding, reloading or freeing can move or destroy the records, so a pointer from find must not be
// kept across any of these.
std::vector<CViewerObjectManager::Record> records;

// A NUL-terminated name from the entered chunk, into text; false after the
// fatal report of a name that runs past its chunk.
bool readName(Iff& iff, const char* what, std::string& text) {
  char location[kLocationRoom];
  if (iff.getChunkBytesLeft() <= 0) {
    Fatal("CViewerObjectManager::load - (DB) %s missing (%s)", what, iff.describeLocation(location, kLocationRoom));
    return false;
  }
  // Given no buffer, readString hands back a block that has to be freed here, once text holds its
  // own copy.
  char* name = iff.readString(nullptr);
  if (name == nullptr) return false;
  text = name;
  MemoryManager::free(name);
  return true;
}

// Passes over a block the list does not use; false after the fatal report
// of one that cannot be passed (a broken length), which would stop the walk.
bool skipBlock(Iff& iff) {
  if (iff.skip(1)) return true;
  char location[kLocationRoom];
  Fatal("CViewerObjectManager::load - (DB) broken block (%s)", iff.describeLocation(location, kLocationRoom));
  return false;
}

bool readChildren(Iff& iff, CViewerObjectManager::Record& record) {
  while (!iff.atEndOfForm()) {
    // The tag is tested first, so only a DATA chunk is entered. Whatever is not entered must be
    // skipped, or the loop would look at the same block for ever.
    if (iff.getCurrentTag() != kDataChunk || !iff.enterChunk()) {
      if (!skipBlock(iff)) return false;
      continue;
    }
    CViewerObjectManager::Child child;
    if (!readName(iff, "child appearance name", child.appearance) ||
        !readName(iff, "child hardpoint name", child.hardpoint))
      return false;
    record.children.push_back(std::move(child));
    iff.exitChunk();
  }
  return true;
}

// The record is built in a local variable and joins the list as the last step, so an object that
// fails halfway leaves no partial entry.
bool readObject(Iff& iff) {
  char location[kLocationRoom];
  if (!iff.seek(kDataChunk, Iff::kChunkOnly | Iff::kEnter)) {
    Fatal("CViewerObjectManager::load - (DB) object without CHUNK DATA (%s)",
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  CViewerObjectManager::Record record;
  // The number takes 4 bytes. A chunk of 3 is reported here, while one of exactly 4 passes and is
  // then reported by readName, because no byte is left for the name.
  if (iff.getChunkLength() < 4) {
    Fatal("CViewerObjectManager::load - (DB) CHUNK DATA of %d bytes, at least 4 needed (%s)",
          int(iff.getChunkLength()), iff.describeLocation(location, kLocationRoom));
    return false;
  }
  record.number = iff.readInt32();
  if (!readName(iff, "appearance name", record.appearance)) return false;
  iff.exitChunk();
  // find stops at the first match, so a second record with the same number could never be reached.
  if (CViewerObjectManager::find(record.number) != nullptr) {
    Fatal("CViewerObjectManager::load - (DB) object %d given twice (%s)", int(record.number),
          iff.describeLocation(location, kLocationRoom));
    return false;
  }
  if (iff.seek(kChildForm, Iff::kFormOnly | Iff::kEnter)) {
    // The result is held back until the form is left, so the reader steps out of it after a
    // failure too.
    const bool read = readChildren(iff, record);
    iff.exitForm();
    if (!read) return false;
  }
  records.push_back(std::move(record));
  return true;
}

}  // namespace

void CViewerObjectManager::load() {
  Iff iff(FileName(FT_GAME, kFileName).get(), 0);
  load(iff);
}

bool CViewerObjectManager::load(Iff& iff) {
  // The old list goes before the new file is looked at, so a load that fails does not bring it
  // back.
  free();
  char location[kLocationRoom];
  iff.goToTop();
  if (!iff.seek(kListForm, Iff::kFormOnly | Iff::kEnter)) {
    Fatal("CViewerObjectManager::load - (DB) no FORM LIST (%s)", iff.describeLocation(location, kLocationRoom));
    return false;
  }
  while (!iff.atEndOfForm()) {
    if (iff.getCurrentTag() != kObjectForm || !iff.enterForm()) {
      if (!skipBlock(iff)) return false;
      continue;
    }
    const bool read = readObject(iff);
    iff.exitForm();
    if (!read) return false;
  }
  iff.exitForm();
  return true;
}

void CViewerObjectManager::free() {
  // clear keeps the vector's storage, and shrink_to_fit asks for that to be released as well.
  records.clear();
  records.shrink_to_fit();
}

const CViewerObjectManager::Record* CViewerObjectManager::find(int32_t number) {
  for (const Record& record : records)
    if (record.number == number) return &record;
  return nullptr;
}

int32_t CViewerObjectManager::getCount() { return int32_t(records.size()); }

Object* CViewerObjectManager::createViewerObject(int32_t number) {
  const Record* record = find(number);
  if (record == nullptr) {
    Fatal("CViewerObjectManager::createViewerObject object %i not found\n", int(number));
    return nullptr;
  }
  auto* model = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
  model->setAppearanceByName(record->appearance.c_str(), kModelScale);
  Appearance* appearance = model->getAppearance();
  if (appearance != nullptr) appearance->prepareTextures();
  const HardpointList* hardpoints = appearance != nullptr ? appearance->getHardpoints() : nullptr;
  for (const Child& entry : record->children) {
    auto* child = new (MM_HERE) Object(OBJECT_PLAIN, nullptr, nullptr, 0);
    child->setAppearanceByName(entry.appearance.c_str(), kModelScale);
    if (child->getAppearance() != nullptr) child->getAppearance()->prepareTextures();
    int32_t index = 0;
    if (hardpoints != nullptr && hardpoints->find(entry.hardpoint.c_str(), &index)) {
      // The local transform is written in place, so the world transform has to be brought up to
      // date by hand.
      child->localTransform() = hardpoints->get(index).transform;
      child->updateWorldTransform();
    }
    model->addChild(child, true);
  }
  return model;
}
