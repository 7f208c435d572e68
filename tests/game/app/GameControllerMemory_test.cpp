// The controller's garbage collection hands the heap's freed pages back to the kernel: the
// C library's trim is called by it, and what a scene dropped leaves the resident set.
#include <dlfcn.h>
#include <malloc.h>

#include <gtest/gtest.h>

#include <cstddef>

#include "game/app/GameController.h"
#include "tests/support/FreedHeap.h"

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

// Memory freed below the heap's top, as a scene's dropped content is, stays resident for reuse
// as the game keeps it, until a collection.
TEST(GameControllerMemory, ACollectionHandsFreedMemoryBack) {
#if defined(__SANITIZE_ADDRESS__)
  GTEST_SKIP() << "the sanitizer's allocator has no heap of the C library's";
#else
  GGameController* controller = new GGameController();
  const quarl::test::FreedHeapFigures f = quarl::test::freeBelowTheTopThen([&] { controller->collectGarbage(); });
  controller->drop();
  EXPECT_GE(f.residentFreed, f.residentAfter + f.freedBytes * 3 / 4) << f.residentFreed << " then " << f.residentAfter;
#endif
}

}  // namespace
}  // namespace game
