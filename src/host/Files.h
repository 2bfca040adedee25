// Data files on disk: the host side of the file streamer and the IFF writer.
//
// The game names its files as Windows did: "\" (or "/") between components,
// any case. Linux file systems are case-sensitive and a name from a data file
// is untrusted, so a name is always resolved under a root that the caller
// passes separately:
//   - the root (a search directory, the disc or install directory) is a
//     trusted setting: it is used as given (only "\" becomes "/") and may be
//     absolute or hold "..";
//   - the name is confined to the root: each component is matched
//     case-insensitively (the exact case first, else the smallest byte-wise
//     of the names that fold alike); absolute names, drive letters (any ":"),
//     ".." and empty components are refused and never opened.
// An empty or null root is the current directory. Only regular files open
// (Linux opens directories too). Every function here is safe from any thread.
#pragma once

#include <cstddef>
#include <cstdint>
#include <memory>
#include <string>
#include <vector>

namespace host {

class File;  // an open file for reading; owned by whoever opened it

// Null when the name is refused, nothing matches, or it is no regular file.
File* openDataFile(const char* root, const char* name);
// A trusted path (an archive named in the settings): separators translated,
// used as given otherwise. Null when it is missing or no regular file.
File* openTrustedFile(const char* path);
void closeFile(File* file);

// An open file that closes itself: UniqueFile file(openDataFile(root, name)).
struct FileCloser {
  void operator()(File* file) const { closeFile(file); }
};
using UniqueFile = std::unique_ptr<File, FileCloser>;

// The same tests as the opens, without keeping anything open.
bool dataFileExists(const char* root, const char* name);
bool trustedFileExists(const char* path);

int64_t fileSize(const File* file);
// Reads up to count bytes at the offset. Answers the bytes read (fewer only
// at the end of the file) or -1 on an error, with errno kept for the caller.
int64_t readFileAt(File* file, int64_t offset, void* buffer, size_t count);

// One destination of a scattered read.
struct ReadPiece {
  void* buffer;
  size_t count;
};
constexpr int kMaxReadPieces = 64;
// Reads consecutive bytes at the offset into the pieces in order (at most
// kMaxReadPieces of them), with one system call when the system delivers
// everything at once. Answers the bytes read, as readFileAt does (fewer only
// at the end of the file, -1 on an error or too many pieces, errno kept).
int64_t readFileAtInto(File* file, int64_t offset, const ReadPiece* pieces, int count);

// The path a data name resolves to under the root ("" when refused or
// missing); for messages and tests.
std::string resolveDataPath(const char* root, const char* name);
// True when the name could be resolved at all (not refused by the rules above).
bool dataNameAllowed(const char* name);

// Writes the whole file or nothing: the bytes go to a temporary file in the
// target's directory (which must exist), are flushed to the disk and renamed
// over the target, so a crash never leaves a half-written file. A file that
// exists under another case is the one replaced. New files get mode 0666
// less the umask. False on any failure (a short write included), with
// nothing left behind; `error` (when given) then says what failed.
bool writeFileAtomically(const char* root, const char* name, const void* data, size_t size,
                         std::string* error = nullptr);

// One regular file of a directory listing: its name as the directory holds
// it (one component) and its time in seconds since 1970 UTC: the creation
// time where the file system keeps one, else the last modification.
struct ListedFile {
  std::string name;
  int64_t time = 0;
};
// The regular files directly under the root whose names end in the
// extension (ASCII case folded, e.g. ".wsg"), in the directory's order;
// empty when the directory cannot be read.
std::vector<ListedFile> listDataFiles(const char* root, const char* extension);
// Deletes the regular file that the name resolves to under the root (the
// rules above). False when it is refused, missing, no regular file or the
// system refused, with errno kept.
bool deleteDataFile(const char* root, const char* name);

}  // namespace host
