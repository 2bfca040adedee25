/*
 * Keeps one growing array of movie numbers behind static functions; a non-null queue pointer is
 * the sign that it is installed. install builds the array and puts add and clear into the campaign
 * hooks, and remove takes both down again. New numbers go on the end, at reads by position and
 * takeLast pops from the end.
 */
#include "game/frontend/DeathMovieQueue.h"

#include <cstring>

#include "engine/engine/MemoryManager.h"
#include "engine/engine/Reporters.h"
#include "game/mission/CampaignHooks.h"

namespace {

struct Queue {
  int32_t* movies = nullptr;
  int32_t capacity = 0;
  int32_t count = 0;
};

Queue* queue = nullptr;

}  // namespace

void DeathMovieQueue::install() {
  if (queue != nullptr) return;
  queue = new (MM_HERE) Queue;
  queue->movies = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * kInitialCapacity, MM_HERE));
  queue->capacity = kInitialCapacity;
  CampaignHooks::Services& services = CampaignHooks::services();
  services.deathMovieQueueAdd = DeathMovieQueue::add;
  services.deathMovieQueueClear = DeathMovieQueue::clear;
}

void DeathMovieQueue::remove() {
  if (queue == nullptr) return;
  CampaignHooks::Services& services = CampaignHooks::services();
  // A hook is emptied only while it still points here, so a function someone else has put there
  // since install survives.
  if (services.deathMovieQueueAdd == DeathMovieQueue::add) services.deathMovieQueueAdd = nullptr;
  if (services.deathMovieQueueClear == DeathMovieQueue::clear) services.deathMovieQueueClear = nullptr;
  MemoryManager::free(queue->movies);
  delete queue;
  queue = nullptr;
}

bool DeathMovieQueue::installed() { return queue != nullptr; }

void DeathMovieQueue::add(int32_t movie) {
  if (queue == nullptr) {
    DebugMessage("DeathMovieQueue::add - no queue; movie %d dropped\n", movie);
    return;
  }
  if (queue->count >= kMaxCount) {
    Warning("DeathMovieQueue::add - the queue holds %d movies already; movie %d dropped\n", kMaxCount, movie);
    return;
  }
  // Example: the seventeenth add finds count 16 equal to capacity 16, so 24 slots are allocated,
  // the 16 numbers copied and the old block freed before the store. Steps of 8 from 16 land
  // exactly on 1024.
  if (queue->count >= queue->capacity) {
    const int32_t grown = queue->capacity + kGrowth;
    auto* movies = static_cast<int32_t*>(MemoryManager::alloc(sizeof(int32_t) * grown, MM_HERE));
    std::memcpy(movies, queue->movies, sizeof(int32_t) * queue->count);
    MemoryManager::free(queue->movies);
    queue->movies = movies;
    queue->capacity = grown;
  }
  queue->movies[queue->count++] = movie;
}

void DeathMovieQueue::clear() {
  if (queue != nullptr) queue->count = 0;
}

int32_t DeathMovieQueue::count() { return queue != nullptr ? queue->count : 0; }

int32_t DeathMovieQueue::capacity() { return queue != nullptr ? queue->capacity : 0; }

int32_t DeathMovieQueue::at(int32_t index) {
  // The bound is count, not capacity, since slots beyond count may still hold cleared or taken
  // numbers.
  if (queue == nullptr || index < 0 || index >= queue->count) return 0;
  return queue->movies[index];
}

bool DeathMovieQueue::takeLast(int32_t* movie) {
  // On false, the caller's variable is left untouched.
  if (queue == nullptr || queue->count == 0) return false;
  *movie = queue->movies[--queue->count];
  return true;
}
