// Temporary directories for tests. Every test process works below one run
// directory of its own (made by the test main with mkdtemp, or inherited
// through GAME_TEST_ROOT by the copies of the program that death tests run
// and by game processes a test starts), so two test runs on one machine
// never meet, and nothing a test leaves behind outlives its run. The test
// main also points XDG_RUNTIME_DIR and XDG_CONFIG_HOME into the run
// directory: the single-instance lock and the registry file of a game run by
// a test are the test's own.
#pragma once

#include <filesystem>
#include <string>

namespace testsupport {

// The run directory of this test process.
const std::filesystem::path& runDirectory();

// A fresh, empty directory made with mkdtemp below the run directory,
// removed with everything in it by the destructor.
class TempDir {
 public:
  explicit TempDir(const char* prefix = "tmp");
  ~TempDir();
  TempDir(const TempDir&) = delete;
  TempDir& operator=(const TempDir&) = delete;

  const std::filesystem::path& path() const { return path_; }
  std::string string() const { return path_.string(); }
  const char* c_str() const { return path_.c_str(); }
  std::filesystem::path operator/(const std::filesystem::path& name) const { return path_ / name; }
  operator const std::filesystem::path&() const { return path_; }

 private:
  std::filesystem::path path_;
};

// Makes the directory the working directory for the life of the object and
// goes back to the previous one at its end.
class WorkingDirectory {
 public:
  explicit WorkingDirectory(const std::filesystem::path& directory);
  ~WorkingDirectory();
  WorkingDirectory(const WorkingDirectory&) = delete;
  WorkingDirectory& operator=(const WorkingDirectory&) = delete;

 private:
  std::filesystem::path previous_;
};

// The test main's part: makes the run directory (or takes the inherited
// one) and sets the environment; endRun removes it when this process made it.
void startRun();
void endRun();

}  // namespace testsupport
