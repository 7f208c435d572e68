#include "engine/audio/SoundLoaderRegistry.h"

#include "engine/platform/Path.h"

namespace quarl {

namespace {

template <typename Reader>
CSoundReader* usableReader(io::IReadFile* file) {
  auto* reader = new Reader(file);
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
  extension.toLower();
  for (ISoundLoader* loader : loaders) {
    if (!loader->isLoadableExtension(extension)) continue;
    file->seek(0);
    if (CSoundReader* reader = loader->createReader(file, key)) return reader;
  }
  // A file whose name lies about its kind is still found by what it holds.
  for (ISoundLoader* loader : loaders) {
    file->seek(0);
    if (!loader->isLoadableContent(file)) continue;
    file->seek(0);
    if (CSoundReader* reader = loader->createReader(file, key)) return reader;
  }
  return nullptr;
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
