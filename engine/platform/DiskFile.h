// Files on the disk, opened through stdio. Paths are engine wide strings; they become
// UTF-8 with '\' turned into '/' only here, at the boundary with the system.
#pragma once

#include <cstdio>

#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"

namespace quarl::io {

class CDiskReadFile : public IReadFile {
public:
  // Opens in mode "rb". An empty path, a folder or a file above 0x7FFFFFFF bytes stays closed.
  explicit CDiskReadFile(const stringw& fileName);
  ~CDiskReadFile() override;

  s32 read(void* buffer, s32 sizeToRead) override;
  // A target below 0 or above 0x7FFFFFFF is refused; past the end is accepted.
  bool seek(s32 finalPos, bool relativeMovement = false) override;
  s32 getSize() const override;
  s32 getPos() const override;
  const stringw& getFileName() const override;
  virtual bool isOpen() const;

private:
  stringw fileName;
  std::FILE* file;
  s32 fileSize;
};

class CDiskWriteFile : public IWriteFile {
public:
  // Mode "ab" when appending, else "wb"; appending to a file above 0x7FFFFFFF bytes is
  // refused. The stream is unbuffered so that every write reports at once how many bytes
  // the system took (a full disk shows up as a short count, not a silent loss at close).
  CDiskWriteFile(const stringw& fileName, bool append);
  ~CDiskWriteFile() override;

  s32 write(const void* buffer, s32 sizeToWrite) override;
  bool seek(s32 finalPos, bool relativeMovement = false) override;
  s32 getPos() const override;
  const stringw& getFileName() const override;
  bool isOpen() const;

private:
  stringw fileName;
  std::FILE* file;
};

// Null when the file cannot be opened. The result holds one reference, owned by the caller.
IReadFile* createReadFile(const stringw& fileName);
IWriteFile* createWriteFile(const stringw& fileName, bool append);

}  // namespace quarl::io
