// The comms of a powered control: reception of control message 47, the
// comm step (hearing and sending) and the comm senders.
#include <cstdio>

#include "engine/engine/ControlMessageQueue.h"
#include "engine/engine/FileName.h"
#include "engine/engine/Iff.h"
#include "engine/engine/Reporters.h"
#include "engine/graphics/Object.h"
#include "game/flight/AIRules.h"
#include "game/flight/FlightHooks.h"
#include "game/flight/PoweredControl.h"
#include "game/mission/Comm.h"
#include "game/mission/MessageObject.h"

namespace {

bool senderGone(const MessageObject* message) {
  const Object* sender = message->getSender();
  return sender == nullptr || !sender->isActive();
}

constexpr int32_t kSpecialNameRoom = 32;
constexpr float kDeathStretchBase = 0.5f;
constexpr float kDeathStretchStep = 0.02f;
constexpr int32_t kDeathStretchDraw = 100;
constexpr int32_t kChattinessDraw = 1000;
constexpr float kChattinessDrawScale = 0.001f;

}  // namespace

void PoweredControl::handleComm(MessageObject* message) {
  Fatal("Unrecognized communication content #%d.\n", int(message != nullptr ? message->category : 0));
}

void PoweredControl::deleteComms() {
  delete currentOutgoing;
  delete currentIncoming;
  currentOutgoing = currentIncoming = nullptr;
  incomingQueue.deleteAll();
  outgoingQueue.deleteAll();
  inTransit.deleteAll();
}

void PoweredControl::deliverComm(MessageObject* message) {
  if (message == nullptr) return;
  getFirstQueue().event(kMessageComm, 0.0f, static_cast<void*>(message));
  inTransit.add(message, kChatterQueuePriority);
}

void PoweredControl::receiveComms() {
  ControlMessageQueue& queue = getFirstQueue();
  for (queue.rewind(); !queue.atEnd(); queue.next()) {
    int32_t id = 0;
    intptr_t data = 0;
    queue.get(&id, static_cast<float*>(nullptr), &data);
    if (id != kMessageComm || data == 0) continue;
    auto* message = reinterpret_cast<MessageObject*>(data);
    // Each delivery is received once.
    if (!inTransit.remove(message)) continue;
    message->startTime = commClock;
    const bool chatter = message->priority < uint32_t(kChatterPriority);
    incomingQueue.add(message, chatter ? kChatterQueuePriority : kImportantQueuePriority);
  }
}

void PoweredControl::commStep(float dt) {
  commClock += dt;
  // Dropped unheard: the sender is gone, chatter went stale while it
  // waited, it was cancelled, or it is an empty entry.
  while (MessageObject* head = incomingQueue.head()) {
    const bool stale =
        head->priority < uint32_t(kImportantQueuePriority) && head->startTime + head->duration < commClock;
    if (!senderGone(head) && !stale && head->cancelled == 0 && head->commNumber != MessageObject::kNoComm) break;
    incomingQueue.removeHead();
    handleComm(head);
    delete head;
  }
  if (currentIncoming != nullptr &&
      (senderGone(currentIncoming) || commClock > currentIncoming->startTime + currentIncoming->duration)) {
    MessageObject* heard = currentIncoming;
    currentIncoming = nullptr;
    handleComm(heard);
    delete heard;
  }
  // The player's ship hears and speaks one comm at a time; AI ships do both.
  const bool player = owner != nullptr && owner == FlightHooks::playerShip();
  if (currentIncoming == nullptr && !incomingQueue.isEmpty() &&
      (!player || (currentOutgoing == nullptr && outgoingQueue.isEmpty()))) {
    currentIncoming = incomingQueue.removeHead();
    currentIncoming->startTime = commClock;
  }
  if (currentOutgoing == nullptr && !outgoingQueue.isEmpty() && (!player || currentIncoming == nullptr)) {
    currentOutgoing = outgoingQueue.removeHead();
    Comm::send(*currentOutgoing);
  }
  if (currentOutgoing != nullptr) {
    currentOutgoing->duration -= dt;
    // Special comms are played by their receivers.
    if (currentOutgoing->duration < 0.0f || currentOutgoing->category == MessageObject::kSpecialCategory) {
      delete currentOutgoing;
      currentOutgoing = nullptr;
    }
  }
}

MessageObject* PoweredControl::getCurrentComm() {
  if (currentIncoming != nullptr) currentIncoming->startTime = commClock;
  return currentIncoming;
}

void PoweredControl::queueOutgoing(MessageObject* message) {
  // Comm sets refuse templates of priority 0 at load, so only a sender's
  // own zero could be refused here.
  if (!outgoingQueue.add(message, int32_t(message->priority))) delete message;
}

void PoweredControl::sendComm(int32_t category, int32_t priority) {
  const MessageObject* t = Comm::randomComm(commSetId, category);
  if (t == nullptr) return;
  MessageObject* copy = t->clone();
  if (copy == nullptr) return;
  copy->setSender(owner);
  if (category == kDeathCategory) {
    // The ship's final explosion follows the end of this comm once dying
    // ships keep a death delay.
    copy->duration *= kDeathStretchBase + kDeathStretchStep * float(aiRandom(kDeathStretchDraw));
  }
  if (priority != 0) copy->priority = uint32_t(priority);
  copy->cancelled = 0;
  if (copy->priority < uint32_t(kChatterPriority)) {
    const bool quiet = float(aiRandom(kChattinessDraw)) * kChattinessDrawScale > chattinessChance();
    copy->cancelled = isMuted() || quiet ? 1 : 0;
  }
  queueOutgoing(copy);
}

void PoweredControl::queueMessage(Object* target, int32_t category, int32_t priority) {
  bool cancelled = false;
  if (priority < kChatterPriority) {
    const bool quiet = float(aiRandom(kChattinessDraw)) * kChattinessDrawScale > chattinessChance();
    cancelled = isMuted() || quiet;
  }
  const MessageObject* t = Comm::randomComm(commSetId, category);
  if (t == nullptr) return;
  MessageObject* copy = t->clone();
  if (copy == nullptr) return;
  copy->setSender(owner);
  copy->setTarget(target);
  copy->filter = MessageObject::kTargetOnly;
  if (priority != 0) copy->priority = uint32_t(priority);
  copy->cancelled = cancelled ? 1 : 0;
  queueOutgoing(copy);
}

void PoweredControl::sendSpecialComm(int32_t series, int32_t number) { queueSpecial(series, number, 0); }

void PoweredControl::sendSpecialCommFrom(int32_t series, int32_t number, int32_t parameter) {
  queueSpecial(series, number, parameter);
}

void PoweredControl::queueSpecial(int32_t series, int32_t number, int32_t parameter) {
  char name[kSpecialNameRoom];
  std::snprintf(name, sizeof name, "srs%02d", int(series));
  int32_t media = 0;
  bool found = false;
  {
    Iff iff(FileName(FT_COMMS, name).get(), 0);
    if (iff.enterForm()) {
      while (!found && !iff.atEndOfForm()) {
        // A FORM among the chunks holds no comm.
        if (!iff.enterChunk()) {
          if (!iff.skip(1)) break;
          continue;
        }
        const int32_t word = iff.readInt32();
        const int32_t comm = iff.readInt32();
        iff.exitChunk();
        if (comm == number) {
          media = word;
          found = true;
        }
      }
    }
  }
  if (!found) {
    Fatal("Attempted to send a special comm which did not exist.  %d\n", int(number));
    return;
  }
  auto* message = new MessageObject;
  if (message == nullptr) return;
  message->mediaType = media;
  message->commNumber = number;
  message->voice = series;
  message->priority = uint32_t(kSpecialCommPriority);
  message->filter = MessageObject::kEveryone;
  message->category = MessageObject::kSpecialCategory;
  message->parameter = parameter;
  message->range = 0;
  message->cancelled = 0;
  message->setSender(owner);
  message->duration = Comm::transmissionTime(Comm::commKey(0, *message));
  queueOutgoing(message);
}
