// The XML reader against libxml2's xmlTextReader on the same generated scene-like document
// (about 4 MB of nested SceneNode, Properties and State elements), in UTF-8 and in UTF-16LE,
// in one run. Both visit every node and look at every name, attribute and text; the counter
// "MB/s" of each pair gives the ratio. The fresh cases hand all freed memory back to the kernel
// before every parse, as happens when other loaders run between two documents, so whatever a
// parser allocates anew arrives as untouched pages.
#include <benchmark/benchmark.h>
#include <libxml/xmlreader.h>
#include <malloc.h>

#include <cstring>
#include <string>
#include <vector>

#include "engine/core/IXMLReader.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"

namespace {

using namespace quarl;

// Scenes of buttons with properties and a state with a key-frame animator each.
std::string sceneText() {
  std::string xml = "<?xml version=\"1.0\"?>\n<SceneNode Type=\"SceneNode\">\n";
  for (int i = 0; xml.size() < 4u * 1024 * 1024; ++i) {
    const std::string n = std::to_string(i);
    xml += "  <SceneNode Type=\"ControlNode\">\n    <Properties>\n";
    xml += "      <string Name=\"Name\" Value=\"Button" + n + "\" />\n";
    xml += "      <vector3d Name=\"Position\" Value=\"" + std::to_string(i % 1366) + ";" + std::to_string(i % 768) +
           ";0\" />\n";
    xml += "      <color Name=\"TintColor\" Value=\"ffa0b0c0\" />\n";
    xml += "      <stringw Name=\"Caption\" Value=\"Caf&#233; &amp; tea " + n + "\" />\n";
    xml += "    </Properties>\n    <States>\n      <State Name=\"Pressed\">\n";
    xml += "        <Animator Type=\"KeyFrame\" Period=\"40\">\n";
    xml += "          <KeyFrame t=\"0\" Value0=\"1;1;1\" />\n          <KeyFrame t=\"120\" i=\"3\" Value0=\"0.9;0.9;1\" />\n";
    xml += "        </Animator>\n      </State>\n    </States>\n";
    xml += "    <!-- button " + n + " -->\n  </SceneNode>\n";
  }
  return xml + "</SceneNode>\n";
}

// UTF-16LE with its byte-order mark; the text is ASCII.
std::string toUtf16(const std::string& text) {
  std::string out = "\xFF\xFE";
  for (char c : text) {
    out += c;
    out += '\0';
  }
  return out;
}

const std::string& document(bool wide) {
  static const std::string narrow = sceneText();
  static const std::string utf16 = toUtf16(narrow);
  return wide ? utf16 : narrow;
}

// Outside the timed region: the next allocations get pages the kernel has to supply again.
void returnFreedMemory(benchmark::State& state, bool fresh) {
  if (!fresh) return;
  state.PauseTiming();
  malloc_trim(0);
  state.ResumeTiming();
}

void engineReader(benchmark::State& state, bool wide, bool fresh) {
  const std::string& bytes = document(wide);
  for (auto _ : state) {
    returnFreedMemory(state, fresh);
    io::IReadFile* file =
        new io::CMemoryFile(const_cast<char*>(bytes.data()), static_cast<s32>(bytes.size()), stringw(u"scene.xml"), false);
    io::IXMLReader* reader = io::createXMLReader(file);
    file->drop();
    u64 seen = 0;
    while (reader->read()) {
      seen += reader->getNodeName().size() + reader->getNodeData().size();
      const u32 count = reader->getAttributeCount();
      for (u32 a = 0; a < count; ++a) seen += reader->getAttributeName(a).size() + reader->getAttributeValue(a).size();
    }
    reader->drop();
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

void libxml2Reader(benchmark::State& state, bool wide, bool fresh) {
  const std::string& bytes = document(wide);
  for (auto _ : state) {
    returnFreedMemory(state, fresh);
    xmlTextReaderPtr reader =
        xmlReaderForMemory(bytes.data(), static_cast<int>(bytes.size()), "scene.xml", wide ? "UTF-16LE" : "UTF-8", 0);
    u64 seen = 0;
    while (xmlTextReaderRead(reader) == 1) {
      const xmlChar* name = xmlTextReaderConstName(reader);
      const xmlChar* value = xmlTextReaderConstValue(reader);
      seen += (name ? std::strlen(reinterpret_cast<const char*>(name)) : 0) +
              (value ? std::strlen(reinterpret_cast<const char*>(value)) : 0);
      while (xmlTextReaderMoveToNextAttribute(reader) == 1) {
        seen += std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstName(reader))) +
                std::strlen(reinterpret_cast<const char*>(xmlTextReaderConstValue(reader)));
      }
    }
    xmlFreeTextReader(reader);
    benchmark::DoNotOptimize(seen);
  }
  state.SetBytesProcessed(static_cast<int64_t>(state.iterations() * bytes.size()));
}

BENCHMARK_CAPTURE(engineReader, utf8, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libxml2Reader, utf8, false, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineReader, utf16le, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libxml2Reader, utf16le, true, false)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineReader, utf8_fresh, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libxml2Reader, utf8_fresh, false, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(engineReader, utf16le_fresh, true, true)->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(libxml2Reader, utf16le_fresh, true, true)->Unit(benchmark::kMillisecond);

}  // namespace
