// Memory a program freed below its heap's top, as a scene's dropped content is: resident for
// reuse until something hands it back to the kernel. For builds whose allocator is the C
// library's (not under AddressSanitizer).
#pragma once

#include <unistd.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/platform/os/System.h"

namespace quarl::test {

// The process's resident bytes.
inline std::uintptr_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uintptr_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}

struct FreedHeapFigures {
  std::uintptr_t freedBytes;      // the blocks freed
  std::uintptr_t residentFreed;   // resident with them freed
  std::uintptr_t residentAfter;   // resident after handBack
};

// Frees 32 MiB of touched blocks below a block that stays, with freed memory kept for reuse as
// the game keeps it, then calls handBack.
template <typename HandBack>
FreedHeapFigures freeBelowTheTopThen(HandBack&& handBack) {
  os::keepFreedMemoryForReuse();
  constexpr std::size_t kBlocks = 64, kBlockBytes = 512 << 10;
  std::vector<char*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
    std::memset(blocks.back(), 1, kBlockBytes);
  }
  // The last one stays, so the freed ones lie below the heap's top.
  char* kept = static_cast<char*>(std::malloc(4096));
  std::memset(kept, 1, 4096);
  for (char* block : blocks) std::free(block);
  FreedHeapFigures figures{kBlocks * kBlockBytes, residentBytes(), 0};
  handBack();
  figures.residentAfter = residentBytes();
  std::free(kept);
  return figures;
}

}  // namespace quarl::test
