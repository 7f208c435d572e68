// Finds the decoder for a sound file: loaders tried by the file's extension first, then by its
// content; and the writers that store a reader's frames. The engine services own the instance.
#pragma once

#include "engine/audio/SoundReader.h"
#include "engine/core/Array.h"
#include "engine/core/ContentKey.h"
#include "engine/core/CriticalSection.h"
#include "engine/core/EventHandler.h"
#include "engine/core/ReadFile.h"
#include "engine/core/WriteFile.h"

namespace quarl {

class ISoundLoader : public IReferenceCounted {
public:
  ~ISoundLoader() override {}
  // The extension comes lower-cased, without the dot.
  virtual bool isLoadableExtension(const stringw& extension) = 0;
  virtual bool isLoadableContent(io::IReadFile* file) = 0;
  // A usable reader with one reference for the caller, or null.
  virtual CSoundReader* createReader(io::IReadFile* file, const ContentKey& key) = 0;
};

class ISoundWriter : public IReferenceCounted {
public:
  ~ISoundWriter() override {}
  virtual bool isWriteableFile(const stringw& fileName) = 0;
  virtual bool writeSound(io::IWriteFile* file, CSoundReader* reader, u32 flags) = 0;
};

class CSoundLoaderWav : public ISoundLoader {
public:
  bool isLoadableExtension(const stringw& extension) override;
  bool isLoadableContent(io::IReadFile* file) override;
  CSoundReader* createReader(io::IReadFile* file, const ContentKey& key) override;
};

class CSoundLoaderOgg : public ISoundLoader {
public:
  bool isLoadableExtension(const stringw& extension) override;
  bool isLoadableContent(io::IReadFile* file) override;
  CSoundReader* createReader(io::IReadFile* file, const ContentKey& key) override;
};

class CSoundWriterWav : public ISoundWriter {
public:
  // The name holds ".wav" anywhere, case counting.
  bool isWriteableFile(const stringw& fileName) override;
  bool writeSound(io::IWriteFile* file, CSoundReader* reader, u32 flags) override;
};

// An event handler only so that it can be kept like the engine's other services; it handles
// nothing.
class CSoundLoaderRegistry : public IEventHandler {
public:
  // The WAV loader, then the OGG loader; the WAV writer.
  CSoundLoaderRegistry();
  ~CSoundLoaderRegistry() override;

  // A reader of a file cut short is still handed out, and the file is warned about once,
  // however many readers are made of it (a streamed sound makes one per play).
  CSoundReader* createReader(io::IReadFile* file, const ContentKey& key);
  bool writeSound(CSoundReader* reader, io::IWriteFile* file);
  // Appended with a reference; null is ignored.
  void addLoader(ISoundLoader* loader);
  void addWriter(ISoundWriter* writer);

private:
  void warnOnceIfCutShort(const CSoundReader* reader, const stringw& fileName);

  array<ISoundLoader*> loaders;
  array<ISoundWriter*> writers;
  // The cut files warned about; sounds may be made off the main thread too.
  array<stringw> cutFilesWarned;
  CCriticalSection warnLock;
};

}  // namespace quarl
