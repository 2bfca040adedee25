// The demo's radio (written by addDemoComms, CommWriter.h):
//
//   comms\squad0..2.iff        the comm sets, one template per demo line
//   ifcomms\times.iff          every demo pilot's lines with the length of
//                              their speech in his voice
//   audio\speech\VVVVCCCC.iff  speech-only lines of the pilots who fly
//                              (voice V, comm C), "C XA" compressed
//   ifcomms\VVVVCCCC.xa        the speech of their helmet and conference lines
//   ifcomms\VVVVCCCC.wve       their full-video lines (picture and speech)
//   ifcomms\dbhelm1, wphelm1, bwhelm1 (.uv2: the helmets of squadrons 0 to
//                              2), conf.uv2 (the conference picture)
//   comms\srs01.iff, language\category.eng, language\pilots\pNNN.eng
//
// "comms.rsp" runs the demo campaign headless to its flight with the script
// "comms.txt": after the launch it takes a screen shot every 12 frames
// while the wingman reports in (demoCommsShots(), kHelmet), one of the
// cockpit, then opens the comm menu (C) for a shot of it and orders the
// wing to attack (Shift+2).
//
// Each line is spoken once by espeak-ng (Speech.h), every pilot alike; its
// time is its recording's length. Pilots outside the flying list have times
// but no recordings: they must not speak in a flight.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "databuild/DemoData.h"
#include "databuild/Speech.h"

namespace databuild {

struct DemoCommLine {
  int32_t category;
  int32_t comm;  // the string number in the speaker's section
  uint32_t priority;
  uint32_t filter;
  int32_t media;  // 0 speech, 1 helmet, 2 full video, 4 conference
  const char* text;
};

// The comms every demo squadron has (one line per category).
const std::vector<DemoCommLine>& demoCommLines();
// The pilots who fly in the demo flight (the sector's ships and those its
// nav points spawn), whose lines are recorded.
const std::vector<int32_t>& demoSpeakingPilots();
// A line's recording as every voice says it: its speech with silence up
// to the line's slot (speechSlot), so that its time, and with it how the
// AI paces its talk, does not hang on the synthesiser (or its absence).
SpokenLine demoCommRecording(const DemoCommLine& line);

// The categories of the three picture comms: the status replies (the
// player never sends them; a wingman answers the comm menu's status
// request with one), 45 in a helmet, 46 in conference, 44 full video.
constexpr int32_t kDemoHelmetCategory = 45;
constexpr int32_t kDemoConferenceCategory = 46;
constexpr int32_t kDemoFullVideoCategory = 44;
// The helmet picture's colour (the test looks for it in the comm window).
constexpr uint8_t kDemoHelmetRgb[3] = {216, 128, 40};

struct DemoCommsShot {
  enum Kind { kHelmet, kCockpit, kMenu, kOrder };
  std::string fileName;
  Kind kind;
};
std::vector<DemoCommsShot> demoCommsShots();
// "comms.rsp" and "comms.txt".
std::vector<DemoTextFile> demoCommsTextFiles();

}  // namespace databuild
