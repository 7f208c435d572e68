// Files on the disk through stdio.
#include "engine/platform/DiskFile.h"

#include <sys/stat.h>

#include <string>

#include "engine/core/Logger.h"
#include "engine/platform/FileRules_internal.h"
#include "engine/platform/Path.h"

namespace quarl::io {

namespace {

// Positions are 32-bit: a target outside 0..0x7FFFFFFF is refused rather than wrapped.
bool seekStream(std::FILE* file, s32 finalPos, bool relativeMovement) {
  if (!file) return false;
  // For a relative move the target is the current position plus finalPos in 64 bits. At 0x7FFFFFF0
  // a move of 0x20 gives 0x80000010, which the range check refuses instead of letting it wrap to a
  // negative s32.
  s64 target = finalPos;
  if (relativeMovement) {
    const off_t current = ftello(file);
    if (current < 0) return false;
    target += current;
  }
  if (target < 0 || target > maxFileSize) return false;
  // Always seeks from the start, because for a relative move target already includes the current
  // position.
  return fseeko(file, static_cast<off_t>(target), SEEK_SET) == 0;
}

s32 streamPos(std::FILE* file) {
  // 0 for a null stream; -1 when the position cannot be read or no longer fits in s32.
  if (!file) return 0;
  const off_t current = ftello(file);
  if (current < 0 || current > maxFileSize) return -1;
  return static_cast<s32>(current);
}

}  // namespace

CDiskReadFile::CDiskReadFile(const stringw& fileName) : fileName(fileName), file(nullptr), fileSize(0) {
  // An empty path leaves file null and fileSize 0, so isOpen reports false.
  if (fileName.empty()) return;
  file = std::fopen(toSystemPath(fileName).c_str(), "rb");
  if (!file) return;

  // stdio opens folders for reading on Linux; they are not files to the engine.
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || S_ISDIR(info.st_mode)) {
    std::fclose(file);
    file = nullptr;
    return;
  }

  // end stays -1 when the seek to the end fails, and the check below then closes the file.
  off_t end = -1;
  if (fseeko(file, 0, SEEK_END) == 0) end = ftello(file);
  if (end > maxFileSize) {
    CLogger::getInstance()->log(stringw("File is larger than 2 GiB, not opened: ") + fileName, ELL_ERROR);
    std::fclose(file);
    file = nullptr;
    return;
  }
  // Rewinds so that the first read starts at byte 0.
  if (end < 0 || fseeko(file, 0, SEEK_SET) != 0) {
    std::fclose(file);
    file = nullptr;
    return;
  }
  // end lies in 0..0x7FFFFFFF here, so the cast keeps its value.
  fileSize = static_cast<s32>(end);
}

CDiskReadFile::~CDiskReadFile() {
  if (file) std::fclose(file);
}

s32 CDiskReadFile::read(void* buffer, s32 sizeToRead) {
  // A count below 1 reads nothing and leaves the buffer untouched. Otherwise the result is the
  // byte count fread delivered, which is short at the end of the file.
  if (!file || sizeToRead < 1) return 0;
  return static_cast<s32>(std::fread(buffer, 1, static_cast<std::size_t>(sizeToRead), file));
}

bool CDiskReadFile::seek(s32 finalPos, bool relativeMovement) { return seekStream(file, finalPos, relativeMovement); }

s32 CDiskReadFile::getSize() const { return fileSize; }

s32 CDiskReadFile::getPos() const { return streamPos(file); }

const stringw& CDiskReadFile::getFileName() const { return fileName; }

bool CDiskReadFile::isOpen() const { return file != nullptr; }

CDiskWriteFile::CDiskWriteFile(const stringw& fileName, bool append) : fileName(fileName), file(nullptr) {
  if (fileName.empty()) return;
  // Without append an existing file is truncated.
  file = std::fopen(toSystemPath(fileName).c_str(), append ? "ab" : "wb");
  if (!file) return;
  // Positions are 32-bit: appending to a file already beyond that would misreport them.
  if (append && fseeko(file, 0, SEEK_END) == 0 && ftello(file) > maxFileSize) {
    // Reached only when the seek to the end succeeded; a failed seek skips this size check and
    // keeps the file open.
    CLogger::getInstance()->log(stringw("File is larger than 2 GiB, not opened: ") + fileName, ELL_ERROR);
    std::fclose(file);
    file = nullptr;
    return;
  }
  // Buffered bytes would only fail at close, where no caller can see it.
  if (std::setvbuf(file, nullptr, _IONBF, 0) != 0) {
    std::fclose(file);
    file = nullptr;
  }
}

CDiskWriteFile::~CDiskWriteFile() {
  if (file) std::fclose(file);
}

s32 CDiskWriteFile::write(const void* buffer, s32 sizeToWrite) {
  // With the stream unbuffered, fwrite's count is what the system accepted for this call.
  if (!file || sizeToWrite < 1) return 0;
  return static_cast<s32>(std::fwrite(buffer, 1, static_cast<std::size_t>(sizeToWrite), file));
}

bool CDiskWriteFile::seek(s32 finalPos, bool relativeMovement) { return seekStream(file, finalPos, relativeMovement); }

s32 CDiskWriteFile::getPos() const { return streamPos(file); }

const stringw& CDiskWriteFile::getFileName() const { return fileName; }

bool CDiskWriteFile::isOpen() const { return file != nullptr; }

IReadFile* createReadFile(const stringw& fileName) {
  // A file that did not open is dropped at once, so callers get either an open file or null.
  CDiskReadFile* file = new CDiskReadFile(fileName);
  if (file->isOpen()) return file;
  file->drop();
  return nullptr;
}

IWriteFile* createWriteFile(const stringw& fileName, bool append) {
  CDiskWriteFile* file = new CDiskWriteFile(fileName, append);
  if (file->isOpen()) return file;
  file->drop();
  return nullptr;
}

}  // namespace quarl::io
