/*
 * Builds the demo's radio traffic from one table of spoken lines, and a headless script that takes
 * pictures of it in flight. addDemoComms puts the squadrons' comm sets, the pilots' texts, the
 * recordings, the shared pictures, the playing times and the category names into the archive. The
 * comm number of a table row ties these together, as it goes into the templates, the recordings'
 * file names and the time keys. Each line is spoken and fitted once, and the voices share the
 * result. The script takes its file names from the list that demoCommsShots returns, so the two
 * agree.
 */
#include "databuild/DemoComms.h"

#include <cstdio>
#include <map>
#include <mutex>
#include <string>
#include <utility>

#include "databuild/CommWriter.h"
#include "databuild/DemoScript.h"
#include "databuild/LanguageWriter.h"
#include "databuild/MovieWriter.h"
#include "databuild/PilotWriter.h"
#include "databuild/SampleWriter.h"
#include "databuild/Speech.h"
#include "databuild/TreWriter.h"

namespace databuild {

namespace {

// Names are written for categories 0 to 60; a line with a higher category would be in the
// templates but get no name.
constexpr int32_t kDemoCategories = 61;
constexpr int32_t kDemoSpecialSeries = 1;
constexpr int32_t kSpecialVoiceBase = 500;
// A recording's number is voice * 10000 + comm: voice 7 with comm 21 gives 70021. Comm numbers
// have to stay below 10000, or two voices could share a file name.
constexpr int32_t kVoiceScale = 10000;
constexpr int32_t kSquadronCount = 3;
constexpr const char* kHelmetVideos[kSquadronCount] = {"dbhelm1", "wphelm1", "bwhelm1"};
constexpr const char* kConferenceVideo = "conf";

// The comm window of the demo cockpit shows 120 x 92; pictures are whole
// macroblocks.
constexpr int32_t kPictureWidth = 112;
constexpr int32_t kPictureHeight = 80;
constexpr int32_t kPictureRate = 15;
// Three seconds of picture; a shorter speech ends it, a longer one loops it.
constexpr int32_t kPictureFrames = 45;

// The media value of a line decides which file addRecordings writes for it; a value without a case
// there writes none.
constexpr int32_t kMediaSpeech = 0;
constexpr int32_t kMediaHelmet = 1;
constexpr int32_t kMediaFullVideo = 2;
constexpr int32_t kMediaConference = 4;

// Each row's comm number equals its position, 0 to 27. The pilots' texts are written in row order
// without a number, while templates, recordings and times use the comm field, so a new row belongs
// at the end with the next number.
const std::vector<DemoCommLine> kLines = {
    {5, 0, 300, 0x84, kMediaSpeech, "I'm hit! Going down!"},
    {22, 1, 280, 0x02, kMediaSpeech, "Form up on me."},
    {29, 2, 280, 0x02, kMediaSpeech, "Break and attack!"},
    {34, 3, 1, 0x84, kMediaSpeech, "Missile away."},
    {35, 4, 1, 0x84, kMediaSpeech, "Fox one, fox one!"},
    // What the fighter AI says in a dogfight (comm numbers go on from 5).
    {4, 5, 1, 0x02, kMediaSpeech, "Scratch one. Your turn."},
    {7, 6, 1, 0x02, kMediaSpeech, "Watch your fire!"},
    {8, 7, 280, 0x02, kMediaSpeech, "Hit me once more and you're next!"},
    {11, 8, 280, 0x02, kMediaSpeech, "I've lost my wingman!"},
    {20, 9, 280, 0x02, kMediaSpeech, "Negative."},
    {25, 10, 280, 0x02, kMediaSpeech, "Form on me."},
    {27, 11, 1, 0x02, kMediaSpeech, "Status report, wing."},
    {30, 12, 280, 0x02, kMediaSpeech, "Breaking to engage!"},
    {31, 13, 1, 0x10, kMediaSpeech, "Request permission to engage."},
    {36, 14, 1, 0x84, kMediaSpeech, "Capital ship down!"},
    {37, 15, 1, 0x84, kMediaSpeech, "I need help here!"},
    {38, 16, 280, 0x02, kMediaSpeech, "On my way!"},
    {40, 17, 1, 0x84, kMediaSpeech, "Got him!"},
    {42, 18, 1, 0x84, kMediaSpeech, "I'm taking heavy damage!"},
    {43, 19, 1, 0x84, kMediaSpeech, "Turret fire, watch it!"},
    {kDemoFullVideoCategory, 20, 280, 0x02, kMediaFullVideo, "Armour's low."},
    {kDemoHelmetCategory, 21, 280, 0x02, kMediaHelmet, "All systems fine."},
    {kDemoConferenceCategory, 22, 280, 0x02, kMediaConference, "I'm hurt, but flying."},
    {47, 23, 280, 0x04, kMediaSpeech, "That's it, you're going down!"},
    {48, 24, 280, 0x02, kMediaSpeech, "I have the lead."},
    {49, 25, 1, 0x04, kMediaSpeech, "You're mine!"},
    {50, 26, 1, 0x02, kMediaSpeech, "Thanks."},
    {56, 27, 280, 0x02, kMediaSpeech, "Copy that."},
};

// DemoSector.cpp's ships (the player 7, his wingman 5, the bandits 9, 2,
// 4 and 11, the carriers 6) and the ships its nav points spawn (3, 8).
const std::vector<int32_t> kSpeakingPilots = {2, 3, 4, 5, 6, 7, 8, 9, 11};

// Archive names here are written with backslashes, so the paths from the helpers are brought into
// the same form.
std::string demoPath(const std::string& dataPath) {
  std::string out = dataPath;
  for (char& c : out) {
    if (c == '/') c = '\\';
  }
  return out;
}

// The number is padded to eight digits: 70021 in ifcomms with xa gives ifcomms\00070021.xa.
// Anything past 63 characters would be cut off silently, so directory names have to stay short.
std::string numbered(const char* directory, int32_t number, const char* extension) {
  char name[64];
  std::snprintf(name, sizeof name, "%s\\%08d.%s", directory, int(number), extension);
  return name;
}

// The compressed speech of a line, made once a process (every voice says
// it alike).
SampleSpec compressedSpeech(const DemoCommLine& line, const SpokenLine& spoken) {
  // The lock is held through the compression, so a second thread asking for the same line waits
  // and then finds it made.
  static std::mutex lock;
  static std::map<std::string, SampleSpec> made;
  const std::lock_guard<std::mutex> hold(lock);
  // The text alone is the key: another recording of the same text would still get the sample that
  // was compressed first.
  auto found = made.find(line.text);
  if (found == made.end()) found = made.emplace(line.text, compressedSample(spoken.samples, 1, spoken.rate)).first;
  return found->second;
}

// x1 and y1 are exclusive. Nothing is clipped, so the rectangle must lie inside the frame, or the
// writes land in other rows or outside the buffer.
void fill(MovieFrame& frame, int32_t x0, int32_t y0, int32_t x1, int32_t y1, const uint8_t rgb[3]) {
  for (int32_t y = y0; y < y1; ++y) {
    for (int32_t x = x0; x < x1; ++x) {
      uint8_t* p = &frame.rgb[size_t((y * frame.width + x) * 3)];
      p[0] = rgb[0];
      p[1] = rgb[1];
      p[2] = rgb[2];
    }
  }
}

// A pilot in his helmet on the squadron's colour, the mouth moving.
std::vector<MovieFrame> helmetFrames(int32_t squadron) {
  const uint8_t backgrounds[kSquadronCount][3] = {{32, 48, 112}, {40, 96, 56}, {96, 40, 40}};
  const uint8_t visor[3] = {32, 32, 40};
  const uint8_t face[3] = {200, 168, 136};
  const uint8_t mouth[3] = {96, 40, 40};
  std::vector<MovieFrame> frames;
  for (int32_t n = 0; n < kPictureFrames; ++n) {
    MovieFrame frame{kPictureWidth, kPictureHeight, std::vector<uint8_t>(size_t(kPictureWidth * kPictureHeight * 3))};
    fill(frame, 0, 0, kPictureWidth, kPictureHeight, backgrounds[squadron]);
    fill(frame, 24, 8, 88, kPictureHeight, kDemoHelmetRgb);
    fill(frame, 32, 24, 80, 40, visor);
    fill(frame, 36, 40, 76, 64, face);
    // The mouth opens by 0, 2 and 4, two frames each, so it repeats every 6 frames. At n = 4 it
    // covers rows 50 to 57, at n = 0 just rows 52 and 53.
    const int32_t open = (n / 2) % 3 * 2;
    fill(frame, 48, 52 - open / 2, 64, 54 + open, mouth);
    frames.push_back(std::move(frame));
  }
  return frames;
}

// Three pilots side by side at a table.
std::vector<MovieFrame> conferenceFrames() {
  const uint8_t room[3] = {32, 72, 64};
  const uint8_t table[3] = {104, 72, 40};
  std::vector<MovieFrame> frames;
  for (int32_t n = 0; n < kPictureFrames; ++n) {
    MovieFrame frame{kPictureWidth, kPictureHeight, std::vector<uint8_t>(size_t(kPictureWidth * kPictureHeight * 3))};
    fill(frame, 0, 0, kPictureWidth, kPictureHeight, room);
    for (int32_t seat = 0; seat < 3; ++seat) {
      const int32_t x = 8 + seat * 36;
      // Each seat in turn rises 2 pixels for 5 frames, as if speaking. A round takes 15 frames, so
      // the 45 frames hold three whole rounds and loop without a jump.
      const int32_t lift = seat == n / 5 % 3 ? 2 : 0;
      fill(frame, x, 24 - lift, x + 24, 56, kDemoHelmetRgb);
    }
    fill(frame, 0, 56, kPictureWidth, kPictureHeight, table);
    frames.push_back(std::move(frame));
  }
  return frames;
}

// The audio of a comm movie: the line at the voice's rate.
MovieSpec speechMovie(const SpokenLine& spoken) {
  // The frames are left for the caller to set: blanks for an audio-only file, real pictures for a
  // full video.
  MovieSpec spec;
  spec.framesPerSecond = kPictureRate;
  spec.sampleRate = int32_t(spoken.rate);
  spec.audio = spoken.samples;
  return spec;
}

// Frames for the audio blocks of an audio-only file: one each 1/15 s of
// the speech (their pictures are never written).
std::vector<MovieFrame> blankFrames(const MovieSpec& spec) {
  // At 22050 samples a second, 33075 samples give 22 whole frames and one more for the rest. The
  // extra one also leaves a frame for empty audio. The sample rate must not be zero.
  const size_t count = size_t(spec.audio.size() * size_t(spec.framesPerSecond) / size_t(spec.sampleRate)) + 1;
  return std::vector<MovieFrame>(count, MovieFrame{16, 16, std::vector<uint8_t>(16 * 16 * 3)});
}

void addRecordings(TreWriter& archive, int32_t voice, const DemoCommLine& line, const SpokenLine& spoken) {
  const int32_t number = voice * kVoiceScale + line.comm;
  switch (line.media) {
    case kMediaSpeech: {
      archive.add(samplePath(number, "audio\\speech"), writeSample(compressedSpeech(line, spoken)));
      break;
    }
    case kMediaHelmet:
    case kMediaConference: {
      // Only the sound differs by voice and line; the pictures are shared files from addPicture,
      // so the video half of the pair is dropped.
      MovieSpec spec = speechMovie(spoken);
      spec.frames = blankFrames(spec);
      archive.add(numbered("ifcomms", number, "xa"), writeMoviePair(spec).audio);
      break;
    }
    case kMediaFullVideo: {
      // Here picture and sound go into one file, so each voice carries its own copy of the
      // picture.
      MovieSpec spec = speechMovie(spoken);
      spec.frames = movingShapes(kPictureWidth, kPictureHeight, kPictureFrames, &spec.copyCandidates);
      archive.add(numbered("ifcomms", number, "wve"), writeMovie(spec));
      break;
    }
    default:
      break;
  }
}

void addPicture(TreWriter& archive, const char* name, std::vector<MovieFrame> frames) {
  MovieSpec spec;
  spec.framesPerSecond = kPictureRate;
  // The sound lies in the .xa files of the single voices, so the shared picture is written silent.
  spec.withAudio = false;
  spec.frames = std::move(frames);
  archive.add(std::string("ifcomms\\") + name + ".uv2", writeMoviePair(spec).video);
}


// The script's frames (32 a second): the rooms and the briefing left as
// the flight script leaves them, the launch over by frame 480; the wingman
// reports in 15 s into the flight (about frame 570), and his comm may wait
// for one already playing.
constexpr int32_t kLeaveRooms = 20;
constexpr int32_t kLeaveBriefing = 84;
constexpr int32_t kLaunched = 480;
// The twenty shots cover frames 560 to 788, about 7 seconds, so the report is still caught when it
// has to wait. They must end before the cockpit shot at frame 812.
constexpr int32_t kFirstHelmetShot = 560;
constexpr int32_t kHelmetShots = 20;
constexpr int32_t kHelmetShotGap = 12;
// The later steps are offsets from this frame: the cockpit shot 8 before it at 812, the menu shot
// at 828, the order at 836 and its picture at 860.
constexpr int32_t kMenuOpen = 820;
constexpr int32_t kMenuShown = 8;
constexpr int32_t kOrderGiven = 16;
constexpr int32_t kOrderShown = 40;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKey2 = 3;

std::string shotName(int32_t index, const char* what) {
  char name[48];
  std::snprintf(name, sizeof name, "comms-%02d-%s.bmp", int(index), what);
  return name;
}

}  // namespace

std::vector<DemoCommsShot> demoCommsShots() {
  std::vector<DemoCommsShot> shots;
  // The index is both the number in the name and the place in the list: 0 to 19 helmet, 20
  // cockpit, 21 menu, 22 order. demoCommsTextFiles picks names by these places, so a new order has
  // to be made in both.
  for (int32_t i = 0; i < kHelmetShots; ++i) shots.push_back({shotName(i, "helmet"), DemoCommsShot::kHelmet});
  shots.push_back({shotName(kHelmetShots, "cockpit"), DemoCommsShot::kCockpit});
  shots.push_back({shotName(kHelmetShots + 1, "menu"), DemoCommsShot::kMenu});
  shots.push_back({shotName(kHelmetShots + 2, "order"), DemoCommsShot::kOrder});
  return shots;
}

std::vector<DemoTextFile> demoCommsTextFiles() {
  const std::vector<DemoCommsShot> shots = demoCommsShots();
  DemoScript script;
  script.comment("The demo campaign's flight headless: the wingman's helmet comm and the comm menu.");
  script.skipSplashes();
  script.comment("The launch pad (Tab, a click), the briefing left (Escape), the launch.");
  script.key(kLeaveRooms, kKeyTab);
  script.line(kLeaveRooms + 1, "button 0 down");
  script.line(kLeaveRooms + 3, "button 0 up");
  script.key(kLeaveBriefing, kKeyEscape);
  script.key(kLaunched, kKeyBackslash);
  script.comment("The wingman reports in: his helmet in the comm window.");
  int32_t frame = kFirstHelmetShot;
  for (int32_t i = 0; i < kHelmetShots; ++i, frame += kHelmetShotGap) script.shot(frame, shots[size_t(i)].fileName);
  script.comment("The cockpit, then the comm menu (C) and its second option (Shift+2): the wing attacks.");
  frame = kMenuOpen;
  script.shot(frame - kMenuShown, shots[size_t(kHelmetShots)].fileName);
  script.key(frame, kKeyC);
  script.shot(frame + kMenuShown, shots[size_t(kHelmetShots + 1)].fileName);
  // Shift goes down before the 2 in the same frame and comes up kHoldFrames later, so that the key
  // counts as Shift+2.
  script.line(frame + kOrderGiven, "key " + std::to_string(kKeyLeftShift) + " down");
  script.key(frame + kOrderGiven, kKey2);
  script.line(frame + kOrderGiven + kHoldFrames, "key " + std::to_string(kKeyLeftShift) + " up");
  script.shot(frame + kOrderShown, shots[size_t(kHelmetShots + 2)].fileName);
  // The script quits at frame 862, two after the last shot. The response file gets 894, so the
  // quit comes first.
  frame += kOrderShown + 2;
  script.line(frame, "quit 0");
  return {
      responseFile("comms.rsp",
                   "The demo campaign's flight headless: the wingman's helmet comm and the comm menu "
                   "(comms-*.bmp).",
                   "comms.txt", frame + 32),
      {"comms.txt", script.text},
  };
}

const std::vector<DemoCommLine>& demoCommLines() { return kLines; }

const std::vector<int32_t>& demoSpeakingPilots() { return kSpeakingPilots; }

// The slot is worked out from the same text that is spoken. The length after fitting is the one
// that addDemoComms enters in the times table.
SpokenLine demoCommRecording(const DemoCommLine& line) { return fitted(speak(line.text), speechSlot(line.text)); }

void addDemoComms(TreWriter& archive) {
  for (int32_t squadron = 0; squadron < kSquadronCount; ++squadron) {
    // The squadrons get the same templates; just the set's name differs, squad0 to squad2.
    CommSetSource set;
    for (const DemoCommLine& line : kLines) {
      CommTemplateSource t;
      t.media = line.media;
      t.comm = line.comm;
      t.priority = line.priority;
      t.filter = line.filter;
      t.category = line.category;
      set.templates.push_back(t);
    }
    archive.add(demoPath(commSetPath("squad" + std::to_string(squadron))), commSetFile(set));
  }

  std::vector<std::string> texts;
  for (const DemoCommLine& line : kLines) texts.emplace_back(line.text);
  // All texts are handed over in one call before the recordings are asked for one by one. After
  // that spoken[i] belongs to kLines[i], which the loops below rely on.
  speakAll(texts);
  std::vector<SpokenLine> spoken;
  for (const DemoCommLine& line : kLines) spoken.push_back(demoCommRecording(line));

  const PilotsSource pilots = demoPilots();
  std::vector<std::pair<int32_t, float>> times;
  for (const PilotSource& pilot : pilots.pilots) {
    const int32_t voice = int32_t(pilot.number);
    LanguageSectionSource section;
    section.language = "English";
    section.section = pilot.name;
    for (size_t i = 0; i < kLines.size(); ++i) {
      section.strings.push_back({kLines[i].text});
      times.emplace_back(commKey(voice, kLines[i].comm), spoken[i].seconds());
    }
    archive.add("language\\pilots\\" + pilot.name + ".eng", languageFile({section}));
  }
  // Texts and times are written for all of demoPilots, recordings just for these nine: 9 voices by
  // 28 lines make 252 files.
  for (const int32_t voice : kSpeakingPilots) {
    for (size_t i = 0; i < kLines.size(); ++i) addRecordings(archive, voice, kLines[i], spoken[i]);
  }
  for (int32_t squadron = 0; squadron < kSquadronCount; ++squadron)
    addPicture(archive, kHelmetVideos[squadron], helmetFrames(squadron));
  addPicture(archive, kConferenceVideo, conferenceFrames());

  // These pairs are timed under voice 500 + 1 = 501 with a flat 3 seconds instead of a measured
  // length. They have to join the list before commTimesFile gets it.
  const std::vector<std::pair<int32_t, int32_t>> special = {{0, 0}, {0, 1}};
  for (const auto& [media, comm] : special)
    times.emplace_back(commKey(kSpecialVoiceBase + kDemoSpecialSeries, comm), 3.0f);
  archive.add(demoPath(commTimesPath()), commTimesFile(times));
  archive.add(demoPath(specialCommPath(kDemoSpecialSeries)), specialCommFile(special));

  LanguageSectionSource categories;
  categories.language = "English";
  categories.section = "Category";
  for (int32_t c = 0; c < kDemoCategories; ++c) {
    std::string name = "category " + std::to_string(c);
    // A category without a line keeps the name made from its number. The search goes on after a
    // match, so the last of several lines in one category would name it.
    for (const DemoCommLine& line : kLines) {
      if (line.category == c) name = line.text;
    }
    categories.strings.push_back({name});
  }
  archive.add("language\\category.eng", languageFile({categories}));
}

}  // namespace databuild
