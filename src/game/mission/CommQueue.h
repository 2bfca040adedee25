// CommQueue: the priority queue of comm messages a powered control keeps
// (received comms, comms waiting to be sent). Nodes run head first by
// priority, highest first; a new node goes behind every node of a greater
// or equal priority, so equal priorities keep their arrival order.
//
// The queue holds the messages but does not own them: removing a node hands
// its message back, and deleteAll is how an owner empties it with its
// messages. A zero priority is the fatal
// "PriorityQueue::add() was given a zero priority to an object.\n" (nothing
// is added); a queue destroyed with nodes left is the fatal
// "Priority Queue not empty on destruction... memory leaks.". Main thread
// only.
#pragma once

#include <cstdint>

class MessageObject;

class CommQueue {
 public:
  CommQueue() = default;
  ~CommQueue();
  CommQueue(const CommQueue&) = delete;
  CommQueue& operator=(const CommQueue&) = delete;

  // False when refused (zero priority).
  bool add(MessageObject* message, int32_t priority);
  MessageObject* head() const { return first != nullptr ? first->message : nullptr; }
  // Takes the head node out and hands its message back (null when empty).
  MessageObject* removeHead();
  // Deletes every message and node.
  void deleteAll();
  int32_t getCount() const { return count; }
  bool isEmpty() const { return first == nullptr; }
  // Takes the node of that message out; false when it is not queued.
  bool remove(const MessageObject* message);
  // Whether a message of the category waits.
  bool holdsCategory(int32_t category) const;
  // The message at a place from the head (null past the end).
  MessageObject* at(int32_t index) const;

 private:
  struct Node {
    int32_t priority;
    Node* next;
    MessageObject* message;
  };
  Node* first = nullptr;
  int32_t count = 0;
};
