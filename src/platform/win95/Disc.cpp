// Game discs: the install directory and the disc directory, the archive sets
// of the discs, and which disc is mounted. Each disc carries a marker file
// and its own numbered archives; a copy in the install directory is
// preferred over the one on the disc. A missing archive is skipped without a
// message, so a partial installation works while every file is found in some
// source. Main thread only.
#include <cstdio>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/StrDup.h"
#include "platform/win95/FileStreamer.h"
#include "platform/win95/TreeFile.h"

namespace {

constexpr int32_t kPatchPriority = 10;
constexpr int32_t kArchivePriority = 0;
constexpr int32_t kFirstDisc = 1;
constexpr int32_t kLastDisc = 3;
constexpr int32_t kArchivesPerDisc = 4;

constexpr const char* kPatchArchive = "patch.tre";
constexpr const char* kSharedArchives[] = {"special.tre", "data.tre",  "speech.tre", "language.tre",
                                           "gf.tre",      "movies.tre", "music.tre"};
constexpr const char* kDiscArchives[kLastDisc][kArchivesPerDisc] = {
    {"speech1.tre", "movies1.tre", "music1.tre", "gf1.tre"},
    {"speech2.tre", "movies2.tre", "music2.tre", "gf2.tre"},
    {"speech3.tre", "movies3.tre", "music3.tre", "gf3.tre"},
};

struct MountedTreeFile {
  char* path;
  MountedTreeFile* next;
};

constinit char* installDirectory = nullptr;
constinit char* discDirectory = nullptr;
constinit int32_t neededDisc = 0;
constinit int32_t mountedDisc = 0;
constinit MountedTreeFile* mounted = nullptr;

void replaceCopy(char*& copy, const char* text) {
  MemoryManager::free(copy);
  copy = strDup(text);
}

// The directories are settings and trusted; the names of the archives and
// markers in them are looked up in any case (host/Files.h), so each goes to
// the file streamer apart from its directory.
bool existsIn(const char* directory, const char* name) {
  return directory && fs::exists(directory, name);
}

void mountFrom(const char* directory, const char* name, int32_t priority) {
  if (!existsIn(directory, name)) return;
  // The node keeps the path the archive is known by: that is the name it is
  // removed by.
  char* path = TreeFile::joinPath(directory, name);
  if (!path) return;
  mounted = new (MM_HERE) MountedTreeFile{path, mounted};
  TreeFile::addArchive(directory, name, priority);
}

void mountPreferred(const char* name, int32_t priority) {
  if (existsIn(installDirectory, name))
    mountFrom(installDirectory, name, priority);
  else if (existsIn(discDirectory, name))
    mountFrom(discDirectory, name, priority);
}

}  // namespace

void TreeFile::setInstallDirectory(const char* directory) {
  replaceCopy(installDirectory, directory);
}

void TreeFile::setDiscDirectory(const char* directory) {
  replaceCopy(discDirectory, directory);
}

void TreeFile::setMountedDisc(int32_t disc) {
  mountedDisc = disc;
}

int32_t TreeFile::getMountedDisc() {
  return mountedDisc;
}

void TreeFile::setNeededDisc(int32_t disc) {
  neededDisc = disc;
}

int32_t TreeFile::getNeededDisc() {
  return neededDisc;
}

void TreeFile::mountAll() {
  mountFrom(installDirectory, kPatchArchive, kPatchPriority);
  for (const char* name : kSharedArchives) mountPreferred(name, kArchivePriority);
  if (neededDisc >= kFirstDisc && neededDisc <= kLastDisc) {
    mountedDisc = neededDisc;
    for (const char* name : kDiscArchives[neededDisc - 1]) mountPreferred(name, kArchivePriority);
  }
}

void TreeFile::unmountAll() {
  while (MountedTreeFile* node = mounted) {
    mounted = node->next;
    TreeFile::removeArchive(node->path);
    MemoryManager::free(node->path);
    delete node;
  }
}

bool TreeFile::diskPresent(int32_t disc) {
  if (!discDirectory) return false;
  char marker[32];
  std::snprintf(marker, sizeof marker, "disk%i.id", static_cast<int>(disc));
  return fs::exists(discDirectory, marker);
}

void TreeFile::releaseDiscs() {
  unmountAll();
  MemoryManager::free(installDirectory);
  installDirectory = nullptr;
  MemoryManager::free(discDirectory);
  discDirectory = nullptr;
}
