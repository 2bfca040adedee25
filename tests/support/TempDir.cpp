/*
 * Gives tests temporary directories that share one root per run. The first use of the root either
 * adopts the directory named in the environment or creates one and exports it, so child processes
 * started afterwards share it. Temporary directories are made beneath that root and removed by
 * their destructors, while endRun deletes the root only in the process that created it.
 */
#include "support/TempDir.h"

#include <cstdio>
#include <cstdlib>
#include <string>
#include <system_error>
#include <vector>

namespace testsupport {

namespace {

constexpr const char* kRootVariable = "GAME_TEST_ROOT";

// An empty root means that no run has started; owned decides whether endRun deletes the tree.
struct Run {
  std::filesystem::path root;
  bool owned = false;
};

Run& run() {
  static Run instance;
  return instance;
}

std::filesystem::path makeUnique(const std::filesystem::path& parent, const std::string& prefix) {
  std::string pattern = (parent / (prefix + "-XXXXXX")).string();
  // mkdtemp overwrites the six X characters in place, so it needs a writable, null-terminated
  // copy; prefix "sound" yields "sound-" plus six characters.
  std::vector<char> buffer(pattern.begin(), pattern.end());
  buffer.push_back('\0');
  if (mkdtemp(buffer.data()) == nullptr) {
    std::perror("mkdtemp");
    std::abort();
  }
  return std::filesystem::path(buffer.data());
}

}  // namespace

const std::filesystem::path& runDirectory() {
  Run& current = run();
  if (current.root.empty()) startRun();
  return current.root;
}

void startRun() {
  Run& current = run();
  if (!current.root.empty()) return;
  const char* inherited = std::getenv(kRootVariable);
  // A leftover value whose directory is gone fails this test, so a new root is made.
  if (inherited != nullptr && *inherited != '\0' && std::filesystem::is_directory(inherited)) {
    current.root = inherited;
    current.owned = false;
    return;
  }
  current.root = makeUnique(std::filesystem::temp_directory_path(), "keldrane-test");
  current.owned = true;
  std::filesystem::create_directories(current.root / "run");
  std::filesystem::create_directories(current.root / "config");
  setenv(kRootVariable, current.root.c_str(), 1);
  setenv("XDG_RUNTIME_DIR", (current.root / "run").c_str(), 1);
  setenv("XDG_CONFIG_HOME", (current.root / "config").c_str(), 1);
}

void endRun() {
  Run& current = run();
  if (current.owned) {
    std::error_code ignored;
    // Out of the run directory before it goes (a test may have left us in it).
    std::filesystem::current_path(current.root.parent_path(), ignored);
    std::filesystem::remove_all(current.root, ignored);
  }
  current.root.clear();
  current.owned = false;
}

TempDir::TempDir(const char* prefix) : path_(makeUnique(runDirectory(), prefix)) {}

TempDir::~TempDir() {
  std::error_code ignored;
  std::filesystem::remove_all(path_, ignored);
}

WorkingDirectory::WorkingDirectory(const std::filesystem::path& directory)
    : previous_(std::filesystem::current_path()) {
  std::filesystem::current_path(directory);
}

WorkingDirectory::~WorkingDirectory() {
  // The error_code overload reports failure without throwing out of the destructor.
  std::error_code ignored;
  std::filesystem::current_path(previous_, ignored);
}

}  // namespace testsupport
