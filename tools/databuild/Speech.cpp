#include "databuild/Speech.h"

#include <algorithm>
#include <atomic>
#include <cmath>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <mutex>
#include <random>
#include <system_error>
#include <utility>

namespace databuild {

namespace {

constexpr uint32_t kToneRate = 22050;
// Radio talk, brisk: at this speed every demo line fits the time its
// words are given (0.5 s and 0.2 s for every five characters).
constexpr const char* kSpeed = " -s 200";
constexpr double kPi = 3.14159265358979323846;

std::mutex cacheLock;
std::map<std::pair<std::string, std::string>, SpokenLine>& cache() {
  static std::map<std::pair<std::string, std::string>, SpokenLine> lines;
  return lines;
}
// Programs that could not be run once are not tried again.
std::map<std::string, bool>& missing() {
  static std::map<std::string, bool> programs;
  return programs;
}

uint32_t le16(const std::vector<uint8_t>& b, size_t at) { return uint32_t(b[at]) | uint32_t(b[at + 1]) << 8; }
uint32_t le32(const std::vector<uint8_t>& b, size_t at) { return le16(b, at) | le16(b, at + 2) << 16; }

// Single quotes for the shell, a quote inside closed and reopened.
std::string quoted(const std::string& text) {
  std::string out = "'";
  for (const char c : text) out += c == '\'' ? std::string("'\\''") : std::string(1, c);
  return out + "'";
}

// A name no other builder run (tests run several at once) will pick.
std::filesystem::path scratchPath(const char* extension) {
  static std::atomic<uint32_t> counter{0};
  static const uint64_t run = std::random_device{}() * 65536ull + std::random_device{}();
  std::error_code error;
  std::filesystem::path directory = std::filesystem::temp_directory_path(error);
  if (error) directory = ".";
  return directory / ("databuild-speech-" + std::to_string(run) + "-" + std::to_string(counter++) + extension);
}

enum class Run { kSpoken, kUnreadable, kFailed };

// `options` are the program's own (constants, not quoted).
Run runProgram(const std::string& program, const char* options, const std::string& text, SpokenLine& line) {
  const std::filesystem::path textFile = scratchPath(".txt");
  const std::filesystem::path wavFile = scratchPath(".wav");
  {
    std::ofstream out(textFile, std::ios::binary);
    out << text;
    if (!out) return Run::kUnreadable;
  }
  const std::string command = quoted(program) + kSpeed + options + " -f " + quoted(textFile.string()) + " -w " +
                              quoted(wavFile.string()) + " >/dev/null 2>&1";
  const bool ran = std::system(command.c_str()) == 0;
  std::vector<uint8_t> bytes;
  if (ran) {
    std::ifstream in(wavFile, std::ios::binary);
    bytes.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
  }
  std::error_code ignored;
  std::filesystem::remove(textFile, ignored);
  std::filesystem::remove(wavFile, ignored);
  if (!ran) return Run::kFailed;
  return decodeWav(bytes, line) && !line.samples.empty() ? Run::kSpoken : Run::kUnreadable;
}

// XML's special characters for SSML.
std::string escaped(const std::string& text) {
  std::string out;
  for (const char c : text) {
    if (c == '&') out += "&amp;";
    else if (c == '<') out += "&lt;";
    else if (c == '>') out += "&gt;";
    else out += c;
  }
  return out;
}

// The lines of one recording made with a long break after each line: the
// stretches of sound between silences of a second or more (speech pauses
// far less). Empty unless there is one stretch for each line.
std::vector<SpokenLine> splitAtBreaks(const SpokenLine& whole, size_t lines) {
  constexpr int32_t kQuiet = 64;
  const size_t gap = whole.rate;  // one second
  const size_t tail = whole.rate / 10;
  std::vector<std::pair<size_t, size_t>> stretches;
  size_t start = 0;
  size_t lastSound = 0;
  bool inSound = false;
  for (size_t i = 0; i < whole.samples.size(); ++i) {
    if (std::abs(int32_t(whole.samples[i])) < kQuiet) continue;
    if (!inSound) {
      start = i;
      inSound = true;
    } else if (i - lastSound >= gap) {
      stretches.emplace_back(start, lastSound + 1);
      start = i;
    }
    lastSound = i;
  }
  if (inSound) stretches.emplace_back(start, lastSound + 1);
  std::vector<SpokenLine> out;
  if (stretches.size() != lines) return out;
  for (const auto& [from, to] : stretches) {
    SpokenLine line;
    line.rate = whole.rate;
    line.spoken = true;
    const size_t end = std::min(whole.samples.size(), to + tail);
    line.samples.assign(whole.samples.begin() + long(from), whole.samples.begin() + long(end));
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace

bool decodeWav(const std::vector<uint8_t>& bytes, SpokenLine& line) {
  if (bytes.size() < 12 || std::string(bytes.begin(), bytes.begin() + 4) != "RIFF" ||
      std::string(bytes.begin() + 8, bytes.begin() + 12) != "WAVE")
    return false;
  uint32_t format = 0, channels = 0, rate = 0, bits = 0;
  size_t at = 12;
  while (at + 8 <= bytes.size()) {
    const std::string tag(bytes.begin() + long(at), bytes.begin() + long(at) + 4);
    // A synthesiser writing to a pipe leaves the data length at its
    // largest: the data runs to the end of the file then.
    const size_t length = std::min<size_t>(le32(bytes, at + 4), bytes.size() - at - 8);
    const size_t body = at + 8;
    if (tag == "fmt " && length >= 16) {
      format = le16(bytes, body);
      channels = le16(bytes, body + 2);
      rate = le32(bytes, body + 4);
      bits = le16(bytes, body + 14);
    } else if (tag == "data") {
      if (format != 1 || channels == 0 || rate == 0 || (bits != 8 && bits != 16)) return false;
      const size_t frameBytes = size_t(channels) * bits / 8;
      const size_t frames = length / frameBytes;
      line.samples.assign(frames, 0);
      for (size_t f = 0; f < frames; ++f) {
        int32_t sum = 0;
        for (uint32_t c = 0; c < channels; ++c) {
          const size_t p = body + f * frameBytes + c * bits / 8;
          sum += bits == 16 ? int32_t(int16_t(le16(bytes, p))) : (int32_t(bytes[p]) - 128) * 256;
        }
        line.samples[f] = int16_t(sum / int32_t(channels));
      }
      line.rate = rate;
      return true;
    }
    at = body + length + (length & 1);
  }
  return false;
}

float speechSlot(const std::string& text) { return 0.5f + 0.2f * float(text.size()) / 5.0f; }

SpokenLine fitted(const SpokenLine& line, float seconds) {
  constexpr int32_t kQuiet = 64;
  size_t first = 0;
  size_t end = line.samples.size();
  while (first < end && std::abs(int32_t(line.samples[first])) < kQuiet) ++first;
  while (end > first && std::abs(int32_t(line.samples[end - 1])) < kQuiet) --end;
  SpokenLine out;
  out.rate = line.rate;
  out.spoken = line.spoken;
  out.samples.assign(line.samples.begin() + long(first), line.samples.begin() + long(end));
  // A float time a hair above a whole sample asks for no extra one.
  const size_t wanted = size_t(std::ceil(double(seconds) * line.rate - 0.001));
  if (out.samples.size() < wanted) out.samples.resize(wanted, 0);
  return out;
}

SpokenLine speechTone(const std::string& text) {
  const double seconds = speechSlot(text);
  SpokenLine line;
  line.rate = kToneRate;
  line.samples.resize(size_t(seconds * kToneRate));
  for (size_t i = 0; i < line.samples.size(); ++i) {
    const double t = double(i) / kToneRate;
    const double pitch = t < seconds / 2.0 ? 330.0 : 392.0;
    const double envelope = std::sin(kPi * t / seconds);
    line.samples[i] = int16_t(6000.0 * envelope * std::sin(2.0 * kPi * pitch * t));
  }
  return line;
}

void speakAll(const std::vector<std::string>& texts, const std::string& program) {
  std::vector<std::string> wanted;
  {
    const std::lock_guard<std::mutex> hold(cacheLock);
    if (missing()[program]) return;
    for (const std::string& text : texts) {
      if (!text.empty() && cache().count({program, text}) == 0) wanted.push_back(text);
    }
  }
  if (wanted.size() < 2) return;
  std::string ssml = "<speak>";
  for (const std::string& text : wanted) ssml += escaped(text) + "<break time=\"1500ms\"/>";
  ssml += "</speak>";
  SpokenLine whole;
  const Run run = runProgram(program, " -m", ssml, whole);
  const std::lock_guard<std::mutex> hold(cacheLock);
  if (run == Run::kFailed) {
    missing()[program] = true;
    return;
  }
  // Lines it did not split into are left to speak.
  if (run != Run::kSpoken) return;
  std::vector<SpokenLine> lines = splitAtBreaks(whole, wanted.size());
  for (size_t i = 0; i < lines.size(); ++i) cache()[{program, wanted[i]}] = std::move(lines[i]);
}

SpokenLine speak(const std::string& text, const std::string& program) {
  const std::lock_guard<std::mutex> hold(cacheLock);
  const auto key = std::make_pair(program, text);
  if (const auto found = cache().find(key); found != cache().end()) return found->second;
  SpokenLine line;
  const Run run = missing()[program] ? Run::kFailed : runProgram(program, "", text, line);
  if (run == Run::kSpoken) {
    line.spoken = true;
  } else {
    // A program that failed once (not there, or refusing its arguments)
    // would fail for every line.
    if (run == Run::kFailed) missing()[program] = true;
    line = speechTone(text);
  }
  cache()[key] = line;
  return line;
}

}  // namespace databuild
