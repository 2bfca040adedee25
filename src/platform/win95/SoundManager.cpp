/*
 * Keeps a doubly linked list of live sounds and a list of threads that still have to end, both in
 * one static ManagerState. addLive puts a sound on the first list, evicting another if there is no
 * room, and update later walks it to refresh volumes, drop finished sounds and reap ended threads.
 * The sound list is changed without a lock; the mutex covers the thread list. install has to come
 * before registerThread, which needs the lock made there, and remove deletes the sounds before it
 * removes the sound classes.
 */
#include "platform/win95/SoundManager.h"

#include "engine/engine/ExitChain.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/ui/MenuSound.h"
#include "host/Sync.h"
#include "host/Thread.h"
#include "platform/win95/MenuSoundPlayer.h"
#include "platform/win95/Sound.h"
#include "platform/win95/Sound3D.h"
#include "platform/win95/Sound3pt.h"

namespace {

struct ThreadNode {
  host::Thread* thread;
  ThreadNode* next;
};

// head and count change together in link and unlink. A null mutex tells registerThread and
// removeDeadThreads that there is no registry to work on.
struct ManagerState {
  bool installed = false;
  Sound* head = nullptr;
  int32_t count = 0;
  host::RecursiveLock* mutex = nullptr;
  ThreadNode* threads = nullptr;
};

constinit ManagerState manager;

// A sound alone on the list has two null links, so the comparison with head is what tells it from
// an unlisted one.
bool onList(const Sound* sound) { return sound->previous || sound->next || manager.head == sound; }

void link(Sound* sound) {
  sound->previous = nullptr;
  sound->next = manager.head;
  if (manager.head) manager.head->previous = sound;
  manager.head = sound;
  sound->addActive();
  ++manager.count;
}

// The sound must be on the list. An unlisted one has no previous, so the else branch would
// overwrite head with null and lose every live sound. Clearing both links makes onList answer
// false afterwards.
void unlink(Sound* sound) {
  if (sound->previous) {
    sound->previous->next = sound->next;
  } else {
    manager.head = sound->next;
  }
  if (sound->next) sound->next->previous = sound->previous;
  sound->previous = nullptr;
  sound->next = nullptr;
  sound->removeActive();
  --manager.count;
}

// Evicts the live sound of the newcomer's kind with the lowest priority
// below the newcomer's (the newest of equals); priority 3 may also go
// beyond the limit.
bool makeRoom(Sound* newcomer) {
  if (newcomer->getLimit() == 0) return false;
  Sound* victim = nullptr;
  for (Sound* sound = manager.head; sound; sound = sound->next) {
    if (sound->kind != newcomer->kind || sound->priority >= newcomer->priority) continue;
    // The strict comparison keeps the first sound found among equals. With live priorities 2, 1, 1
    // from the head and a newcomer of 2, the 2 is skipped and the first 1 becomes the victim.
    if (!victim || sound->priority < victim->priority) victim = sound;
  }
  if (!victim) return newcomer->priority == Sound::kPriorityBeyondLimit;
  victim->stop();
  // Checked again after stop, because unlinking a sound that has already left the list would
  // damage head.
  if (onList(victim)) unlink(victim);
  if (victim->deleteWhenDone) delete victim;
  return true;
}

}  // namespace

void SoundManager::install() {
  if (manager.installed) return;
  ExitChain::add("soundman", SoundManager::remove, true);
  manager.head = nullptr;
  manager.count = 0;
  Sound::install();
  Sound3D::install();
  Sound3pt::install();
  manager.mutex = new (MM_HERE) host::RecursiveLock;
  manager.installed = true;
  MenuSound::install(&MenuSoundPlayer::instance());
}

void SoundManager::remove() {
  // A fatal exit only silences: the device goes with "dsound", and the
  // threads with the process.
  if (ExitChain::isFatal()) return;
  if (MenuSound::current() == &MenuSoundPlayer::instance()) MenuSound::install(nullptr);
  stopAndDeleteAll();
  Sound3pt::remove();
  Sound3D::remove();
  Sound::remove();
  manager.installed = false;

  if (!manager.mutex->lockFor(kRemoveWaitMs)) {
    Fatal("%sremove() !get hMutex (%d)", kErrorPrefix, kWaitTimeout);
    return;
  }
  int32_t count = 0;
  for (ThreadNode* node = manager.threads; node; node = node->next) ++count;
  if (count > 0) {
    auto* handles = static_cast<host::Thread**>(MemoryManager::alloc(sizeof(host::Thread*) * size_t(count), MM_HERE));
    int32_t at = 0;
    for (ThreadNode* node = manager.threads; node; node = node->next) handles[at++] = node->thread;
    const bool ended = host::waitAllThreads(handles, count, kThreadsWaitMs);
    MemoryManager::free(handles);
    if (!ended) {
      manager.mutex->unlock();
      Fatal("%sremove() !waitformultipleobjects failed (%d)", kErrorPrefix, kWaitTimeout);
      return;
    }
  }
  while (ThreadNode* node = manager.threads) {
    manager.threads = node->next;
    host::joinThread(node->thread);
    delete node;
  }
  manager.mutex->unlock();
  delete manager.mutex;
  manager.mutex = nullptr;
}

int32_t SoundManager::addLive(Sound* sound) {
  if (!sound) return kRefused;
  sound->setCurPos(0);
  if (sound->stillPlaying()) return kStillPlaying;
  // A sound that ended but was not yet reaped is still linked. Taking it off first keeps link from
  // inserting it twice and pairs its earlier addActive with a removeActive.
  if (onList(sound)) unlink(sound);
  if (!sound->canStart() && !makeRoom(sound)) return kRefused;
  link(sound);
  return kMadeLive;
}

void SoundManager::removeLive(Sound* sound) {
  if (sound && onList(sound)) unlink(sound);
}

void SoundManager::update() {
  for (Sound* sound = manager.head; sound;) {
    // Read before the sound may be unlinked, which clears next, or deleted.
    Sound* following = sound->next;
    if (sound->stillPlaying()) {
      sound->applyVolume();
    } else {
      if (onList(sound)) unlink(sound);
      if (sound->deleteWhenDone) delete sound;
    }
    sound = following;
  }
  // Cleared after the walk, once the sounds still playing have had their applyVolume call.
  Sound::clearMasterVolumeChanged();
  if (Sound3D* listener = Sound3D::listener()) listener->applyVolume();
  removeDeadThreads();
}

void SoundManager::stopAll() {
  for (Sound* sound = manager.head; sound;) {
    Sound* following = sound->next;
    if (sound->deleteWhenDone) {
      delete sound;
    } else {
      sound->stop();
      if (onList(sound)) unlink(sound);
    }
    sound = following;
  }
}

void SoundManager::stopOne(Sound* sound) {
  if (!sound) return;
  sound->stop();
  if (onList(sound)) unlink(sound);
}

void SoundManager::stopAndDeleteAll() {
  // Reads head afresh each turn, since every turn takes the current head off the list.
  while (Sound* sound = manager.head) {
    sound->stop();
    if (onList(sound)) unlink(sound);
    delete sound;
  }
}

void SoundManager::registerThread(host::Thread* thread) {
  if (!manager.mutex || !manager.mutex->lockFor(kRegisterWaitMs)) {
    Fatal("'%sregisterThread (%d)", kErrorPrefix, kWaitTimeout);
    return;
  }
  manager.threads = new (MM_HERE) ThreadNode{thread, manager.threads};
  manager.mutex->unlock();
}

void SoundManager::removeDeadThreads() {
  if (!manager.mutex) return;
  if (!manager.mutex->lockFor(kReapWaitMs)) {
    Fatal("%sremoveDeadThreads (%d)", kErrorPrefix, kWaitTimeout);
    return;
  }
  // link points at the pointer that leads to the current node, at first manager.threads itself, so
  // removal needs no special case for the first node. After a removal it stays put, because it
  // already leads to the next node.
  for (ThreadNode** link = &manager.threads; *link;) {
    ThreadNode* node = *link;
    if (host::threadEnded(node->thread)) {
      *link = node->next;
      host::joinThread(node->thread);
      delete node;
    } else {
      link = &node->next;
    }
  }
  manager.mutex->unlock();
}

Sound* SoundManager::liveHead() { return manager.head; }
int32_t SoundManager::liveCount() { return manager.count; }
bool SoundManager::installed() { return manager.installed; }

int32_t SoundManager::registeredThreads() {
  int32_t count = 0;
  for (ThreadNode* node = manager.threads; node; node = node->next) ++count;
  return count;
}
