// Spoken lines for the demo: the text read aloud by espeak-ng at build time
// (`espeak-ng -s 200 -f <text file> -w <wav file>`), its WAV turned into the
// game's 16-bit mono PCM. Where espeak-ng is missing or fails, or its WAV is
// not one this reader knows, the line becomes a soft tone of about the time
// the words take to say, so a build never fails for want of a synthesiser.
//
//     const databuild::SpokenLine line = databuild::speak("Break and attack!");
//     archive.add(samplePath(number, "audio\\speech"), writeSample(pcmSample(line.samples, 1, line.rate)));
//
// Each text is spoken once per process (a builder run writes the same lines
// for several voices). Thread-safe.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

namespace databuild {

struct SpokenLine {
  std::vector<int16_t> samples;  // mono
  uint32_t rate = 22050;
  bool spoken = false;  // false: the fallback tone

  float seconds() const { return rate > 0 ? float(samples.size()) / float(rate) : 0.0f; }
};

// The text spoken by the program (espeak-ng unless a test names another).
SpokenLine speak(const std::string& text, const std::string& program = "espeak-ng");
// Speaks the lines not spoken yet in one run of the program (SSML, a long
// break after each line), which is much quicker than a run for each; the
// recording is cut at the breaks. A line it could not cut out is left to
// speak, which runs the program for it alone.
void speakAll(const std::vector<std::string>& texts, const std::string& program = "espeak-ng");
// The time a line's words are given: 0.5 s plus 0.2 s for every five
// characters.
float speechSlot(const std::string& text);
// The fallback: a two-note tone of the line's slot, at 22050 samples a
// second.
SpokenLine speechTone(const std::string& text);
// A WAV file of 8- or 16-bit PCM (any channel count, mixed down to mono);
// false for anything else.
bool decodeWav(const std::vector<uint8_t>& bytes, SpokenLine& line);
// The line without the silence before and after its sound, then silence
// up to at least `seconds`.
SpokenLine fitted(const SpokenLine& line, float seconds);

}  // namespace databuild
