// TranslucentSort: the order the deferred translucent polygons of a pass are
// drawn in: farthest (greatest key) first, and among equal keys in the
// order they come. Sorted as an array of the nodes and their keys, which
// walks no pointers.
//
// Keys that do not compare (NaN) have no place of their own in that order;
// they take the place a stable merge sort by decreasing key gives them (the
// list sort's halves and rule: the same place as the node list's own sort).
#pragma once

#include <cstdint>

struct TranslucentNode;

namespace TranslucentSort {

struct Entry {
  float key;
  TranslucentNode* node;
};

// Sorts the first count entries, with scratch room for as many: the answer
// is entries or scratch, whichever ends up holding them.
Entry* farthestFirst(Entry* entries, Entry* scratch, int32_t count);

// The merge sort: entries [first, end) of `from` into `to`, both holding
// the same entries on the way in.
void mergeFarthestFirst(Entry* from, Entry* to, int32_t first, int32_t end);

}  // namespace TranslucentSort
