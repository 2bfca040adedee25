/*
 * Ties twelve effect switches to shared menu integers by a table. The constructor also looks up
 * one integer that stays outside the table, then calls open, which links the rest, fills the
 * widgets and pushes the screen.
 */
#include "game/frontend/OptionsGraphicsScreen.h"

#include "game/frontend/MenuScreenLookup.h"

namespace {

constexpr const char* kScreen = "OptionsGraphicsScreen::OptionsGraphicsScreen";

const OptionsScreen::SettingLink kLinks[] = {
    {"varCockpitStruts", nullptr, &OptionSettings::varCockpitStruts},
    {"varMissileTrails", nullptr, &OptionSettings::varMissileTrails},
    {"varMuzzleFlash", nullptr, &OptionSettings::varMuzzleFlash},
    {"varPointLights", nullptr, &OptionSettings::varPointLights},
    {"varPaletteFlash", nullptr, &OptionSettings::varPaletteFlash},
    {"varFog", nullptr, &OptionSettings::varFog},
    {"varSuperDetail", nullptr, &OptionSettings::varSuperDetail},
    {"varTexturedSpace", nullptr, &OptionSettings::varTexturedSpace},
    {"varLensFlare", nullptr, &OptionSettings::varLensFlare},
    {"varColoredLights", nullptr, &OptionSettings::varColoredLights},
    {"varTranslucency", nullptr, &OptionSettings::varTranslucency},
    {"varCameraVDU", nullptr, &OptionSettings::varCameraVDU},
};

}  // namespace

OptionsGraphicsScreen::OptionsGraphicsScreen()
    : OptionsScreen(kMenuName, kScreen, kGraphicsTab, kLinks, int32_t(sizeof kLinks / sizeof kLinks[0])) {
  // The result is dropped: the call is only there so that a menu lacking this integer is reported
  // before the screen is pushed.
  menuscreen::requireSharedInt(this, kMenuName, kScreen, kAcceleratorCard);
  open();
}
