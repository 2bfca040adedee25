// Heap copies of texts. The copy comes from the private heap
// (MemoryManager::alloc) and belongs to the caller, who frees it with
// MemoryManager::free. Safe from any thread (the heap has its own lock).
#pragma once

// Null gives null without allocating. When the heap cannot hold the copy the
// fatal report follows (and null is returned should it return).
char* strDup(const char* text);
