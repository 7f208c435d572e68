/*
 * Picks a sound decoder for an opened file and stores sounds through writers. Loaders are tried in
 * list order, first by the lower-cased extension and then by probing the content, and the file is
 * rewound before every probe and every reader. A reader is accepted only when it reports frames. A
 * reader for a file that is cut short is still returned, but the file is warned about once under a
 * lock.
 */
#include "engine/audio/SoundLoaderRegistry.h"

#include "engine/core/Logger.h"
#include "engine/platform/Path.h"

namespace quarl {

namespace {

template <typename Reader>
CSoundReader* usableReader(io::IReadFile* file) {
  auto* reader = new Reader(file);
  // A reader that found no frames is dropped, so callers get null and not an empty sound.
  if (reader->getFrames() != 0) return reader;
  reader->drop();
  return nullptr;
}

}  // namespace

bool CSoundLoaderWav::isLoadableExtension(const stringw& extension) { return extension == stringw(u"wav"); }
bool CSoundLoaderWav::isLoadableContent(io::IReadFile* file) { return probeWavFile(file); }
CSoundReader* CSoundLoaderWav::createReader(io::IReadFile* file, const ContentKey&) {
  return usableReader<CSoundReaderWav>(file);
}

bool CSoundLoaderOgg::isLoadableExtension(const stringw& extension) { return extension == stringw(u"ogg"); }
bool CSoundLoaderOgg::isLoadableContent(io::IReadFile* file) { return probeOggFile(file); }
CSoundReader* CSoundLoaderOgg::createReader(io::IReadFile* file, const ContentKey&) {
  return usableReader<CSoundReaderOgg>(file);
}

bool CSoundWriterWav::isWriteableFile(const stringw& fileName) { return fileName.find(".wav") >= 0; }
bool CSoundWriterWav::writeSound(io::IWriteFile* file, CSoundReader* reader, u32) { return writeWavFile(file, reader); }

CSoundLoaderRegistry::CSoundLoaderRegistry() {
  loaders.push_back(new CSoundLoaderWav);
  loaders.push_back(new CSoundLoaderOgg);
  writers.push_back(new CSoundWriterWav);
}

CSoundLoaderRegistry::~CSoundLoaderRegistry() {
  for (ISoundLoader* loader : loaders) loader->drop();
  for (ISoundWriter* writer : writers) writer->drop();
}

CSoundReader* CSoundLoaderRegistry::createReader(io::IReadFile* file, const ContentKey& key) {
  if (!file) return nullptr;
  stringw extension = io::getFileExtension(file->getFileName());
  // Example: "Song.WAV" gives "wav", which the WAV loader accepts.
  extension.toLower();
  CSoundReader* reader = nullptr;
  for (u32 i = 0; i < loaders.size() && !reader; ++i) {
    if (!loaders[i]->isLoadableExtension(extension)) continue;
    file->seek(0);
    reader = loaders[i]->createReader(file, key);
  }
  // A file whose name lies about its kind is still found by what it holds.
  for (u32 i = 0; i < loaders.size() && !reader; ++i) {
    file->seek(0);
    if (!loaders[i]->isLoadableContent(file)) continue;
    file->seek(0);
    reader = loaders[i]->createReader(file, key);
  }
  if (reader) warnOnceIfCutShort(reader, file->getFileName());
  return reader;
}

void CSoundLoaderRegistry::warnOnceIfCutShort(const CSoundReader* reader, const stringw& fileName) {
  if (!reader->isCutShort() || reader->getSampleRate() == 0) return;
  warnLock.lock();
  const bool first = cutFilesWarned.linear_search(fileName) < 0;
  if (first) cutFilesWarned.push_back(fileName);
  // The lock covers only the list; the message is built and logged outside it.
  warnLock.unlock();
  if (!first) return;
  // How long it plays, in hundredths of a second, whatever the format.
  const u64 hundredths = static_cast<u64>(reader->getFrames()) * 100 / reader->getSampleRate();
  stringw text(u"Sound file ");
  text += fileName;
  text += u": cut short, it ends after ";
  text += static_cast<u32>(hundredths / 100);
  text += u".";
  if (hundredths % 100 < 10) text += u"0";
  text += static_cast<u32>(hundredths % 100);
  text += u" s of its sound";
  CLogger::getInstance()->log(text, ELL_WARNING);
}

bool CSoundLoaderRegistry::writeSound(CSoundReader* reader, io::IWriteFile* file) {
  if (!file) return false;
  for (ISoundWriter* writer : writers)
    if (writer->isWriteableFile(file->getFileName()) && writer->writeSound(file, reader, 0)) return true;
  return false;
}

void CSoundLoaderRegistry::addLoader(ISoundLoader* loader) {
  if (!loader) return;
  loader->grab();
  loaders.push_back(loader);
}

void CSoundLoaderRegistry::addWriter(ISoundWriter* writer) {
  if (!writer) return;
  writer->grab();
  writers.push_back(writer);
}

}  // namespace quarl
