/*
 * Reads and writes whole files through C stdio, with a unique_ptr closing the stream when an
 * exception leaves early.
 */
#include "databuild/FileBytes.h"

#include <cerrno>
#include <cstdio>
#include <cstring>
#include <memory>

#include "databuild/DataBuildError.h"

namespace databuild {

namespace {

// Reads errno, so it must run before another library call can change it.
std::string failure(const char* what, const std::string& path) {
  return std::string(what) + " '" + path + "': " + std::strerror(errno);
}

// Closes the stream on every path out.
struct FileCloser {
  void operator()(std::FILE* file) const { std::fclose(file); }
};

}  // namespace

std::vector<uint8_t> readFileBytes(const std::string& path) {
  std::FILE* raw = std::fopen(path.c_str(), "rb");
  if (!raw) throw DataBuildError(failure("cannot open", path));
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  std::vector<uint8_t> data;
  uint8_t buffer[65536];
  size_t got;
  while ((got = std::fread(buffer, 1, sizeof buffer, raw)) > 0) data.insert(data.end(), buffer, buffer + got);
  // fread returns 0 both at the end of the file and on an error; only ferror tells them apart.
  if (std::ferror(raw)) throw DataBuildError(failure("cannot read", path));
  return data;
}

void writeFileBytes(const std::string& path, const std::vector<uint8_t>& data) {
  std::FILE* raw = std::fopen(path.c_str(), "wb");
  if (!raw) throw DataBuildError(failure("cannot create", path));
  std::unique_ptr<std::FILE, FileCloser> file(raw);
  if (!data.empty() && std::fwrite(data.data(), 1, data.size(), raw) != data.size())
    throw DataBuildError(failure("cannot write", path));
  // Closing flushes buffered data, so a full disk may show only here; release keeps the deleter
  // from closing twice.
  if (std::fclose(file.release()) != 0) throw DataBuildError(failure("cannot write", path));
}

}  // namespace databuild
