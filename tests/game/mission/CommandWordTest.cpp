// The command words that the series controller, the mission and the
// gameflow program compare are the words the script assembler writes for
// their names (the CRC of the name, its low byte the parameter bytes).
#include <gtest/gtest.h>

#include <string>

#include "databuild/ScriptAssembler.h"
#include "game/mission/CGFProgram.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"

namespace {

// One row of the table: the command's name as a script spells it, the size of its parameters and
// the constant the game compares with.
struct WordCase {
  const char* name;
  // Goes into the low byte of the word, so a wrong size fails the test even when the name is
  // right: 4 for a command with a parameter, 0 for one without.
  uint32_t parameterBytes;
  CommandWord word;
};

class CommandWordTest : public testing::TestWithParam<WordCase> {};

// The assembler builds its word from the name at run time, while the game holds a constant. If the
// two differ, a script's command would not match the one the game looks for.
TEST_P(CommandWordTest, IsTheAssemblersWordForItsName) {
  EXPECT_EQ(databuild::scriptCommandWord(GetParam().name, GetParam().parameterBytes), GetParam().word);
}

// The rows are written by hand, so a new command is covered only once it has a row here. The last
// argument names each test after its command, as in
// "Table/CommandWordTest.IsTheAssemblersWordForItsName/MCP_Exit". GoogleTest needs these names to
// be unique and made of letters, digits and underscores, so a command can have only one row.
INSTANTIATE_TEST_SUITE_P(
    Table, CommandWordTest,
    testing::Values(WordCase{"MCP_RunMission", 4, CMcp::kRunMission}, WordCase{"MCP_ChangeCD", 4, CMcp::kChangeCD},
                    WordCase{"SYS_PlayMovie", 4, CMcp::kPlayMovie}, WordCase{"MCP_Exit", 0, CMcp::kExit},
                    WordCase{"MS_RunGameflow", 4, CMission::kRunGameflow},
                    WordCase{"MS_RunSpaceflight", 4, CMission::kRunSpaceflight},
                    WordCase{"MS_RunBriefing", 0, CMission::kRunBriefing},
                    WordCase{"MS_RunDebriefing", 0, CMission::kRunDebriefing}, WordCase{"MS_Exit", 0, CMission::kExit},
                    WordCase{"MS_DeathMovieQueueAdd", 4, CMission::kDeathMovieQueueAdd},
                    WordCase{"MS_DeathMovieQueueClear", 0, CMission::kDeathMovieQueueClear},
                    WordCase{"MS_GetPlayerHitPoints", 0, CMission::kGetPlayerHitPoints},
                    WordCase{"MS_MissionSuccess", 0, CMission::kMissionSuccess},
                    WordCase{"MS_PreloadSoundEffect", 4, CMission::kPreloadSoundEffect},
                    WordCase{"MS_ShowTakeoffSequence", 4, CMission::kShowTakeoffSequence},
                    WordCase{"MS_SetEjectSequence", 4, CMission::kSetEjectSequence},
                    WordCase{"MS_RunICIS", 0, CMission::kRunICIS},
                    WordCase{"GF_HotspotEnable", 0, CGFProgram::kHotspotEnable},
                    WordCase{"GF_HotspotDisable", 0, CGFProgram::kHotspotDisable},
                    WordCase{"GF_HotspotSetDescription", 4, CGFProgram::kHotspotSetDescription},
                    WordCase{"GF_LoadRoom", 4, CGFProgram::kLoadRoom}, WordCase{"GF_Exit", 0, CGFProgram::kExit},
                    WordCase{"GF_SaveGame", 0, CGFProgram::kSaveGame},
                    WordCase{"GF_LoadGame", 0, CGFProgram::kLoadGame},
                    WordCase{"GF_History", 0, CGFProgram::kHistory},
                    WordCase{"GF_RunObjectViewer", 0, CGFProgram::kRunObjectViewer},
                    WordCase{"GF_RunKillboard", 0, CGFProgram::kRunKillboard},
                    WordCase{"GF_RunTrainingSimulator", 0, CGFProgram::kRunTrainingSimulator},
                    WordCase{"GF_ExitGame", 0, CGFProgram::kExitGame},
                    WordCase{"GF_RunStellarMap", 0, CGFProgram::kRunStellarMap}),
    [](const auto& info) { return std::string(info.param.name); });

}  // namespace
