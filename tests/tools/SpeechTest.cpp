#include "databuild/Speech.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdint>
#include <cstdlib>
#include <string>
#include <vector>

namespace {

void put16(std::vector<uint8_t>& out, uint32_t v) {
  out.push_back(uint8_t(v));
  out.push_back(uint8_t(v >> 8));
}
void put32(std::vector<uint8_t>& out, uint32_t v) {
  put16(out, v & 0xffff);
  put16(out, v >> 16);
}
void tag(std::vector<uint8_t>& out, const char* name) {
  for (int i = 0; i < 4; ++i) out.push_back(uint8_t(name[i]));
}

struct WavSpec {
  uint32_t format = 1;
  uint32_t channels = 1;
  uint32_t rate = 22050;
  uint32_t bits = 16;
  std::vector<uint8_t> data;
  bool withFormat = true;
  bool extraChunk = false;                // a LIST chunk of odd length before the data
  uint32_t dataLength = 0xffffffffu;      // the data's own length unless set
};

std::vector<uint8_t> wav(const WavSpec& spec) {
  std::vector<uint8_t> out;
  tag(out, "RIFF");
  put32(out, 0);
  tag(out, "WAVE");
  if (spec.extraChunk) {
    tag(out, "LIST");
    put32(out, 3);
    out.insert(out.end(), {1, 2, 3, 0});
  }
  if (spec.withFormat) {
    tag(out, "fmt ");
    put32(out, 16);
    put16(out, spec.format);
    put16(out, spec.channels);
    put32(out, spec.rate);
    put32(out, spec.rate * spec.channels * spec.bits / 8);
    put16(out, spec.channels * spec.bits / 8);
    put16(out, spec.bits);
  }
  tag(out, "data");
  put32(out, spec.dataLength == 0xffffffffu ? uint32_t(spec.data.size()) : spec.dataLength);
  out.insert(out.end(), spec.data.begin(), spec.data.end());
  return out;
}

struct DecodeCase {
  const char* name;
  WavSpec spec;
  bool good;
  std::vector<int16_t> samples;
  uint32_t rate;
};

// Mono 16-bit as it is; stereo mixed down; 8-bit unsigned widened; a
// streamed file's data length (all ones) runs to the end of the file; other
// chunks skipped with their pad byte; compressed formats, other widths, no
// "fmt " and a file that is no WAV refused.
TEST(Speech, DecodeWavReadsPcmAndRefusesTheRest) {
  const DecodeCase cases[] = {
      {"mono 16", {1, 1, 22050, 16, {0x10, 0x00, 0xf0, 0xff}}, true, {16, -16}, 22050},
      {"stereo 16", {1, 2, 11025, 16, {100, 0, 200, 0, 0x00, 0x80, 0x00, 0x80}}, true, {150, -32768}, 11025},
      {"unsigned 8", {1, 1, 8000, 8, {128, 255, 0}}, true, {0, 127 * 256, -128 * 256}, 8000},
      {"streamed", {1, 1, 22050, 16, {1, 0, 2, 0}, true, false, 0xfffffff0u}, true, {1, 2}, 22050},
      {"other chunk", {1, 1, 22050, 16, {5, 0}, true, true}, true, {5}, 22050},
      {"adpcm", {2, 1, 22050, 4, {1, 2}}, false, {}, 0},
      {"24 bits", {1, 1, 22050, 24, {1, 2, 3}}, false, {}, 0},
      {"no format", {1, 1, 22050, 16, {1, 0}, false}, false, {}, 0},
  };
  for (const DecodeCase& c : cases) {
    SCOPED_TRACE(c.name);
    databuild::SpokenLine line;
    ASSERT_EQ(databuild::decodeWav(wav(c.spec), line), c.good);
    if (!c.good) continue;
    EXPECT_EQ(line.samples, c.samples);
    EXPECT_EQ(line.rate, c.rate);
  }
  databuild::SpokenLine line;
  EXPECT_FALSE(databuild::decodeWav({'R', 'I', 'F', 'F'}, line));
  EXPECT_FALSE(databuild::decodeWav(std::vector<uint8_t>(64, 0), line));
}

// Without the synthesiser a line is a tone of 0.5 s and 0.2 s for each
// five characters; the build goes on.
TEST(Speech, AMissingSynthesiserGivesTheTone) {
  const std::string text = "Twenty characters...";
  const databuild::SpokenLine line = databuild::speak(text, "no-such-synthesiser-here");
  EXPECT_FALSE(line.spoken);
  EXPECT_EQ(line.rate, 22050u);
  EXPECT_NEAR(line.seconds(), 0.5f + 0.2f * 4.0f, 0.001f);
  EXPECT_EQ(line.samples, databuild::speechTone(text).samples);
  int peak = 0;
  for (const int16_t s : line.samples) peak = std::max(peak, std::abs(int(s)));
  EXPECT_GT(peak, 1000);
}

// A line fitted to a time: its silences cut off, then silence up to the
// time; a longer line keeps all its sound.
TEST(Speech, FittedLinesLoseTheirSilencesAndFillTheirTime) {
  databuild::SpokenLine line;
  line.rate = 10;
  line.samples = {0, 3, 500, -700, 20, 900, 0, 0};
  const databuild::SpokenLine shortTime = databuild::fitted(line, 0.2f);
  EXPECT_EQ(shortTime.samples, (std::vector<int16_t>{500, -700, 20, 900}));
  const databuild::SpokenLine longTime = databuild::fitted(line, 0.6f);
  EXPECT_EQ(longTime.samples, (std::vector<int16_t>{500, -700, 20, 900, 0, 0}));
  EXPECT_TRUE(databuild::fitted(databuild::SpokenLine{{0, 1}, 10, false}, 0.0f).samples.empty());
}

// Spoken or not (the build machine may lack espeak-ng), a line has sound,
// and the same text gives the same recording within a run.
TEST(Speech, ALineAlwaysHasItsSound) {
  const databuild::SpokenLine first = databuild::speak("Form up on me.");
  EXPECT_GT(first.seconds(), 0.2f);
  EXPECT_GT(first.rate, 0u);
  const databuild::SpokenLine again = databuild::speak("Form up on me.");
  EXPECT_EQ(again.samples, first.samples);
  EXPECT_EQ(again.spoken, first.spoken);
}

// Lines spoken together are cut apart again: each has its own sound, as
// long as when spoken alone within a few tenths of a second; without the
// synthesiser each is its tone.
TEST(Speech, LinesSpokenTogetherComeApart) {
  const std::vector<std::string> texts = {"Watch your fire!", "Negative.", "Capital ship down, repeat, down!"};
  databuild::speakAll(texts, "no-such-synthesiser-here");
  for (const std::string& text : texts)
    EXPECT_EQ(databuild::speak(text, "no-such-synthesiser-here").samples, databuild::speechTone(text).samples);

  databuild::speakAll(texts);
  for (const std::string& text : texts) {
    SCOPED_TRACE(text);
    const databuild::SpokenLine together = databuild::speak(text);
    EXPECT_GT(together.seconds(), 0.2f);
    if (!together.spoken) continue;  // no synthesiser on this machine
    // A trailing space: the same words, not yet spoken.
    const databuild::SpokenLine alone = databuild::speak(text + " ");
    EXPECT_TRUE(alone.spoken);
    EXPECT_NEAR(together.seconds(), alone.seconds(), 0.4f);
  }
}

}  // namespace
