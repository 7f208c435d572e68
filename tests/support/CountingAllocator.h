// Counts the program's allocations while counting is on, so a test can show that a path
// (a frame's drawing, the level's update) allocates nothing once its buffers have grown; and
// counts those of at least a given size while watching, so a test can see whether a document
// was held in memory more than once. The test program links quarl_test_allocator, which
// replaces every form of new and delete.
#pragma once

#include <cstddef>

extern bool countingAllocations;
extern unsigned allocationCount;

extern bool watchingAllocations;
extern std::size_t largeAllocationSize;
extern unsigned largeAllocations;
