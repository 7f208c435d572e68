// Cost of reading typed-property XML into a collection: the path every scene file, profile and
// configuration takes when it loads. The document holds 10,000 values of mixed kinds.
#include <benchmark/benchmark.h>

#include <vector>

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyDataTypes.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/VirtualFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"

namespace {

using namespace quarl;

constexpr u32 kValueCount = 10000;

// The document as the engine writes it (UTF-16 with a byte-order mark), built once.
const std::vector<u8>& documentBytes() {
  static const std::vector<u8> bytes = [] {
    CPropertyCollection collection;
    for (u32 i = 0; i < kValueCount; ++i) {
      stringc name("Value");
      name += i;
      const f32 f = static_cast<f32>(i);
      PropertyHolder value;
      switch (i % 5) {
        case 0: value.reset(new CPropertyDataInt(static_cast<s32>(i) * 7 - 5000)); break;
        case 1: value.reset(new CPropertyDataBool(i % 2 == 0)); break;
        case 2: value.reset(new CPropertyDataFloat(f * 0.25f)); break;
        case 3: value.reset(new CPropertyDataVector3d(vector3df(f, -1.5f, static_cast<f32>(i % 7)))); break;
        default: value.reset(new CPropertyDataStringW(stringw(u"Some text & more"))); break;
      }
      collection.addProperty(name, value);
    }
    io::CVirtualFile* file = new io::CVirtualFile(stringw(u"bench.xml"), 64 * 1024);
    io::IXMLWriter* writer = io::createXMLWriter(file);
    collection.writeToXml(writer, true, stringw(), true);
    writer->drop();
    std::vector<u8> out(static_cast<size_t>(file->getSize()));
    file->seek(0);
    file->read(out.data(), file->getSize());
    file->drop();
    return out;
  }();
  return bytes;
}

// A reader standing on the collection element.
io::IXMLReader* openDocument() {
  const std::vector<u8>& bytes = documentBytes();
  io::IReadFile* file = io::createMemoryReadFile(const_cast<u8*>(bytes.data()), static_cast<s32>(bytes.size()),
                                                 stringw(u"bench.xml"), false);
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  while (reader->read() && reader->getNodeType() != io::EXN_ELEMENT) {
  }
  return reader;
}

// Decoding the file and building the values, as a loader does.
void BM_LoadPropertyCollection(benchmark::State& state) {
  documentBytes();
  for (auto _ : state) {
    io::IXMLReader* reader = openDocument();
    CPropertyCollection collection;
    collection.readFromXml(reader, true, stringw());
    benchmark::DoNotOptimize(collection.getCount());
    reader->drop();
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
  state.SetBytesProcessed(state.iterations() * static_cast<s64>(documentBytes().size()));
}
BENCHMARK(BM_LoadPropertyCollection)->Unit(benchmark::kMillisecond);

// The collection's own share: the reader is made outside the timed part.
void BM_ReadFromXml(benchmark::State& state) {
  documentBytes();
  for (auto _ : state) {
    state.PauseTiming();
    io::IXMLReader* reader = openDocument();
    state.ResumeTiming();
    CPropertyCollection collection;
    collection.readFromXml(reader, true, stringw());
    benchmark::DoNotOptimize(collection.getCount());
    state.PauseTiming();
    reader->drop();
    state.ResumeTiming();
  }
  state.SetItemsProcessed(state.iterations() * kValueCount);
}
BENCHMARK(BM_ReadFromXml)->Unit(benchmark::kMillisecond);

}  // namespace
