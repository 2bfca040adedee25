/*
 * Tests a list of fixed capacity that keeps objects sorted by id and can run a pass over a
 * snapshot of itself. The fixture installs the memory manager before a test allocates objects and
 * removes it afterwards. Its destroyed counter is shared with the objects through a pointer, which
 * lets a test tell removal from destruction. Objects still in the list are destroyed through
 * clear(true); those taken out without destruction are deleted by the test.
 */
#include "engine/graphics/ObjectList.h"

#include <gtest/gtest.h>

#include <vector>

#include "engine/engine/MemoryManager.h"
#include "engine/graphics/Object.h"

namespace {

// An object that finishes (alter answers false) when told to, and counts
// its destruction.
class Finishing : public Object {
 public:
  Finishing(uint32_t id, int* destroyed) : Object(OBJECT_PLAIN, nullptr, nullptr, id), destroyed(destroyed) {}
  ~Finishing() override { ++*destroyed; }
  bool alter(float) override {
    ++alters;
    return !finish;
  }
  // Answers true whatever finish says, so the pass keeps an inactive object. The separate counter
  // shows which of the two methods was called.
  bool inactiveAlter(float) override {
    ++inactiveAlters;
    return true;
  }
  bool finish = false;
  int alters = 0;
  int inactiveAlters = 0;
  int* destroyed;
};

class ObjectListTest : public testing::Test {
 protected:
  void SetUp() override { MemoryManager::install(); }
  void TearDown() override { MemoryManager::remove(); }

  Finishing* make(uint32_t id) { return new (MM_HERE) Finishing(id, &destroyed); }
  std::vector<uint32_t> ids(const ObjectList& list) {
    std::vector<uint32_t> found;
    for (int32_t i = 0; i < list.getCount(); ++i) found.push_back(list.get(i)->getId());
    return found;
  }
  int destroyed = 0;
};

TEST_F(ObjectListTest, KeepsObjectsInIdOrder) {
  ObjectList list(8, 0, false, false);
  for (uint32_t id : {50u, 10u, 30u, 70u, 20u}) list.insert(make(id));
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{10, 20, 30, 50, 70}));
  int32_t index = -1;
  EXPECT_TRUE(list.search(30, &index));
  EXPECT_EQ(index, 2);
  EXPECT_FALSE(list.search(40, &index));
  // A failed search still sets the index, to the place where the id would go: 40 belongs between
  // 30 at 2 and 50 at 3.
  EXPECT_EQ(index, 3);
  EXPECT_EQ(list.find(70)->getId(), 70u);
  EXPECT_EQ(list.find(71), nullptr);
  list.clear(true);
  EXPECT_EQ(destroyed, 5);
  EXPECT_EQ(list.getCount(), 0);
}

TEST_F(ObjectListTest, AnEqualIdGoesBeforeTheOnePresent) {
  ObjectList list(4, 0, false, false);
  Object* first = make(5);
  Object* second = make(5);
  list.insert(make(9));
  list.insert(first);
  list.insert(second);
  EXPECT_EQ(list.get(0), second);
  EXPECT_EQ(list.get(1), first);
  list.clear(true);
}

TEST_F(ObjectListTest, NextAndPrevWrapOnlyWhenAsked) {
  ObjectList list(4, 0, false, false);
  EXPECT_EQ(list.next(nullptr, true), nullptr);
  Object* a = make(1);
  Object* b = make(2);
  Object* c = make(3);
  for (Object* object : {c, a, b}) list.insert(object);
  EXPECT_EQ(list.next(nullptr, false), a);
  // Null means the first object here too, not the last, although the direction is backwards.
  EXPECT_EQ(list.prev(nullptr, false), a);
  EXPECT_EQ(list.next(a, false), b);
  EXPECT_EQ(list.next(c, false), nullptr);
  EXPECT_EQ(list.next(c, true), a);
  EXPECT_EQ(list.prev(b, false), a);
  EXPECT_EQ(list.prev(a, false), nullptr);
  EXPECT_EQ(list.prev(a, true), c);
  list.clear(true);
}

TEST_F(ObjectListTest, RemoveDestroysOnlyWhenAsked) {
  ObjectList list(4, 0, false, false);
  Finishing* kept = make(1);
  Finishing* gone = make(2);
  list.insert(kept);
  list.insert(gone);
  EXPECT_TRUE(list.remove(kept, false, false));
  EXPECT_FALSE(list.remove(kept, false, false));
  EXPECT_EQ(destroyed, 0);
  EXPECT_TRUE(list.remove(gone, true, false));
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(list.getCount(), 0);
  delete kept;
}

TEST_F(ObjectListTest, SnapshotPassAltersRemovesAndDestroys) {
  ObjectList list(8, 0, false, false);
  Finishing* active = make(1);
  Finishing* finished = make(2);
  Finishing* inactive = make(3);
  Finishing* removed = make(4);
  finished->finish = true;
  inactive->deactivate();
  for (Object* object : {active, finished, inactive, removed}) list.insert(object);
  list.snapshot();
  // Taken out before the pass reaches it, with its snapshot entry cleared.
  list.remove(removed, false, true);
  // Inserted after the snapshot was taken, so it is in the list but waits for a later pass; alters
  // stays 0.
  Finishing* late = make(5);
  list.insert(late);
  list.alterSnapshot(0.03125f);

  EXPECT_EQ(active->alters, 1);
  EXPECT_EQ(inactive->inactiveAlters, 1);
  EXPECT_EQ(removed->alters, 0);
  EXPECT_EQ(late->alters, 0);
  // Object 2 answered false, so the pass took it out and destroyed it. Object 4 was removed
  // without destruction and is deleted by hand below.
  EXPECT_EQ(destroyed, 1);
  EXPECT_EQ(ids(list), (std::vector<uint32_t>{1, 3, 5}));
  list.clear(true);
  delete removed;
}

TEST_F(ObjectListTest, InsertingIntoAFullListIsFatal) {
  // The statement runs in a child process, so the list and its objects are created there and the
  // fixture's counter in the parent stays 0.
  EXPECT_DEATH(
      {
        ObjectList list(2, 0, false, false, "bullets");
        list.insert(make(1));
        list.insert(make(2));
        list.insert(make(3));
      },
      "ObjectList::insert - list \"bullets\" full 2/2");
}

}  // namespace
