// Fuzz target for the XML reader: any bytes as a document, every node and every attribute
// read through every getter. Built as a libFuzzer binary with clang, and run over the seed
// corpus by the normal test suite.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <cstring>

#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"

using namespace quarl;
using namespace quarl::io;

namespace {

// Walks the whole string so that a bad length or a missing terminator shows up here.
u32 touch(const stringw& s) {
  u32 sum = 0;
  for (u32 i = 0; i < s.size(); ++i) sum += s.c_str()[i];
  return sum + s.c_str()[s.size()];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size > 0x7FFFFFFF) return 0;
  u8* copy = new u8[size + 1];
  if (size) std::memcpy(copy, data, size);
  IReadFile* file = createMemoryReadFile(copy, static_cast<s32>(size), stringw(u"fuzz.xml"), true);
  IXMLReader* reader = createXMLReader(file);
  file->drop();

  // Every node after the first consumes at least one character, so a document of n bytes
  // has fewer than n + 2 nodes; more means read() no longer moves forward.
  const size_t maxNodes = size + 2;
  size_t nodes = 0;
  volatile u32 sink = 0;
  while (reader->read()) {
    if (++nodes > maxNodes) std::abort();
    sink = sink + static_cast<u32>(reader->getNodeType()) + reader->isEmptyElement();
    sink = sink + touch(reader->getNodeName()) + touch(reader->getNodeData());
    const u32 count = reader->getAttributeCount();
    for (u32 i = 0; i <= count; ++i) {
      const stringw& name = reader->getAttributeName(i);
      sink = sink + touch(name) + touch(reader->getAttributeValue(i)) + touch(reader->getAttributeValue(name));
      sink = sink + static_cast<u32>(reader->getAttributeValueAsInt(i, 1)) + static_cast<u32>(reader->getAttributeValueAsInt(name, 1));
      sink = sink + static_cast<u32>(reader->getAttributeValueAsInt64(i, 1)) +
             static_cast<u32>(reader->getAttributeValueAsInt64(name, 1));
      const f32 f = reader->getAttributeValueAsFloat(i, 1.0f) + reader->getAttributeValueAsFloat(name, 1.0f);
      sink = sink + (f == f ? 1u : 0u);
    }
  }
  reader->drop();
  return 0;
}
