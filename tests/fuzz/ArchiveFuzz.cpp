// Fuzz target for the archive readers: any bytes opened as a zip archive and as a packed
// archive (without and with a password), every entry listed, looked up, opened and read to
// its end. Built as a libFuzzer binary with clang, and run over the seed corpus by the
// normal test suite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/PackedArchive.h"
#include "engine/platform/ZipArchive.h"

using namespace quarl;
using namespace quarl::io;

namespace {

// The password the seed packed archives are scrambled with.
const char* const kSeedPassword = "fuzz";

u32 touch(const stringw& s) {
  u32 sum = 0;
  for (u32 i = 0; i < s.size(); ++i) sum += s.c_str()[i];
  return sum + s.c_str()[s.size()];
}

// Reads the whole entry in odd-sized steps; it must end at its size, not before or after.
void readToTheEnd(IReadFile* file) {
  u8 chunk[4099];
  const s32 size = file->getSize();
  if (size < 0) std::abort();
  s64 total = 0;
  for (;;) {
    const s32 got = file->read(chunk, sizeof(chunk));
    if (got < 0 || got > static_cast<s32>(sizeof(chunk))) std::abort();
    if (got == 0) break;
    total += got;
    if (total > size) std::abort();
  }
  if (total != size) std::abort();
}

void exercise(IVirtualFilesLoader* loader, const uint8_t* data, size_t size, const char* password) {
  u8* copy = new u8[size + 1];
  if (size) std::memcpy(copy, data, size);
  IReadFile* file = createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"fuzz.bin"), true);
  file->seek(0);
  volatile bool loadable = loader->isALoadableFileFormat(file);
  (void)loadable;
  IVirtualFilesReader* archive = loader->createArchive(file, password);
  // The archive keeps its own reference; entries must not depend on ours.
  file->drop();
  if (!archive) return;

  volatile u32 sink = touch(archive->getArchiveName()) + touch(archive->getArchiveType());
  const u32 count = archive->getFileCount();
  for (u32 i = 0; i <= count; ++i) {
    const SVirtualFileEntry* info = archive->getFileInfo(i);
    if ((info == nullptr) != (i == count)) std::abort();
    if (!info) break;
    sink = sink + touch(info->name) + touch(info->folder);
    // Lookups find an entry of that name (the first of several with one name).
    const s32 found = archive->findFile(info->name);
    if (found < 0 || !(archive->getFileInfo(static_cast<u32>(found))->name == info->name)) std::abort();
    if (IReadFile* entry = archive->createAndOpenFile(i)) {
      readToTheEnd(entry);
      entry->drop();
    }
  }
  if (archive->createAndOpenFile(count)) std::abort();
  archive->drop();
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  // Damaged inputs log an error each; millions of lines would only slow the run down. The
  // texts are still built, so that code is exercised.
  static const bool quiet = (CLogger::getInstance()->setMinimumLevel(ELL_USER), true);
  (void)quiet;
  if (size > 0x7FFFFFFF) return 0;
  IVirtualFilesLoader* zip = createZipArchiveLoader(nullptr);
  exercise(zip, data, size, nullptr);
  zip->drop();
  IVirtualFilesLoader* packed = createPackedArchiveLoader(nullptr);
  exercise(packed, data, size, nullptr);
  exercise(packed, data, size, kSeedPassword);
  packed->drop();
  return 0;
}
