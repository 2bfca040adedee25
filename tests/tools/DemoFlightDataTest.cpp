// The demo data the flight on screen needs: the player's flight keys in the
// demo input map (without losing the older bindings), the player's sounds,
// the texts of "spacefli", the sky bodies and the flight script's files.
#include "databuild/DemoFlightData.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <set>
#include <string>

#include "databuild/DemoSounds.h"
#include "databuild/InputMapWriter.h"
#include "databuild/LanguageText.h"

namespace {

using databuild::InputBindingSource;
using databuild::InputMapSource;
using databuild::InputPageSource;

constexpr int32_t kShiftPage = 1;
constexpr int32_t kControlPage = 2;

const InputBindingSource* findKey(const InputPageSource& page, int32_t key) {
  // The game keeps a page's last binding of a key.
  const InputBindingSource* found = nullptr;
  for (const InputBindingSource& binding : page.keys)
    if (binding.index == key) found = &binding;
  return found;
}

TEST(DemoFlightData, EveryFlightKeyOfThePlayerIsBound) {
  const InputMapSource map = databuild::demoInputMap();
  std::set<int32_t> bound;
  for (const InputPageSource& page : map.pages)
    for (int32_t key = 0; key < 256; ++key)
      if (const InputBindingSource* binding = findKey(page, key)) bound.insert(binding->downMessage);
  std::vector<int32_t> wanted = {19, 20, 21, 22, 23, 24, 27, 54, 55, 56, 61, 65, 66, 67, 69, 70, 71, 72, 74, 77,
                                 85, 86, 87, 102, 103, 106};
  for (int32_t id = 31; id <= 46; ++id) wanted.push_back(id);  // with the rotating camera's 43 to 46
  for (int32_t id : wanted) EXPECT_TRUE(bound.count(id)) << "control message " << id;
}

TEST(DemoFlightData, CyclingGoesBothWaysUnderShift) {
  // Target (T) and sub-target (Y): forwards plain, backwards with Shift;
  // the player's control reads a value <= 0 as "previous".
  const InputMapSource map = databuild::demoInputMap();
  for (int32_t key : {20, 21}) {
    SCOPED_TRACE(key);
    const InputBindingSource* forward = findKey(map.pages[0], key);
    const InputBindingSource* backward = findKey(map.pages[kShiftPage], key);
    ASSERT_NE(forward, nullptr);
    ASSERT_NE(backward, nullptr);
    EXPECT_EQ(forward->downMessage, backward->downMessage);
    EXPECT_GT(forward->downValue, 0.0f);
    EXPECT_LE(backward->downValue, 0.0f);
  }
}

TEST(DemoFlightData, TheEarlierFlightBindingsStay) {
  // Page 0 binds each key once, and the keys the flight model already read
  // keep their messages on every page they had them.
  const InputMapSource map = databuild::demoInputMap();
  std::set<int32_t> keys;
  for (const InputBindingSource& binding : map.pages[0].keys)
    EXPECT_TRUE(keys.insert(binding.index).second) << "key " << binding.index << " bound twice";
  struct Kept {
    int32_t page, key, message;
  };
  const Kept kept[] = {{0, 200, 1},  {0, 208, 1},  {0, 203, 2},  {0, 205, 2},  {0, 16, 3},  {0, 18, 3},
                       {0, 13, 7},   {0, 12, 7},   {0, 14, 8},   {0, 43, 8},   {0, 15, 9},  {0, 57, 10},
                       {0, 28, 13},  {0, 50, 18},  {0, 38, 15},  {0, 32, 16},  {0, 34, 17}, {0, 46, 48},
                       {0, 31, 59},  {0, 47, 60},  {0, 48, 63},  {1, 15, 100}, {1, 28, 101},
                       {2, 34, 67},  {2, 57, 10},  {3, 200, 1}};
  for (const Kept& k : kept) {
    const InputBindingSource* binding = findKey(map.pages[size_t(k.page)], k.key);
    ASSERT_NE(binding, nullptr) << "page " << k.page << " key " << k.key;
    EXPECT_EQ(k.message, binding->downMessage) << "page " << k.page << " key " << k.key;
  }
}

TEST(DemoFlightData, TheDebugKeysNeedControl) {
  // 21, 65, 66 and 77 hurt or change the ship: never on a plain key.
  const InputMapSource map = databuild::demoInputMap();
  for (const InputBindingSource& binding : map.pages[0].keys)
    for (int32_t debug : {21, 65, 66, 77}) EXPECT_NE(debug, binding.downMessage) << "key " << binding.index;
  for (int32_t debug : {21, 65, 66, 77}) {
    bool found = false;
    for (const InputBindingSource& binding : map.pages[kControlPage].keys) found |= binding.downMessage == debug;
    EXPECT_TRUE(found) << debug;
  }
}

TEST(DemoFlightData, ThePlayersSoundsAreThereAndTheAfterburnerLoops) {
  std::map<int32_t, databuild::SampleSpec> sounds;
  for (const databuild::DemoSound& sound : databuild::demoSounds()) sounds[sound.number] = sound.spec;
  for (int32_t number : {11, 13, 22, 24, 26}) EXPECT_TRUE(sounds.count(number)) << number;
  // A seamless loop: the step from the last sample back to the first is as
  // small as any step inside.
  const std::vector<uint8_t>& data = sounds.at(databuild::kDemoAfterburnerSample).data;
  ASSERT_GT(data.size(), 1000u);
  auto at = [&](size_t i) {
    int16_t value;
    std::memcpy(&value, data.data() + 2 * i, 2);
    return int32_t(value);
  };
  const size_t count = data.size() / 2;
  int32_t largest = 0;
  for (size_t i = 1; i < count; ++i) largest = std::max(largest, std::abs(at(i) - at(i - 1)));
  EXPECT_LE(std::abs(at(0) - at(count - 1)), largest);
}

TEST(DemoFlightData, TheSpaceflightTextsTheFlightShows) {
  const std::filesystem::path source =
      std::filesystem::path(__FILE__).parent_path() / ".." / ".." / "tools" / "text" / "english.txt";
  std::ifstream file(source);
  ASSERT_TRUE(file.good()) << source;
  const std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
  const databuild::LanguageSectionSource* section = nullptr;
  const std::vector<databuild::LanguageFileSource> files = databuild::parseLanguageText(text, source.string());
  for (const databuild::LanguageFileSource& f : files)
    for (const databuild::LanguageSectionSource& s : f.sections)
      if (s.section == "Spaceflight") section = &s;
  ASSERT_NE(section, nullptr);
  // View titles, the sub-target plaque, the death and traitor screens.
  for (int32_t number : {49, 50, 186, 187, 188, 189, 190, 191, 192, 270, 271, 290, 294, 295}) {
    ASSERT_LT(size_t(number), section->strings.size());
    EXPECT_FALSE(section->strings[size_t(number)].text.empty()) << number;
  }
}

TEST(DemoFlightData, SkyBodiesAreRoundOnATransparentSquare) {
  for (bool sun : {false, true}) {
    const databuild::BitmapMaterialSource body = databuild::skyBodyPicture({10, 10, 10}, {250, 250, 250}, sun);
    ASSERT_EQ(64u * 64u, body.pixels.size());
    EXPECT_TRUE(body.color0Transparent);
    EXPECT_EQ(0, body.pixels[0]);           // a corner
    EXPECT_NE(0, body.pixels[32 * 64 + 32]);  // the middle
  }
}

TEST(DemoFlightData, TheScriptShootsEveryListedViewOnce) {
  std::string script;
  for (const databuild::DemoTextFile& file : databuild::demoFlightTextFiles())
    if (file.fileName == "flight.txt") script = file.text;
  ASSERT_FALSE(script.empty());
  std::set<int32_t> views;
  for (const databuild::DemoFlightShot& shot : databuild::demoFlightShots()) {
    EXPECT_TRUE(views.insert(shot.view).second) << shot.fileName;
    EXPECT_NE(std::string::npos, script.find(" shot " + shot.fileName + "\n")) << shot.fileName;
  }
}

}  // namespace
