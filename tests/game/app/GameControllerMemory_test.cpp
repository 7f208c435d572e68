// The controller's garbage collection hands the heap's freed pages back to the kernel: the
// C library's trim is called by it, and what a scene dropped leaves the resident set.
#include <dlfcn.h>
#include <malloc.h>
#include <unistd.h>

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <vector>

#include "engine/platform/os/System.h"
#include "game/app/GameController.h"

namespace {

// The calls of the C library's trim in this program, each passed on to the library.
int gTrims = 0;

}  // namespace

// Stands before the C library's own in this program: the engine's calls come here.
extern "C" int malloc_trim(size_t pad) noexcept {
  ++gTrims;
  using Trim = int (*)(size_t);
  static const Trim next = reinterpret_cast<Trim>(dlsym(RTLD_NEXT, "malloc_trim"));
  return next ? next(pad) : 0;
}

namespace game {
namespace {

// Also on a controller that never started: nothing else it collects is needed for this.
TEST(GameControllerMemory, ACollectionTrimsTheHeap) {
  GGameController* controller = new GGameController();
  const int before = gTrims;
  controller->collectGarbage();
  EXPECT_EQ(gTrims, before + 1);
  controller->drop();
}

#if !defined(__SANITIZE_ADDRESS__)
// The process's resident bytes.
std::uintptr_t residentBytes() {
  std::ifstream statm("/proc/self/statm");
  std::uintptr_t pages = 0, resident = 0;
  statm >> pages >> resident;
  return resident * static_cast<std::uintptr_t>(sysconf(_SC_PAGESIZE));
}
#endif

// Memory freed below the heap's top, as a scene's dropped content is, stays resident for reuse
// as the game keeps it, until a collection.
TEST(GameControllerMemory, ACollectionHandsFreedMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of the C library's";
#else
  quarl::os::keepFreedMemoryForReuse();
  GGameController* controller = new GGameController();
  constexpr std::size_t kBlocks = 64, kBlockBytes = 512 << 10;
  std::vector<char*> blocks;
  for (std::size_t i = 0; i < kBlocks; ++i) {
    blocks.push_back(static_cast<char*>(std::malloc(kBlockBytes)));
    std::memset(blocks.back(), 1, kBlockBytes);
  }
  char* kept = static_cast<char*>(std::malloc(4096));
  std::memset(kept, 1, 4096);
  for (char* block : blocks) std::free(block);
  const std::uintptr_t freed = residentBytes();
  controller->collectGarbage();
  const std::uintptr_t handedBack = residentBytes();
  std::free(kept);
  controller->drop();
  EXPECT_GE(freed, handedBack + kBlocks * kBlockBytes * 3 / 4) << freed << " then " << handedBack;
#endif
}

}  // namespace
}  // namespace game
