// Hands the block of one chosen object, once it is freed, to the next allocation of the same
// size, as a busy allocator often does: a test can make a new object take the address of one
// just destroyed, deterministically. The test program links quarl_test_allocator, which
// replaces every form of new and delete.
#pragma once

#include <cstddef>

// The next time block is freed it is kept, and the next allocation of size bytes gets it.
void reuseAddressOf(const void* block, std::size_t size);
// Frees a block still kept; nothing is watched afterwards.
void stopReusing();
