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
// The missile system: 13 and 14 both pull the launch trigger, 15 holds a
// launch back while it is held, 18 selects the next missile type.
constexpr int32_t kMissileHold = 15;
constexpr int32_t kDecoy = 16;
constexpr int32_t kNextGun = 17;
constexpr int32_t kMissileNextType = 18;
// The comm menu opens and closes on 48; its five options are 73, 81, 88, 89
// and 90 (the cockpit's comm gauge reads them).
constexpr int32_t kCommMenu = 48;
constexpr int32_t kCommOptions[5] = {73, 81, 88, 89, 90};
constexpr int32_t kShieldBalance = 59;
// The power gauge's two axes while the power modifier is held: X moves power
// between the engines and the others, Y between guns and shields; an X of
// 1000 or more shares it equally.
constexpr int32_t kPowerX = 52;
constexpr int32_t kPowerY = 53;
constexpr float kEqualPower = 1000.0f;
constexpr int32_t kDamageDisplay = 60;
constexpr int32_t kBoosterOn = 63;
constexpr int32_t kBoosterOff = 64;
constexpr int32_t kLinkGuns = 67;
constexpr int32_t kAfterburnerLatch = 100;
constexpr int32_t kSalvo = 101;
// The player's flight keys: targeting, views, autopilot, wing orders, the
// menu, and the debug keys (these work only once debug mode is on).
constexpr int32_t kTargetCycle = 19;  // value <= 0 the previous target
constexpr int32_t kTargetMode = 20;
constexpr int32_t kDebugKillTarget = 21;
constexpr int32_t kSubTargetMode = 22;
constexpr int32_t kNearestHostile = 23;
constexpr int32_t kMatchSpeed = 24;
constexpr int32_t kAutopilot = 27;
constexpr int32_t kCockpitView = 31;  // 31 to 37: views 0 to 6
constexpr int32_t kMissileCamera = 38;
constexpr int32_t kVictimCamera = 39;
constexpr int32_t kFlybyView = 40;  // 40 to 42: views 7 to 9
constexpr int32_t kFormUp = 54;
constexpr int32_t kWingOrder55 = 55;
constexpr int32_t kEject = 56;
constexpr int32_t kTrackView = 61;
// The rotating camera's own keys: pitch, yaw, roll (value * 45 degrees a
// second) and zoom (a positive value closes in).
constexpr int32_t kCameraPitch = 43;
constexpr int32_t kCameraYaw = 44;
constexpr int32_t kCameraRoll = 45;
constexpr int32_t kCameraZoom = 46;
constexpr int32_t kDebugVulnerable = 65;
constexpr int32_t kDebugCollides = 66;
constexpr int32_t kAttack = 69;
constexpr int32_t kWingOrder70 = 70;
constexpr int32_t kWingOrder71 = 71;
constexpr int32_t kWingOrder72 = 72;
constexpr int32_t kWingOrder74 = 74;
constexpr int32_t kDebugSelfDestruct = 77;
constexpr int32_t kExitMenu = 85;
constexpr int32_t kWingOrder86 = 86;
constexpr int32_t kWingOrder87 = 87;
constexpr int32_t kTargetAhead = 102;
constexpr int32_t kSubTargetCycle = 103;  // value <= 0 the previous one
constexpr int32_t kNavMap = 106;

// DirectInput scan codes.
constexpr int32_t kKey1 = 2;  // 1 to 9: 2 to 10
constexpr int32_t kKeyR = 19;
constexpr int32_t kKeyT = 20;
constexpr int32_t kKeyY = 21;
constexpr int32_t kKeyA = 30;
constexpr int32_t kKeyF = 33;
constexpr int32_t kKeyK = 37;
constexpr int32_t kKeyZ = 44;
constexpr int32_t kKeyX = 45;
constexpr int32_t kKeyN = 49;
constexpr int32_t kKeyF1 = 59;  // F1 to F10: 59 to 68
constexpr int32_t kKeyPad7 = 71;
constexpr int32_t kKeyPad8 = 72;
constexpr int32_t kKeyPad9 = 73;
constexpr int32_t kKeyPadMinus = 74;
constexpr int32_t kKeyPad4 = 75;
constexpr int32_t kKeyPad6 = 77;
constexpr int32_t kKeyPadPlus = 78;
constexpr int32_t kKeyPad2 = 80;
constexpr int32_t kKeyF11 = 87;
constexpr int32_t kKeyF12 = 88;
constexpr int32_t kKeyMinus = 12;
constexpr int32_t kKeyEquals = 13;
constexpr int32_t kKeyBackspace = 14;
constexpr int32_t kKeyTab = 15;
constexpr int32_t kKeyQ = 16;
constexpr int32_t kKeyP = 25;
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
// The power gauge reads this modifier bit of the mask.
constexpr int32_t kPowerBit = 8;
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
      {kKeyM, kMissileNextType, 1.0f, 0, 0.0f},
      {kKeyL, kMissileHold, 1.0f, 0, 0.0f},
      {kKeyD, kDecoy, 1.0f, 0, 0.0f},
      {kKeyG, kNextGun, 1.0f, 0, 0.0f},
      {kKeyC, kCommMenu, 1.0f, 0, 0.0f},
      {kKeyS, kShieldBalance, 1.0f, 0, 0.0f},
      {kKeyV, kDamageDisplay, 1.0f, 0, 0.0f},
      {kKeyB, kBoosterOn, 1.0f, kBoosterOff, 0.0f},
      {kKeyT, kTargetCycle, 1.0f, 0, 0.0f},
      {kKeyY, kSubTargetCycle, 1.0f, 0, 0.0f},
      {kKeyR, kNearestHostile, 1.0f, 0, 0.0f},
      {kKeyF, kTargetAhead, 1.0f, 0, 0.0f},
      {kKeyZ, kMatchSpeed, 1.0f, 0, 0.0f},
      {kKeyA, kAutopilot, 1.0f, 0, 0.0f},
      {kKeyN, kNavMap, 1.0f, 0, 0.0f},
      {kKeyF11, kTrackView, 1.0f, 0, 0.0f},
      {kKeyF12, kMissileCamera, 1.0f, 0, 0.0f},
      {kKeyPad8, kCameraPitch, 1.0f, 0, 0.0f},
      {kKeyPad2, kCameraPitch, -1.0f, 0, 0.0f},
      {kKeyPad4, kCameraYaw, -1.0f, 0, 0.0f},
      {kKeyPad6, kCameraYaw, 1.0f, 0, 0.0f},
      {kKeyPad7, kCameraRoll, -1.0f, 0, 0.0f},
      {kKeyPad9, kCameraRoll, 1.0f, 0, 0.0f},
      {kKeyPadPlus, kCameraZoom, 1.0f, 0, 0.0f},
      {kKeyPadMinus, kCameraZoom, -1.0f, 0, 0.0f},
  };
  // F1 to F7: cockpit, left, right, rear, chase, rotating and wingman
  // views; F8 to F10: fly-by, tracking and fixed still cameras.
  for (int32_t i = 0; i < 7; ++i) page.keys.push_back({kKeyF1 + i, kCockpitView + i, 1.0f, 0, 0.0f});
  for (int32_t i = 0; i < 3; ++i) page.keys.push_back({kKeyF1 + 7 + i, kFlybyView + i, 1.0f, 0, 0.0f});
  // 1 to 9: the wing orders, form up and attack first.
  const int32_t orders[9] = {kFormUp,      kAttack,      kWingOrder55, kWingOrder70, kWingOrder71,
                             kWingOrder72, kWingOrder74, kWingOrder86, kWingOrder87};
  for (int32_t i = 0; i < 9; ++i) page.keys.push_back({kKey1 + i, orders[i], 1.0f, 0, 0.0f});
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
  map.modifiers = {{kKeyLeftShift, kShiftBit}, {kKeyLeftControl, kControlBit}, {kKeyP, kPowerBit}};
  for (int32_t number = 0; number < kPageCount; ++number) map.pages.push_back(flightPage(number));
  // P held: the arrows and the stick move the power marker instead of the
  // ship, one step a press; Backspace shares the power equally.
  InputPageSource power = flightPage(kPowerBit);
  for (InputBindingSource& binding : power.keys) {
    const float step = binding.downValue;
    if (binding.index == kKeyLeft || binding.index == kKeyRight) binding = {binding.index, kPowerX, step, 0, 0.0f};
    if (binding.index == kKeyUp || binding.index == kKeyDown) binding = {binding.index, kPowerY, -step, 0, 0.0f};
    if (binding.index == kKeyBackspace) binding = {binding.index, kPowerX, kEqualPower, 0, 0.0f};
  }
  power.axes[0] = {0, kPowerX, 0};
  power.axes[1] = {1, kPowerY, 0};
  map.pages.push_back(power);
  // Shift: the stick's X axis rolls; latches and the salvo.
  InputPageSource& shift = map.pages[kShiftBit];
  shift.axes[0] = {0, kRoll, 0};
  shift.keys.push_back({kKeyTab, kAfterburnerLatch, 1.0f, 0, 0.0f});
  shift.keys.push_back({kKeyEnter, kSalvo, 1.0f, 0, 0.0f});
  // Shift: the other way through targets and sub-targets; the victim camera.
  shift.keys.push_back({kKeyT, kTargetCycle, -1.0f, 0, 0.0f});
  shift.keys.push_back({kKeyY, kSubTargetCycle, -1.0f, 0, 0.0f});
  shift.keys.push_back({kKeyF12, kVictimCamera, 1.0f, 0, 0.0f});
  // Shift+1 to Shift+5: the comm menu's options.
  for (int32_t i = 0; i < 5; ++i) shift.keys.push_back({kKey1 + i, kCommOptions[i], 1.0f, 0, 0.0f});
  // Control: all guns together; the selection modes, eject, the exit menu
  // and the debug keys.
  InputPageSource& control = map.pages[kControlBit];
  control.keys.push_back({kKeyG, kLinkGuns, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyT, kTargetMode, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyY, kSubTargetMode, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyE, kEject, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyX, kExitMenu, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyK, kDebugKillTarget, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyV, kDebugVulnerable, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyN, kDebugCollides, 1.0f, 0, 0.0f});
  control.keys.push_back({kKeyD, kDebugSelfDestruct, 1.0f, 0, 0.0f});
  return map;
}

void addDemoInputMap(TreWriter& archive) {
  archive.add(kInputMapPath, inputMapFile(demoInputMap()));
}

}  // namespace databuild
