// Name resolution walks the name one component at a time from the root, so
// nothing the name holds can step outside it: the refused forms are caught
// before any file-system call, and each component is looked up only inside
// the directory already reached.
#include "host/Files.h"

#include <dirent.h>
#include <fcntl.h>
#include <sys/stat.h>
#include <sys/uio.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <vector>

namespace host {

class File {
 public:
  explicit File(int descriptor) : descriptor_(descriptor) {}
  ~File() { ::close(descriptor_); }
  File(const File&) = delete;
  File& operator=(const File&) = delete;

  int descriptor() const { return descriptor_; }
  int64_t size = 0;

 private:
  int descriptor_;
};

namespace {

bool isSeparator(char c) {
  return c == '\\' || c == '/';
}

char foldAscii(char c) {
  return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
}

bool equalNoCase(const char* a, const char* b) {
  for (;; ++a, ++b) {
    if (foldAscii(*a) != foldAscii(*b)) return false;
    if (*a == 0) return true;
  }
}

std::string translateSeparators(const char* path) {
  std::string out = path ? path : "";
  for (char& c : out) {
    if (c == '\\') c = '/';
  }
  return out;
}

// The root as a directory prefix: "" for the current directory, else the
// root with one trailing "/".
std::string rootPrefix(const char* root) {
  std::string prefix = translateSeparators(root);
  if (!prefix.empty() && prefix.back() != '/') prefix += '/';
  return prefix;
}

// Splits a data name into its components; false when the name is refused.
bool splitName(const char* name, std::vector<std::string>& components) {
  components.clear();
  if (!name || !*name) return false;
  if (isSeparator(name[0])) return false;  // absolute
  if (std::strchr(name, ':')) return false;  // a drive letter or a stream name
  const char* start = name;
  for (const char* p = name;; ++p) {
    if (*p == 0 || isSeparator(*p)) {
      std::string component(start, p);
      if (component.empty() || component == "..") return false;
      if (component != ".") components.push_back(std::move(component));
      if (*p == 0) break;
      start = p + 1;
    }
  }
  return !components.empty();
}

bool pathExists(const std::string& path) {
  struct stat info;
  return ::stat(path.empty() ? "." : path.c_str(), &info) == 0;
}

// The entry of the directory that the component names: the exact case when
// it exists, else the byte-wise smallest entry that folds alike; "" if none.
std::string matchComponent(const std::string& directory, const std::string& component) {
  if (pathExists(directory + component)) return component;
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return {};
  std::string best;
  while (const dirent* entry = ::readdir(dir)) {
    if (!equalNoCase(entry->d_name, component.c_str())) continue;
    // strcmp compares as unsigned bytes.
    if (best.empty() || std::strcmp(entry->d_name, best.c_str()) < 0) best = entry->d_name;
  }
  ::closedir(dir);
  return best;
}

// Resolves every component but the last; the directory prefix reached, with
// the last component left in `last`. False when a directory is missing.
bool resolveParent(const char* root, const char* name, std::string& directory, std::string& last) {
  std::vector<std::string> components;
  if (!splitName(name, components)) return false;
  directory = rootPrefix(root);
  for (size_t i = 0; i + 1 < components.size(); ++i) {
    const std::string match = matchComponent(directory, components[i]);
    if (match.empty()) return false;
    directory += match;
    directory += '/';
  }
  last = components.back();
  return true;
}

std::string resolve(const char* root, const char* name) {
  std::string directory;
  std::string last;
  if (!resolveParent(root, name, directory, last)) return {};
  const std::string match = matchComponent(directory, last);
  if (match.empty()) return {};
  return directory + match;
}

bool isRegularFile(const std::string& path) {
  struct stat info;
  return !path.empty() && ::stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode);
}

File* openPath(const std::string& path) {
  if (path.empty()) return nullptr;
  const int descriptor = ::open(path.c_str(), O_RDONLY | O_CLOEXEC);
  if (descriptor < 0) return nullptr;
  struct stat info;
  if (::fstat(descriptor, &info) != 0 || !S_ISREG(info.st_mode)) {
    ::close(descriptor);
    return nullptr;
  }
  File* file = new File(descriptor);
  file->size = static_cast<int64_t>(info.st_size);
  return file;
}

bool writeAll(int descriptor, const uint8_t* data, size_t size) {
  while (size > 0) {
    const ssize_t written = ::write(descriptor, data, size);
    if (written < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (written == 0) return false;
    data += written;
    size -= static_cast<size_t>(written);
  }
  return true;
}

void setError(std::string* error, const std::string& text) {
  if (error) *error = text + ": " + std::strerror(errno);
}

}  // namespace

File* openDataFile(const char* root, const char* name) {
  return openPath(resolve(root, name));
}

File* openTrustedFile(const char* path) {
  if (!path || !*path) return nullptr;
  return openPath(translateSeparators(path));
}

void closeFile(File* file) {
  delete file;
}

bool dataFileExists(const char* root, const char* name) {
  return isRegularFile(resolve(root, name));
}

bool trustedFileExists(const char* path) {
  if (!path || !*path) return false;
  return isRegularFile(translateSeparators(path));
}

int64_t fileSize(const File* file) {
  return file->size;
}

int64_t readFileAt(File* file, int64_t offset, void* buffer, size_t count) {
  if (offset < 0) {
    errno = EINVAL;
    return -1;
  }
  auto* out = static_cast<uint8_t*>(buffer);
  size_t done = 0;
  while (done < count) {
    const ssize_t got = ::pread(file->descriptor(), out + done, count - done, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += static_cast<size_t>(got);
  }
  return static_cast<int64_t>(done);
}

int64_t readFileAtInto(File* file, int64_t offset, const ReadPiece* pieces, int count) {
  if (offset < 0 || count < 0 || count > kMaxReadPieces) {
    errno = EINVAL;
    return -1;
  }
  iovec vectors[kMaxReadPieces];
  for (int i = 0; i < count; ++i) vectors[i] = iovec{pieces[i].buffer, pieces[i].count};
  // A short answer that is not the end of the file (a signal, a large
  // request) goes on from where it stopped.
  iovec* next = vectors;
  int left = count;
  int64_t done = 0;
  while (left > 0) {
    const ssize_t got = ::preadv(file->descriptor(), next, left, static_cast<off_t>(offset + done));
    if (got < 0) {
      if (errno == EINTR) continue;
      return -1;
    }
    if (got == 0) break;
    done += got;
    size_t rest = static_cast<size_t>(got);
    while (left > 0 && rest >= next->iov_len) {
      rest -= next->iov_len;
      ++next;
      --left;
    }
    if (left > 0) {
      next->iov_base = static_cast<uint8_t*>(next->iov_base) + rest;
      next->iov_len -= rest;
    }
  }
  return done;
}

std::string resolveDataPath(const char* root, const char* name) {
  return resolve(root, name);
}

bool dataNameAllowed(const char* name) {
  std::vector<std::string> components;
  return splitName(name, components);
}

bool writeFileAtomically(const char* root, const char* name, const void* data, size_t size, std::string* error) {
  std::string directory;
  std::string last;
  if (!resolveParent(root, name, directory, last)) {
    errno = ENOENT;
    setError(error, std::string("no directory for ") + (name ? name : "(null)"));
    return false;
  }
  // A file that exists under another case is the one written.
  const std::string existing = matchComponent(directory, last);
  const std::string target = directory + (existing.empty() ? last : existing);

  static std::atomic<uint32_t> counter{0};
  const std::string temporary = target + ".tmp" + std::to_string(::getpid()) + "." + std::to_string(counter++);
  const int descriptor = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, 0666);
  if (descriptor < 0) {
    setError(error, "cannot create " + temporary);
    return false;
  }
  bool ok = writeAll(descriptor, static_cast<const uint8_t*>(data), size);
  if (!ok) setError(error, "short write to " + temporary);
  if (ok && ::fsync(descriptor) != 0) {
    setError(error, "cannot flush " + temporary);
    ok = false;
  }
  if (::close(descriptor) != 0 && ok) {
    setError(error, "cannot close " + temporary);
    ok = false;
  }
  if (ok && ::rename(temporary.c_str(), target.c_str()) != 0) {
    setError(error, "cannot rename " + temporary + " to " + target);
    ok = false;
  }
  if (!ok) ::unlink(temporary.c_str());
  return ok;
}

namespace {

// The birth time through statx where the kernel and the file system keep
// one; the modification time else.
int64_t fileTime(const std::string& path) {
#ifdef STATX_BTIME
  struct statx extended;
  if (::statx(AT_FDCWD, path.c_str(), 0, STATX_BTIME | STATX_MTIME, &extended) == 0) {
    if (extended.stx_mask & STATX_BTIME) return static_cast<int64_t>(extended.stx_btime.tv_sec);
    return static_cast<int64_t>(extended.stx_mtime.tv_sec);
  }
#endif
  struct stat info;
  if (::stat(path.c_str(), &info) != 0) return 0;
  return static_cast<int64_t>(info.st_mtime);
}

bool endsWithNoCase(const char* name, const char* ending) {
  const size_t length = std::strlen(name);
  const size_t endLength = std::strlen(ending);
  return length >= endLength && equalNoCase(name + length - endLength, ending);
}

}  // namespace

std::vector<ListedFile> listDataFiles(const char* root, const char* extension) {
  std::vector<ListedFile> files;
  const std::string directory = rootPrefix(root);
  DIR* dir = ::opendir(directory.empty() ? "." : directory.c_str());
  if (!dir) return files;
  while (const dirent* entry = ::readdir(dir)) {
    if (!endsWithNoCase(entry->d_name, extension ? extension : "")) continue;
    const std::string path = directory + entry->d_name;
    if (!isRegularFile(path)) continue;
    files.push_back({entry->d_name, fileTime(path)});
  }
  ::closedir(dir);
  return files;
}

bool deleteDataFile(const char* root, const char* name) {
  const std::string path = resolve(root, name);
  if (path.empty()) {
    errno = ENOENT;
    return false;
  }
  if (!isRegularFile(path)) {
    errno = EISDIR;
    return false;
  }
  return ::unlink(path.c_str()) == 0;
}

}  // namespace host
