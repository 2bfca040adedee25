#include "databuild/InputMapWriter.h"

#include "databuild/IffWriter.h"

namespace databuild {

namespace {

// Control-message ids of the flight model.
constexpr int32_t kPitch = 1;
constexpr int32_t kYaw = 2;
constexpr int32_t kRoll = 3;
constexpr int32_t kThrottleChange = 7;
constexpr int32_t kThrottleSet = 8;
constexpr int32_t kAfterburner = 9;
constexpr int32_t kTrigger = 10;
constexpr int32_t kSecondTrigger = 11;
constexpr int32_t kReleaseCharge = 12;
constexpr int32_t kMissileFire = 13;
constexpr int32_t kMissileNext = 14;
constexpr int32_t kMissilePrevious = 15;
constexpr int32_t kDecoy = 16;
constexpr int32_t kNextGun = 17;
constexpr int32_t kMissileLock = 18;
constexpr int32_t kCommMessage = 47;
constexpr int32_t kShieldBalance = 59;
constexpr int32_t kDamageDisplay = 60;
constexpr int32_t kBoosterOn = 63;
constexpr int32_t kBoosterOff = 64;
constexpr int32_t kLinkGuns = 67;
constexpr int32_t kAfterburnerLatch = 100;
constexpr int32_t kSalvo = 101;

// DirectInput scan codes.
constexpr int32_t kKeyMinus = 12;
constexpr int32_t kKeyEquals = 13;
constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kKeyQ = 16;
constexpr int32_t kKeyE = 18;
constexpr int32_t kKeyEnter = 28;
constexpr int32_t kKeyLeftControl = 29;
constexpr int32_t kKeyS = 31;
constexpr int32_t kKeyD = 32;
constexpr int32_t kKeyG = 34;
constexpr int32_t kKeyL = 38;
constexpr int32_t kKeyLeftShift = 42;
constexpr int32_t kKeyBackslash = 43;
constexpr int32_t kKeyC = 46;
constexpr int32_t kKeyV = 47;
constexpr int32_t kKeyB = 48;
constexpr int32_t kKeyM = 50;
constexpr int32_t kKeySpace = 57;
constexpr int32_t kKeyUp = 200;
constexpr int32_t kKeyLeft = 203;
constexpr int32_t kKeyRight = 205;
constexpr int32_t kKeyDown = 208;

constexpr int32_t kShiftBit = 1;
constexpr int32_t kControlBit = 2;
constexpr int32_t kPageCount = 4;
constexpr float kThrottleStep = 0.05f;

void addBindings(IffForm& page, const char* tag, const std::vector<InputBindingSource>& bindings) {
  if (bindings.empty()) return;
  IffChunk& chunk = page.chunk(tag);
  for (const InputBindingSource& binding : bindings) {
    chunk.i32(binding.index).i32(binding.downMessage).f32(binding.downValue).i32(binding.upMessage).f32(
        binding.upValue);
  }
}

InputPageSource flightPage(int32_t number) {
  InputPageSource page;
  page.number = number;
  page.keys = {
      {kKeyUp, kPitch, 1.0f, 0, 0.0f},
      {kKeyDown, kPitch, -1.0f, 0, 0.0f},
      {kKeyLeft, kYaw, -1.0f, 0, 0.0f},
      {kKeyRight, kYaw, 1.0f, 0, 0.0f},
      {kKeyQ, kRoll, -1.0f, 0, 0.0f},
      {kKeyE, kRoll, 1.0f, 0, 0.0f},
      {kKeyEquals, kThrottleChange, kThrottleStep, 0, 0.0f},
      {kKeyMinus, kThrottleChange, -kThrottleStep, 0, 0.0f},
      {kKeyBackspace, kThrottleSet, 0.0f, 0, 0.0f},
      {kKeyBackslash, kThrottleSet, 1.0f, 0, 0.0f},
      {kKeyTab, kAfterburner, 1.0f, 0, 0.0f},
      {kKeySpace, kTrigger, 1.0f, kReleaseCharge, 0.0f},
      {kKeyEnter, kMissileFire, 1.0f, 0, 0.0f},
      {kKeyM, kMissileNext, 1.0f, 0, 0.0f},
      {kKeyL, kMissileLock, 1.0f, 0, 0.0f},
      {kKeyD, kDecoy, 1.0f, 0, 0.0f},
      {kKeyG, kNextGun, 1.0f, 0, 0.0f},
      {kKeyC, kCommMessage, 1.0f, 0, 0.0f},
      {kKeyS, kShieldBalance, 1.0f, 0, 0.0f},
      {kKeyV, kDamageDisplay, 1.0f, 0, 0.0f},
      {kKeyB, kBoosterOn, 1.0f, kBoosterOff, 0.0f},
  };
  page.axes = {{0, kYaw, 0}, {1, kPitch, 0}, {2, 0, kThrottleChange}};
  page.buttons = {
      {0, kTrigger, 1.0f, kReleaseCharge, 0.0f},
      {1, kSecondTrigger, 1.0f, 0, 0.0f},
      {2, kAfterburner, 1.0f, 0, 0.0f},
      {3, kNextGun, 1.0f, 0, 0.0f},
  };
  return page;
}

}  // namespace

std::vector<uint8_t> inputMapFile(const InputMapSource& source) {
  IffForm root("IMAP");
  if (!source.modifiers.empty()) {
    IffChunk& chunk = root.form("SHFT").chunk("KBD ");
    for (const InputModifierSource& modifier : source.modifiers) chunk.i32(modifier.key).i32(modifier.bit);
  }
  for (const InputPageSource& page : source.pages) {
    IffForm& form = root.form("PAGE");
    form.chunk("INFO").i32(page.number);
    addBindings(form, "KBD ", page.keys);
    if (!page.axes.empty()) {
      IffChunk& chunk = form.chunk("JOYX");
      for (const InputAxisSource& axis : page.axes) {
        chunk.i32(axis.axis).i32(axis.continuousMessage).i32(axis.changeMessage);
      }
    }
    addBindings(form, "JOYB", page.buttons);
    if (!page.hats.empty()) {
      IffChunk& chunk = form.chunk("JPOV");
      for (const InputHatSource& hat : page.hats) chunk.i32(hat.hat).i32(hat.message);
    }
  }
  return root.bytes();
}

InputMapSource demoInputMap() {
  InputMapSource map;
  map.modifiers = {{kKeyLeftShift, kShiftBit}, {kKeyLeftControl, kControlBit}};
  for (int32_t number = 0; number < kPageCount; ++number) map.pages.push_back(flightPage(number));
  // Shift: the stick's X axis rolls; latches and the other missile way.
  InputPageSource& shift = map.pages[kShiftBit];
  shift.axes[0] = {0, kRoll, 0};
  shift.keys.push_back({kKeyTab, kAfterburnerLatch, 1.0f, 0, 0.0f});
  shift.keys.push_back({kKeyEnter, kSalvo, 1.0f, 0, 0.0f});
  shift.keys.push_back({kKeyM, kMissilePrevious, 1.0f, 0, 0.0f});
  // Control: all guns together.
  map.pages[kControlBit].keys.push_back({kKeyG, kLinkGuns, 1.0f, 0, 0.0f});
  return map;
}

void addDemoInputMap(TreWriter& archive) {
  archive.add(kInputMapPath, inputMapFile(demoInputMap()));
}

}  // namespace databuild
