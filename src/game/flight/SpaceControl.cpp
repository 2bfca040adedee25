/*
 * Runs one object's script a command at a time and buffers the messages that pass between the
 * script, the world and the object. In a step, think opens both queues, process gives the script
 * its turn, and endStep merges the second queue into the first for reading. nextWord and the wait
 * fields carry an unfinished command over to the next step. Shooters and killers are kept as pilot
 * indices, not pointers, so they can outlive the objects they name.
 */
#include "game/flight/SpaceControl.h"

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "game/flight/AIPriorityList.h"
#include "game/flight/AIQ.h"
#include "game/flight/ObjectRegistry.h"
#include "game/flight/SpaceObject.h"
#include "game/flight/SpaceflightWorld.h"
#include "game/mission/CSFProgram.h"
#include "game/mission/CampaignHooks.h"

namespace {

constinit int32_t cursor = 0;

// Leaves a new queue in the same open state that think restores, so messages can be posted before
// the first step.
ControlMessageQueue* makeQueue() {
  auto* queue = new (MM_HERE) ControlMessageQueue(SpaceControl::kQueueCapacity);
  queue->mark();
  queue->enable();
  queue->clearFlag();
  return queue;
}

}  // namespace

SpaceControl::SpaceControl(Object* initialOwner) : Control(nullptr) {
  if (initialOwner != nullptr) Fatal("Non-null control created.");
  firstQueue = makeQueue();
  secondQueue = makeQueue();
  inputQueue = firstQueue;
  program = new (MM_HERE) CSFProgram;
}

SpaceControl::~SpaceControl() {
  if (threatList != nullptr) {
    threatList->empty();
    delete threatList;
    threatList = nullptr;
  }
  delete firstQueue;
  delete secondQueue;
  firstQueue = secondQueue = nullptr;
  // Only another name for the first queue, so it is cleared and not deleted.
  inputQueue = nullptr;
  delete program;
  program = nullptr;
  delete extraProgram;
  extraProgram = nullptr;
}

const char* SpaceControl::ownerName() const {
  return owner != nullptr && owner->getName() != nullptr ? owner->getName() : "(unnamed)";
}

void SpaceControl::SetOwner(Object* object) {
  // The threat list doubles as the mark of a bound control. A null owner creates none, so a real
  // owner can still follow.
  if (threatList != nullptr) {
    Fatal("SetOwner called twice for this object.");
    return;
  }
  Control::SetOwner(object);
  if (object == nullptr) return;
  threatList = new (MM_HERE) AIPriorityList(object);
  program->setOwner(SpaceObject::from(object));
}

void SpaceControl::think(float dt) {
  Control::think(dt);
  firstQueue->consume();
  firstQueue->enable();
  firstQueue->clearFlag();
  secondQueue->consume();
  secondQueue->enable();
  secondQueue->clearFlag();
  if (threatList != nullptr) threatList->empty();
}

void SpaceControl::endStep() {
  secondQueue->mark();
  secondQueue->disable();
  secondQueue->setFlag();
  // Comes before the first queue is marked, so that the messages moved over fall under the same
  // mark as those already there.
  firstQueue->appendFrom(*secondQueue);
  firstQueue->mark();
  firstQueue->disable();
  firstQueue->clearFlag();
}

void SpaceControl::process() {
  const CCodeBlock* block = program->getCurrentBlock();
  // Tested before suspended, so an object without code posts the end message even while suspended.
  if (block == nullptr || block->getCodeSize() == 0) {
    firstQueue->event(kMessageScriptEnded, 1.0f, intptr_t(0));
    return;
  }
  if (suspended) return;
  // nextWord starts at 1, so the first turn runs the program to its first command. doCmd is called
  // at most once a turn, so two commands that finish at once still take two steps.
  if (nextWord) {
    resetWait();
    program->run();
    nextWord = 0;
  }
  const CommandWord* word = program->runEventHandler();
  if (word != nullptr) {
    resetWait();
    nextWord = 0;
  } else {
    word = program->getCurrentInstruction();
  }
  if (word == nullptr) {
    firstQueue->event(kMessageScriptEnded, 1.0f, intptr_t(0));
    return;
  }
  nextWord = doCmd(word) ? 1 : 0;
}

int32_t SpaceControl::operand(const CommandWord* word, int32_t index) {
  return program->getInt32FlagValueFromCrc(ScriptOperand(word[index]));
}

bool SpaceControl::doCmd(const CommandWord* word) {
  switch (*word) {
    case kPlayMovie:
      CampaignHooks::open(CampaignHooks::kMovie, operand(word, 1));
      return true;
    case kWaitSeconds:
      return waitSeconds(float(operand(word, 1)), "WaitSeconds");
    case kWaitMilliseconds:
      return waitSeconds(float(operand(word, 1)) * kSecondsPerMillisecond, "WaitMilliseconds");
    case kWaitWhileInactive:
      return owner != nullptr && owner->isActive();
    default:
      Fatal("%s: Unknown AI command attempted: %X\n", ownerName(), *word);
      // Should the report return, the script goes on past the word.
      return true;
  }
}

// The seconds count only on the arming call; an operand that changes later does not alter a
// running wait. For 0.5 s at steps of 0.25 s, the first call arms, the second reaches 0.25 and the
// third reaches 0.5 and is done.
bool SpaceControl::waitSeconds(float seconds, const char* commandName) {
  switch (waitState) {
    case kWaitIdle:
      waitDuration = seconds;
      waitElapsed = 0.0f;
      waitState = kWaitRunning;
      return false;
    case kWaitRunning:
      waitElapsed += stepTime;
      if (waitElapsed >= waitDuration) {
        waitElapsed -= waitDuration;
        return true;
      }
      return false;
    default:
      Fatal("%s: Unknown AIState in %s\n", ownerName(), commandName);
      return true;
  }
}

void SpaceControl::resetWait() {
  waitElapsed = 0.0f;
  waitState = kWaitIdle;
}

void SpaceControl::onHitBy(SpaceObject* shooter) {
  if (shooter == nullptr) return;
  // Hits by pilots 5, 5 and 7 give the counts 1, 2 and 1.
  if (shooter->pilotIndex != lastShooter) {
    lastShooter = shooter->pilotIndex;
    repeatedHits = 1;
  } else {
    repeatedHits += 1;
  }
}

void SpaceControl::onDestroyed(SpaceObject* killerObject) {
  if (killerObject != nullptr) killer = killerObject->pilotIndex;
  runDeathScript();
}

void SpaceControl::setDeathProgram(CProgram* deathProgram) {
  // Setting the program already held has to return early, or the delete would free the one being
  // kept.
  if (deathProgram == extraProgram) return;
  delete extraProgram;
  extraProgram = deathProgram;
}

void SpaceControl::runDeathScript() {
  if (extraProgram == nullptr) return;
  CProgram* deathProgram = extraProgram;
  // Cleared first: whatever the script does, it runs once.
  extraProgram = nullptr;
  deathProgram->reset();
  deathProgram->run();
  delete deathProgram;
}

SpaceObject* SpaceControl::lastShooterObject() {
  SpaceObject* shooter = SpaceObject::from(ObjectRegistry::findByExtraId(lastShooter));
  if (shooter != nullptr && shooter->isActive() && shooter != owner) return shooter;
  lastShooter = 0;
  return nullptr;
}

void SpaceControl::addThreat(Object* object) {
  if (threatList == nullptr || object == nullptr || object == owner) return;
  threatList->add(object, AIQ::kThreatPriority);
}

Object* SpaceControl::cursorCurrent() {
  AIQ* queue = SpaceflightWorld::getAIQ();
  return queue != nullptr ? queue->get(cursor) : nullptr;
}

// With entries 0 to 2 and the cursor at 2, the step to 3 finds null and falls back to 2. With an
// empty or absent queue the cursor ends at 0.
void SpaceControl::cursorNext() {
  AIQ* queue = SpaceflightWorld::getAIQ();
  cursor += 1;
  while ((queue == nullptr || queue->get(cursor) == nullptr) && cursor >= 1) cursor = cursor - 1 > 0 ? cursor - 1 : 0;
}

void SpaceControl::cursorPrevious() { cursor = cursor - 1 > 0 ? cursor - 1 : 0; }

void SpaceControl::cursorReset() { cursor = 0; }

int32_t SpaceControl::cursorIndex() { return cursor; }
