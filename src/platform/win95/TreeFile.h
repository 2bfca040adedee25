// The tree-file system: a relative data path (as FileName builds it,
// "mesh\arrow.iff") is looked up in an ordered set of sources, ".tre"
// archives and search directories, each with a priority. The first source in
// order that holds the path supplies the file: higher priorities first, and
// among equal priorities the source added last. Files are read through the
// file streamer, on handles of this module (30 at most).
//
// Archives are untrusted: their directories are checked when they are added
// (TreeFileDirectory.h) and a broken archive or compressed entry is a fatal
// report. A compressed entry is expanded once when it is opened and then
// reads, seeks and tells like a plain file. Names in search directories are
// confined to the directory (host/Files.h); a name that may not be looked up
// there is simply not found. Archive files are looked up the same way: the
// directory they are in is trusted, their own name is matched in any case,
// so "DATA.TRE" on disk is the game's "data.tre".
//
// Any thread may open, read and close once the module is installed (the
// reading thread needs its PerThreadData); one lock guards the tables. The
// game discs (Disc.cpp) mount and unmount their archives here, main thread
// only.
#pragma once

#include <cstdint>
#include <utility>

class TreeFile {
 public:
  static constexpr int32_t kMaxArchives = 20;
  static constexpr int32_t kMaxSearchDirectories = 20;
  static constexpr int32_t kMaxOpenFiles = 30;

  // Clears the tables and adds the exit-chain record "TreeFile system".
  static void install();
  static void remove();

  // A directory searched for data files; a null path is ignored, and so is
  // a 21st directory.
  static void addSearchDirectory(const char* directory, int32_t priority);
  // A ".tre" archive searched for data files; a missing or broken archive is
  // fatal. The path is trusted up to its last separator; the archive's own
  // name after it is looked up in any case. The archive is known by the path
  // as given.
  static void addArchive(const char* fileName, int32_t priority);
  // The archive `name` in the trusted `directory`; it is known by
  // joinPath(directory, name).
  static void addArchive(const char* directory, const char* name, int32_t priority);
  // Unmounts the archive added under exactly that path; others are ignored.
  static void removeArchive(const char* fileName);

  // What a source is, for queries: an archive or a search directory, the
  // path it was added with ("\" ended for a directory) and its priority.
  struct SourceInfo {
    bool archive;
    const char* path;
    int32_t priority;
  };
  // The mounted sources in search order; answers how many there are and
  // fills at most `capacity` of them.
  static int32_t getSources(SourceInfo* sources, int32_t capacity);
  // The source that holds the path (its place in search order, as
  // getSources lists them) or -1; for an archive the entry's index too.
  static int32_t find(const char* path, int32_t* entryIndex = nullptr);
  static bool exists(const char* path);

  // A handle, or -1 when no source holds the path or all handles are in use.
  static int32_t open(const char* path);
  static int32_t length(int32_t handle);
  static int32_t tell(int32_t handle);
  // Reads up to size + secondSize bytes from the position into the two
  // pieces in order; the position advances by what was delivered.
  static int32_t read(int32_t handle, int32_t priority, void* buffer, int32_t size, void* second = nullptr,
                      int32_t secondSize = 0);
  // Warms the file streamer's cache at the offset (from the file's start);
  // nothing is delivered.
  static void readAsync(int32_t handle, int32_t priority, int32_t offset, int32_t count);
  // mode 0 from the start, 1 from the position, 2 from the end; the new
  // position, kept between 0 and the length.
  static int32_t seek(int32_t handle, int32_t offset, int32_t mode);
  static void close(int32_t handle);

  // Game discs (Disc.cpp). The install directory and the disc directory are
  // trusted paths (copies are kept; null forgets them).
  static void setInstallDirectory(const char* directory);
  static void setDiscDirectory(const char* directory);
  static void setMountedDisc(int32_t disc);
  static int32_t getMountedDisc();
  static void setNeededDisc(int32_t disc);
  static int32_t getNeededDisc();
  // Mounts "patch.tre", the shared archives and the needed disc's archives,
  // each from the install directory when it is there, else from the disc.
  static void mountAll();
  // Removes every archive mountAll mounted.
  static void unmountAll();
  // The disc's marker file "disk<n>.id" is in the disc directory.
  static bool diskPresent(int32_t disc);
  // Game::remove's last step: unmounts and forgets both directories.
  static void releaseDiscs();

  // The directory, "\" unless it already ends with a separator, then the
  // name: the path an archive mounted from a directory is known by. Heap text
  // (MemoryManager::free), null when out of memory.
  static char* joinPath(const char* directory, const char* name);
};

// An open handle that closes itself at the end of its scope, for readers
// that open, read and close in one place. It holds -1 when TreeFile::open
// found nothing (or had no handle left).
class TreeFileHandle {
 public:
  explicit TreeFileHandle(const char* path) : handle_(TreeFile::open(path)) {}
  ~TreeFileHandle() { close(); }
  TreeFileHandle(TreeFileHandle&& other) noexcept : handle_(std::exchange(other.handle_, -1)) {}
  TreeFileHandle& operator=(TreeFileHandle&& other) noexcept {
    if (this != &other) {
      close();
      handle_ = std::exchange(other.handle_, -1);
    }
    return *this;
  }
  TreeFileHandle(const TreeFileHandle&) = delete;
  TreeFileHandle& operator=(const TreeFileHandle&) = delete;

  bool isOpen() const { return handle_ >= 0; }
  int32_t get() const { return handle_; }
  // Closes it now (TreeFile::close); nothing when it is not open.
  void close() {
    if (handle_ >= 0) TreeFile::close(std::exchange(handle_, -1));
  }
  // Hands the handle on: the caller closes it.
  int32_t release() { return std::exchange(handle_, -1); }

 private:
  int32_t handle_;
};
