/*
 * Carries out the front-end commands that the core program loop hands back. CProgram::process
 * returns a word it leaves to its caller; process here acts on it and asks for the next, so one
 * call goes through many commands until the script stops or fails. Commands work on the bound
 * hotspot, on a mission or through CampaignHooks. A hotspot must be bound before a command that
 * changes it runs, and hotspots get these programs only once installHotspotFactory has been
 * called.
 */
#include "game/mission/CGFProgram.h"

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/frontend/Gameflow.h"
#include "game/mission/CMcp.h"
#include "game/mission/CMission.h"
#include "game/mission/CampaignHooks.h"

namespace {

// The program kind goes unused: each kind gets the same class, bound to the hotspot passed in.
HotspotProgram* makeHotspotProgram(CHotspot* hotspot, CHotspot::Program) {
  return new (MM_HERE) GameflowHotspotProgram(hotspot);
}

}  // namespace

void CGFProgram::installHotspotFactory() { CHotspot::setProgramFactory(makeHotspotProgram); }

// The cast is unchecked, so the argument must be a GameflowHotspotProgram, as makeHotspotProgram
// creates. The result points inside that object and dies with it.
CGFProgram* CGFProgram::of(HotspotProgram* program) {
  return program != nullptr ? &static_cast<GameflowHotspotProgram*>(program)->program : nullptr;
}

const CommandWord* CGFProgram::process(CCodeBlock* block) {
  for (;;) {
    const CommandWord* word = CProgram::process(block);
    if (word == nullptr || failed) return nullptr;
    // Runs only in the commands that call it, so word[1] is not read for a command without an
    // operand.
    const auto value = [this, word]() { return getInt32FlagValueFromCrc(ScriptOperand(word[1])); };
    switch (*word) {
      case kHotspotEnable:
        if (hotspot == nullptr) {
          Fatal("CGFProgram::process (enable) - hotspot has not been set!");
          return fail();
        }
        hotspot->setEnabled(true);
        break;
      case kHotspotDisable:
        if (hotspot == nullptr) {
          Fatal("CGFProgram::process (disable) - hotspot has not been set!");
          return fail();
        }
        hotspot->setEnabled(false);
        break;
      case kHotspotSetDescription: {
        const int32_t text = value();
        // A room's own program has no hotspot to describe, like its twins.
        if (hotspot == nullptr) {
          Fatal("CGFProgram::process (description) - hotspot has not been set!");
          return fail();
        }
        hotspot->setTextId(text);
        break;
      }
      case kLoadRoom: {
        const int32_t room = value();
        CMission* target = mission != nullptr ? mission : CMcp::runningMission();
        if (target == nullptr) {
          Fatal("CGFProgram::process (load room) - no mission is running");
          return fail();
        }
        // The script names the room by its file name's CRC.
        target->changeRoom(target->findRoom(room));
        break;
      }
      case kPlayMovie:
        CampaignHooks::open(CampaignHooks::kMovie, value());
        break;
      case kExit:
        // Only raises a request; the loop carries on with the script's next command.
        Gameflow::exitRequested = 1;
        break;
      case kSaveGame:
        CampaignHooks::open(CampaignHooks::kSaveGame, 0);
        break;
      case kLoadGame:
        CampaignHooks::open(CampaignHooks::kLoadGame, 0);
        break;
      case kHistory:
        CampaignHooks::open(CampaignHooks::kHistory, 0);
        break;
      case kRunObjectViewer:
        CampaignHooks::open(CampaignHooks::kObjectViewer, 0);
        break;
      case kRunKillboard:
        CampaignHooks::open(CampaignHooks::kKillBoard, 0);
        break;
      case kRunTrainingSimulator:
        CampaignHooks::open(CampaignHooks::kSimulator, 0);
        break;
      case kExitGame:
        CampaignHooks::open(CampaignHooks::kExitMenu, 0);
        break;
      case kRunStellarMap:
        CampaignHooks::open(CampaignHooks::kStellarMap, 0);
        break;
      default:
        Fatal("CGFProgram::process - unknown command : %x\n", *word);
        return fail();
    }
    // Stops on a failure raised while the command ran, before another word is fetched.
    if (failed) return nullptr;
  }
}
