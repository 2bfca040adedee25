// The registry as an INI file. The whole file is read on first use and
// written whole (a temporary file renamed over it) after every change, so a
// crash never leaves half a file. The file is outside input: lines that do
// not parse are skipped, never fatal.
//
//   [HKEY_LOCAL_MACHINE\SOFTWARE\Halvard Systems\Velmorin Keldrane]
//   Video Card Number=dword:00000002
//   Name=sz:text, with \\ \n \r escaped
//   Blob=binary:00ff10
#include "host/Registry.h"

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <map>
#include <mutex>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

namespace host {

// Holds only the path and no pointer into the store, so a handle outlives changes to the map: each
// query or set looks its key up again and fails if the key is gone by then.
class RegistryHandle {
 public:
  explicit RegistryHandle(std::string path) : path(std::move(path)) {}
  const std::string path;  // root name and key path, as the key was opened
};

namespace {

struct Value {
  std::string name;
  uint32_t type = RegNone;
  std::vector<uint8_t> data;
};

struct Key {
  std::string path;           // as first created, for writing
  std::vector<Value> values;  // in creation order
};

// Indexed by the RegistryRoot value in fullPath and turned back into one in load, so the order
// here must follow that enum.
constexpr std::string_view kRootNames[] = {"HKEY_CLASSES_ROOT", "HKEY_CURRENT_USER", "HKEY_LOCAL_MACHINE",
                                           "HKEY_USERS"};

char fold(char c) { return (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c; }

std::string folded(std::string_view text) {
  std::string result(text);
  for (char& c : result) c = fold(c);
  return result;
}

bool equalNoCase(std::string_view a, std::string_view b) { return a.size() == b.size() && folded(a) == folded(b); }

bool hasControl(std::string_view text) {
  for (char c : text) {
    if (static_cast<unsigned char>(c) < 0x20) return true;
  }
  return false;
}

std::string_view trim(std::string_view text) {
  while (!text.empty() && (text.front() == ' ' || text.front() == '\t')) text.remove_prefix(1);
  while (!text.empty() && (text.back() == ' ' || text.back() == '\t' || text.back() == '\r')) text.remove_suffix(1);
  return text;
}

// "ROOT\a\b" from a root and a caller's path; empty components dropped.
std::optional<std::string> fullPath(RegistryRoot root, const char* path) {
  const auto index = static_cast<size_t>(root);
  if (index >= std::size(kRootNames)) return std::nullopt;
  std::string full(kRootNames[index]);
  std::string_view rest = path ? path : "";
  if (hasControl(rest)) return std::nullopt;
  while (!rest.empty()) {
    const size_t end = rest.find('\\');
    const std::string_view part = rest.substr(0, end);
    if (!part.empty()) (full += '\\') += part;
    if (end == std::string_view::npos) break;
    rest.remove_prefix(end + 1);
  }
  return full;
}

int hexDigit(char c) {
  if (c >= '0' && c <= '9') return c - '0';
  if (c >= 'a' && c <= 'f') return c - 'a' + 10;
  if (c >= 'A' && c <= 'F') return c - 'A' + 10;
  return -1;
}

std::optional<std::vector<uint8_t>> parseHex(std::string_view text) {
  if (text.size() % 2 != 0) return std::nullopt;
  std::vector<uint8_t> bytes;
  for (size_t i = 0; i < text.size(); i += 2) {
    const int high = hexDigit(text[i]);
    const int low = hexDigit(text[i + 1]);
    if (high < 0 || low < 0) return std::nullopt;
    bytes.push_back(static_cast<uint8_t>(high * 16 + low));
  }
  return bytes;
}

std::string toHex(const uint8_t* bytes, size_t size) {
  static constexpr char kDigits[] = "0123456789abcdef";
  std::string text;
  for (size_t i = 0; i < size; ++i) {
    text += kDigits[bytes[i] >> 4];
    text += kDigits[bytes[i] & 15];
  }
  return text;
}

// A raw line break would end the value's line in the file. The backslash is doubled so that a text
// holding a backslash and an n does not come back as a line break.
std::string escapeText(std::string_view text) {
  std::string result;
  for (char c : text) {
    switch (c) {
      case '\\': result += "\\\\"; break;
      case '\n': result += "\\n"; break;
      case '\r': result += "\\r"; break;
      default: result += c;
    }
  }
  return result;
}

std::string unescapeText(std::string_view text) {
  std::string result;
  for (size_t i = 0; i < text.size(); ++i) {
    if (text[i] == '\\' && i + 1 < text.size()) {
      const char next = text[i + 1];
      if (next == '\\' || next == 'n' || next == 'r') {
        result += next == 'n' ? '\n' : next == 'r' ? '\r' : '\\';
        ++i;
        continue;
      }
    }
    result += text[i];  // an unknown escape stays as written
  }
  return result;
}

// A value's data in the store: dword 4 bytes, sz its text plus one NUL,
// binary as given.
std::optional<Value> parseValue(std::string_view line) {
  // The first '=' ends the name and the first ':' after it ends the tag, so the data may hold
  // both: Name=sz:a=b:c gives the name Name, the tag sz and the text a=b:c.
  const size_t equals = line.find('=');
  if (equals == std::string_view::npos) return std::nullopt;
  const std::string_view rest = line.substr(equals + 1);
  const size_t colon = rest.find(':');
  if (colon == std::string_view::npos) return std::nullopt;
  const std::string_view tag = trim(rest.substr(0, colon));
  // Not trimmed here, because blanks after the colon belong to an sz text; the other two types
  // trim for themselves.
  const std::string_view data = rest.substr(colon + 1);
  Value value;
  value.name = std::string(trim(line.substr(0, equals)));
  if (tag == "dword") {
    const std::string_view digits = trim(data);
    // Eight hex digits fill 32 bits exactly, so the number below cannot overflow. Fewer are
    // accepted: 1f reads as 1 * 16 + 15 = 31.
    if (digits.empty() || digits.size() > 8) return std::nullopt;
    uint32_t number = 0;
    for (char c : digits) {
      const int digit = hexDigit(c);
      if (digit < 0) return std::nullopt;
      number = number * 16 + static_cast<uint32_t>(digit);
    }
    value.type = RegDword;
    value.data.resize(sizeof(number));
    std::memcpy(value.data.data(), &number, sizeof(number));
  } else if (tag == "sz") {
    const std::string text = unescapeText(data);
    value.type = RegSz;
    value.data.assign(text.begin(), text.end());
    value.data.push_back(0);
  } else if (tag == "binary") {
    auto bytes = parseHex(trim(data));
    if (!bytes) return std::nullopt;
    value.type = RegBinary;
    value.data = std::move(*bytes);
  } else {
    return std::nullopt;
  }
  return value;
}

// The counterpart of parseValue. The four-byte copy relies on a dword having exactly four data
// bytes, which parseValue and registrySet both ensure.
std::string formatValue(const Value& value) {
  std::string line = value.name + "=";
  if (value.type == RegDword) {
    uint32_t number = 0;
    std::memcpy(&number, value.data.data(), sizeof(number));
    char digits[9];
    std::snprintf(digits, sizeof(digits), "%08x", number);
    line += "dword:";
    line += digits;
  } else if (value.type == RegSz) {
    line += "sz:" + escapeText(std::string_view(reinterpret_cast<const char*>(value.data.data()),
                                                value.data.empty() ? 0 : value.data.size() - 1));
  } else {
    line += "binary:" + toHex(value.data.data(), value.data.size());
  }
  return line;
}

// The keys in memory, with the file behind them. No method locks: the registry functions take the
// mutex first and hold it while they use a pointer from find. A change is saved before it is
// reported as done, and undone if the save fails.
class Store {
 public:
  std::mutex mutex;

  void useMemory(bool inMemory) {
    inMemory_ = inMemory;
    keys_.clear();
    // A memory store counts as loaded, so load never reads the file into it. Going back to the
    // file clears the flag, and the next access reads it afresh.
    loaded_ = inMemory;
  }

  bool exists(const std::string& path) {
    load();
    const std::string key = folded(path);
    if (keys_.count(key)) return true;
    // A key exists when one below it does (parents are implied).
    const std::string prefix = key + "\\";
    // In the sorted map a key below would be the first one at or after the prefix, so one look is
    // enough. The backslash in the prefix keeps hkey_users\ab from passing as a child of
    // hkey_users\a.
    auto below = keys_.lower_bound(prefix);
    if (below != keys_.end() && below->first.compare(0, prefix.size(), prefix) == 0) return true;
    // The roots always exist.
    for (std::string_view root : kRootNames) {
      if (equalNoCase(root, path)) return true;
    }
    return false;
  }

  bool create(const std::string& path) {
    load();
    const std::string key = folded(path);
    if (keys_.count(key)) return true;
    keys_[key] = Key{path, {}};
    if (save()) return true;
    keys_.erase(key);
    return false;
  }

  // The pointer leads into the map and holds only until the next change. A key that exists just
  // through its children has no entry, so it yields null like a missing value.
  const Value* find(const std::string& path, std::string_view name) {
    load();
    auto key = keys_.find(folded(path));
    if (key == keys_.end()) return nullptr;
    for (const Value& value : key->second.values) {
      if (equalNoCase(value.name, name)) return &value;
    }
    return nullptr;
  }

  bool set(const std::string& path, Value value) {
    load();
    // A full copy, because a failed save has to undo a replaced value, an added one or a key made
    // below. Restoring it invalidates key and values, so neither may be used afterwards.
    const auto before = keys_;
    auto key = keys_.find(folded(path));
    if (key == keys_.end()) {
      // The key was opened but exists only through a key below it (or it
      // went away when the tests switched stores).
      if (!exists(path)) return false;
      key = keys_.emplace(folded(path), Key{path, {}}).first;
    }
    std::vector<Value>& values = key->second.values;
    bool replaced = false;
    for (Value& existing : values) {
      if (equalNoCase(existing.name, value.name)) {
        existing = std::move(value);
        replaced = true;
        break;
      }
    }
    if (!replaced) values.push_back(std::move(value));
    if (save()) return true;
    keys_ = before;  // the store never claims what the file does not hold
    return false;
  }

 private:
  static std::string directory() {
    const char* config = std::getenv("XDG_CONFIG_HOME");
    std::string base;
    if (config && *config == '/') {
      base = config;
    } else {
      const char* home = std::getenv("HOME");
      base = std::string(home ? home : "") + "/.config";
    }
    return base + "/keldrane";
  }

  void load() {
    if (loaded_) return;
    // Set before the file is opened, so a missing file means an empty store and is not looked for
    // again. save uses the file_ set here, so anything that changes keys must call load first.
    loaded_ = true;
    file_ = directory() + "/registry.ini";
    std::ifstream in(file_, std::ios::binary);
    if (!in) return;
    std::string line;
    Key* current = nullptr;
    while (std::getline(in, line)) {
      const std::string_view text = trim(line);
      if (text.empty() || text.front() == ';' || text.front() == '#') continue;
      if (text.front() == '[') {
        // Forgets the previous section first: values under a malformed header or an unknown root
        // are skipped instead of landing in the key above them.
        current = nullptr;
        if (text.back() != ']') continue;
        const std::string_view path = text.substr(1, text.size() - 2);
        const size_t slash = path.find('\\');
        const std::string_view rootName = path.substr(0, slash);
        for (size_t root = 0; root < std::size(kRootNames); ++root) {
          if (!equalNoCase(rootName, kRootNames[root])) continue;
          const std::string rest(slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1));
          if (auto full = fullPath(static_cast<RegistryRoot>(root), rest.c_str())) {
            // An entry that is already there is kept, so a section that appears twice is merged
            // into one key. Map entries do not move, so the pointer stays good while more keys are
            // added.
            current = &keys_.try_emplace(folded(*full), Key{*full, {}}).first->second;
          }
        }
        continue;
      }
      if (!current) continue;
      auto value = parseValue(text);
      if (!value) continue;
      bool replaced = false;
      for (Value& existing : current->values) {
        if (equalNoCase(existing.name, value->name)) {
          existing = std::move(*value);
          replaced = true;
          break;
        }
      }
      if (!replaced) current->values.push_back(std::move(*value));
    }
  }

  bool save() {
    if (inMemory_) return true;
    std::string text;
    // Only parsed lines are in the map, so comments and skipped lines are gone from the file after
    // a save.
    for (const auto& [folded, key] : keys_) {
      text += "[" + key.path + "]\n";
      for (const Value& value : key.values) text += formatValue(value) + "\n";
      text += "\n";
    }
    const std::string folder = directory();
    makeDirectories(folder);
    // In the same folder, since rename replaces a file in one step only within one file system.
    // The process id keeps two running processes from writing to the same temporary file.
    const std::string temporary = file_ + ".tmp" + std::to_string(getpid());
    const int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return false;
    bool written = true;
    size_t done = 0;
    while (done < text.size()) {
      const ssize_t count = ::write(fd, text.data() + done, text.size() - done);
      if (count <= 0) {
        written = false;
        break;
      }
      done += static_cast<size_t>(count);
    }
    // Here and in the next line the call stands left of && so that it runs even after a failed
    // write, and the descriptor gets closed. The flush comes before the rename, so the new file is
    // complete when it takes the name.
    written = ::fsync(fd) == 0 && written;
    written = ::close(fd) == 0 && written;
    if (!written || std::rename(temporary.c_str(), file_.c_str()) != 0) {
      ::unlink(temporary.c_str());
      return false;
    }
    return true;
  }

  static void makeDirectories(const std::string& path) {
    // Starts past the leading slash and makes each parent in turn: /a/b/c gives /a, /a/b and, when
    // no slash is left, the whole path. Results are ignored, since a folder that exists also
    // reports failure.
    for (size_t slash = path.find('/', 1); ; slash = path.find('/', slash + 1)) {
      ::mkdir(path.substr(0, slash).c_str(), 0777);
      if (slash == std::string::npos) break;
    }
  }

  bool inMemory_ = false;
  bool loaded_ = false;
  std::string file_;
  std::map<std::string, Key> keys_;  // by folded path
};

Store& store() {
  // Never destroyed, so a registry call late in the process's exit still finds it.
  static Store* instance = new Store;
  return *instance;
}

// Names that the file could not hold as one "name=" line.
bool validName(std::string_view name) {
  // The tests mirror how load reads a line: it trims names, ends them at the first '=' and takes a
  // line starting with '[', ';' or '#' for a section or a comment. The empty name is allowed.
  return !hasControl(name) && name.find('=') == std::string_view::npos && trim(name) == name &&
         (name.empty() || (name.front() != '[' && name.front() != ';' && name.front() != '#'));
}

}  // namespace

RegistryHandle* registryOpen(RegistryRoot root, const char* path) {
  auto full = fullPath(root, path);
  if (!full) return nullptr;
  std::lock_guard lock(store().mutex);
  if (!store().exists(*full)) return nullptr;
  return new RegistryHandle(*full);
}

RegistryHandle* registryCreate(RegistryRoot root, const char* path) {
  auto full = fullPath(root, path);
  if (!full) return nullptr;
  std::lock_guard lock(store().mutex);
  if (!store().create(*full)) return nullptr;
  return new RegistryHandle(*full);
}

void registryClose(RegistryHandle* key) { delete key; }

// On entry *size is the room in buffer, on return the size of the value. The text abc takes 4
// bytes with its NUL: room for 3 gives false and sets *size to 4, so the caller can retry with
// enough.
bool registryQuery(RegistryHandle* key, const char* name, uint32_t* type, void* buffer, uint32_t* size) {
  if (!key) return false;
  std::lock_guard lock(store().mutex);
  const Value* value = store().find(key->path, name ? name : "");
  if (!value) return false;
  if (type) *type = value->type;
  if (!size) return buffer == nullptr;
  const auto needed = static_cast<uint32_t>(value->data.size());
  const uint32_t room = *size;
  *size = needed;
  if (!buffer) return true;  // a size query
  if (room < needed) return false;
  std::memcpy(buffer, value->data.data(), needed);
  return true;
}

bool registrySet(RegistryHandle* key, const char* name, uint32_t type, const void* data, uint32_t size) {
  if (!key || (size > 0 && !data)) return false;
  Value value;
  value.name = name ? name : "";
  if (!validName(value.name)) return false;
  value.type = type;
  const auto* bytes = static_cast<const uint8_t*>(data);
  switch (type) {
    case RegDword:
      if (size != sizeof(uint32_t)) return false;
      value.data.assign(bytes, bytes + size);
      break;
    case RegSz:
      // The text up to its NUL; the store keeps exactly one NUL after it.
      value.data.assign(bytes, bytes + strnlen(reinterpret_cast<const char*>(bytes), size));
      value.data.push_back(0);
      break;
    case RegBinary:
      value.data.assign(bytes, bytes + size);
      break;
    default:
      return false;
  }
  std::lock_guard lock(store().mutex);
  return store().set(key->path, std::move(value));
}

void registryUseMemory(bool inMemory) {
  std::lock_guard lock(store().mutex);
  store().useMemory(inMemory);
}

}  // namespace host
