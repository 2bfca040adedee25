/*
 * Binds seven gameplay settings to shared menu integers through a table and leaves loading,
 * copying and closing to the OptionsScreen base.
 */
#include "game/frontend/OptionsGameScreen.h"

namespace {

constexpr const char* kScreen = "OptionsGameScreen::OptionsGameScreen";

// The base keeps only a pointer to this table, hence its static storage.
const OptionsScreen::SettingLink kLinks[] = {
    {"varDifficultySetting", &OptionSettings::varDifficultySetting, nullptr},
    {"varControlType", &OptionSettings::varControlType, nullptr},
    {"varUseThrottle", nullptr, &OptionSettings::varUseThrottle},
    {"varUseRudder", nullptr, &OptionSettings::varUseRudder},
    {"varPersistentGauges", nullptr, &OptionSettings::varPersistentGauges},
    {"varCameraSwitching", nullptr, &OptionSettings::varCameraSwitching},
    {"varInvulnerability", nullptr, &OptionSettings::varInvulnerability},
};

}  // namespace

OptionsGameScreen::OptionsGameScreen()
    : OptionsScreen(kMenuName, kScreen, kGameTab, kLinks, int32_t(sizeof kLinks / sizeof kLinks[0])) {
  open();
}
