// OS services from uname, /proc, /sys and SDL's clipboard; opening addresses with xdg-open.
#include "engine/platform/os/System.h"

#include <malloc.h>
#include <sched.h>
#include <spawn.h>
#include <sys/mman.h>
#include <sys/sysinfo.h>
#include <sys/utsname.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <thread>

#include "engine/core/Utf.h"
#include "engine/platform/os/Error_internal.h"
#include "engine/platform/os/SdlVideo_internal.h"

extern char** environ;

namespace quarl::os {

namespace {

bool readFirstLine(const char* path, char* line, size_t size) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  const bool ok = std::fgets(line, static_cast<int>(size), file) != nullptr;
  std::fclose(file);
  return ok;
}

// The text after "name<blanks>:" on the first line that starts so (the /proc files' layout).
bool readFieldValue(const char* path, const char* name, char* value, size_t size) {
  std::FILE* file = std::fopen(path, "r");
  if (!file) return false;
  char line[256];
  const size_t nameLength = std::strlen(name);
  bool found = false;
  while (!found && std::fgets(line, sizeof(line), file)) {
    if (std::strncmp(line, name, nameLength) != 0) continue;
    const char* p = line + nameLength;
    while (*p == ' ' || *p == '\t') ++p;
    if (*p != ':') continue;
    std::snprintf(value, size, "%s", p + 1);
    found = true;
  }
  std::fclose(file);
  return found;
}

u32 clampToU32(unsigned long long value) { return value > 0xFFFFFFFFull ? 0xFFFFFFFFu : static_cast<u32>(value); }

// The display connection outlives this reference (see acquireVideo), and with it the
// clipboard content we set.
bool clipboardVideo() {
  if (!detail::acquireVideo()) return false;
  detail::releaseVideo();
  return true;
}

}  // namespace

stringw operatingSystemVersion() {
  struct utsname name;
  if (uname(&name) != 0) return stringw();
  const std::string text =
      std::string(name.sysname) + " " + name.release + " " + name.version + " " + name.machine;
  return utf8ToUtf16(text.c_str(), static_cast<u32>(text.size()));
}

namespace {

// The heap is grown by this much at once, untouched (so it takes no memory until used), and
// given huge pages. A fresh 2 MiB then costs one fault instead of 512, which under a hypervisor
// cost more than the decode that fills the pages: a level load touches about 100 MiB of fresh
// memory (decoded pages and the GL driver's copies of them).
constexpr std::size_t kHugePageHeapBytes = 128u << 20;
constexpr std::uintptr_t kHugePageBytes = 2u << 20;

void growHeapWithHugePages() {
  char* const before = static_cast<char*>(sbrk(0));
  if (before == reinterpret_cast<char*>(-1)) return;
  // The next growth takes the whole pad; the top may still hold a few blocks before it grows.
  constexpr int kDefaultTopPad = 128 << 10;
  mallopt(M_TOP_PAD, static_cast<int>(kHugePageHeapBytes));
  void* blocks[64] = {};
  char* after = before;
  for (u32 i = 0; i < 64 && after == before; ++i) {
    blocks[i] = std::malloc(1u << 20);
    after = static_cast<char*>(sbrk(0));
  }
  for (void* block : blocks) std::free(block);
  mallopt(M_TOP_PAD, kDefaultTopPad);
  const std::uintptr_t start = (reinterpret_cast<std::uintptr_t>(before) + kHugePageBytes - 1) & ~(kHugePageBytes - 1);
  const std::uintptr_t end = reinterpret_cast<std::uintptr_t>(after) & ~(kHugePageBytes - 1);
  // Refused where the system has no transparent huge pages: the heap stays as it was.
  if (end > start) madvise(reinterpret_cast<void*>(start), end - start, MADV_HUGEPAGE);
}

}  // namespace

bool processorSpeedMHz(u32* mhz) {
  char text[256];
  unsigned long long value = 0;
  if (readFirstLine("/sys/devices/system/cpu/cpu0/cpufreq/cpuinfo_max_freq", text, sizeof(text)) &&
      std::sscanf(text, "%llu", &value) == 1 && value > 0) {
    if (mhz) *mhz = clampToU32(value / 1000);  // the file counts kHz
    return true;
  }
  double current = 0;
  if (readFieldValue("/proc/cpuinfo", "cpu MHz", text, sizeof(text)) && std::sscanf(text, "%lf", &current) == 1 &&
      current > 0) {
    if (mhz) *mhz = clampToU32(static_cast<unsigned long long>(current + 0.5));
    return true;
  }
  return false;
}

u32 processorsAvailable() {
  cpu_set_t set;
  CPU_ZERO(&set);
  if (sched_getaffinity(0, sizeof(set), &set) == 0 && CPU_COUNT(&set) > 0) return static_cast<u32>(CPU_COUNT(&set));
  const unsigned known = std::thread::hardware_concurrency();
  return known > 0 ? known : 1;
}

bool systemMemory(u32* totalKiB, u32* availableKiB) {
  struct sysinfo info;
  if (sysinfo(&info) != 0) return false;
  const unsigned long long unit = info.mem_unit ? info.mem_unit : 1;
  if (totalKiB) *totalKiB = clampToU32(info.totalram * unit / 1024);
  if (availableKiB) {
    // What programs can still get includes reclaimable caches; only /proc/meminfo knows it.
    char text[128];
    unsigned long long kib = 0;
    if (readFieldValue("/proc/meminfo", "MemAvailable", text, sizeof(text)) && std::sscanf(text, "%llu", &kib) == 1)
      *availableKiB = clampToU32(kib);
    else
      *availableKiB = clampToU32((info.freeram + info.bufferram) * unit / 1024);
  }
  return true;
}

bool copyToClipboard(const stringw& text) {
  if (text.empty()) return true;
  if (!clipboardVideo()) return false;
  if (SDL_SetClipboardText(utf16ToUtf8(text.c_str(), text.size()).c_str()) != 0) {
    detail::setError("Cannot set the clipboard", SDL_GetError());
    return false;
  }
  return true;
}

stringw textFromClipboard() {
  if (!clipboardVideo() || !SDL_HasClipboardText()) return stringw();
  char* text = SDL_GetClipboardText();
  if (!text) return stringw();
  const stringw result = utf8ToUtf16(text);
  SDL_free(text);
  return result;
}

bool isOpenableURL(const char* url) {
  if (!url) return false;
  size_t hostStart = 0;
  if (SDL_strncasecmp(url, "http://", 7) == 0)
    hostStart = 7;
  else if (SDL_strncasecmp(url, "https://", 8) == 0)
    hostStart = 8;
  else
    return false;
  const char* host = url + hostStart;
  if (*host == 0 || *host == '/' || *host == '?' || *host == '#') return false;
  for (const char* p = url; *p; ++p) {
    const auto c = static_cast<unsigned char>(*p);
    if (c <= 0x20 || c >= 0x7F) return false;
  }
  return true;
}

bool openURL(const char* url) {
  if (!isOpenableURL(url)) {
    detail::setError("Refused to open the address", url);
    return false;
  }
  char program[] = "xdg-open";
  std::string argument = url;
  char* arguments[] = {program, argument.data(), nullptr};
  pid_t child = 0;
  const int error = posix_spawnp(&child, program, nullptr, nullptr, arguments, environ);
  if (error != 0) {
    detail::setError("Cannot start xdg-open", std::strerror(error));
    return false;
  }
  // The opener may live as long as the browser it starts: reap it without waiting for it.
  std::thread([child] {
    int status = 0;
    while (waitpid(child, &status, 0) < 0 && errno == EINTR) {
    }
  }).detach();
  return true;
}

bool takeQuitRequest() {
  // Without the events subsystem SDL installed no signal handlers: the signals keep their
  // default action and end the process themselves.
  if (SDL_WasInit(SDL_INIT_EVENTS) == 0) return false;
  SDL_PumpEvents();
  const bool asked = SDL_PeepEvents(nullptr, 0, SDL_PEEKEVENT, SDL_QUIT, SDL_QUIT) > 0;
  // Nobody reads the queue here: drop what gathered so it cannot fill up.
  SDL_FlushEvents(SDL_FIRSTEVENT, SDL_LASTEVENT);
  return asked;
}

void keepFreedMemoryForReuse() {
  // Both are set: setting either one also stops the library's own adjustment of the other. The
  // map threshold is the largest the library takes, so a 2048 x 2048 page (16 MiB) and its GL
  // copy come from the heap too; the trim threshold lies above the huge-page heap, which would
  // otherwise be handed back at the first free.
  constexpr int kMapThreshold = 32 << 20;
  constexpr int kTrimThreshold = static_cast<int>(kHugePageHeapBytes + (64u << 20));
  mallopt(M_MMAP_THRESHOLD, kMapThreshold);
  mallopt(M_TRIM_THRESHOLD, kTrimThreshold);
  // Every thread allocates from the one heap, so the images that loader threads decode land on
  // its huge pages too (a thread's own arena is mapped apart, in small pages).
  mallopt(M_ARENA_MAX, 1);
  growHeapWithHugePages();
}

void returnFreedMemory() { malloc_trim(0); }

}  // namespace quarl::os
