/*
 * Turns one data-folder XML file into a stream of events, or a tree of them, for the content
 * rules. readRuleXml loads the bytes, hands a memory copy to the engine's XML reader, and calls
 * the visitor for each start tag, end tag and text in file order. Beside the reader it searches
 * the raw bytes for each start tag to count newlines, which gives every element its line.
 * readRuleXmlTree builds parent links from those events, and the scene helpers look up Properties
 * and named child SceneNodes in that tree.
 */
#include "tools/contentcheck/RuleXmlReader.h"

#include <algorithm>
#include <cstdlib>
#include <filesystem>

#include "engine/core/Utf.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/XMLReader.h"
#include "engine/scene/SceneFile.h"
#include "tools/common/FileBytes.h"

namespace quarl::tools {

namespace {

// The position of the next start tag "<name" (not a longer name) at or after from, or npos.
std::size_t findStartTag(const std::string& bytes, const std::string& name, std::size_t from) {
  // A bare find of "<Scene" would also stop at "<SceneNode", so a match counts only when the
  // character after the name ends it.
  for (std::size_t at = bytes.find("<" + name, from); at != std::string::npos; at = bytes.find("<" + name, at + 1)) {
    const std::size_t after = at + 1 + name.size();
    // The name runs to the last byte, so no complete tag can follow.
    if (after >= bytes.size()) return std::string::npos;
    const char c = bytes[after];
    if (c == ' ' || c == '\t' || c == '\r' || c == '\n' || c == '/' || c == '>') return at;
  }
  return std::string::npos;
}

}  // namespace

bool readDocumentBytes(const std::string& path, std::string& bytes, std::string& reason) {
  bytes.clear();
  std::error_code ec;
  const std::uintmax_t size = std::filesystem::file_size(path, ec);
  // If the size cannot be read, ec is set and the check is skipped; readFileBytes then gives its
  // own reason.
  if (!ec && size > kMaxDocumentBytes) {
    reason = "is " + std::to_string(size) + " bytes; files above " + std::to_string(kMaxDocumentBytes) +
             " bytes are not checked";
    return false;
  }
  return readFileBytes(path, bytes, reason);
}

std::string RuleXmlElement::value(const char* key) const {
  for (const auto& a : attributes)
    if (a.first == key) return a.second;
  return std::string();
}

bool RuleXmlElement::has(const char* key) const {
  return std::any_of(attributes.begin(), attributes.end(), [&](const auto& a) { return a.first == key; });
}

bool readRuleXml(const std::string& folder, const std::string& relative,
                 const std::function<void(RuleXmlEvent, RuleXmlElement&&)>& visit) {
  const std::string full = folder + "/" + relative;
  std::string bytes, reason;
  if (!readDocumentBytes(full, bytes, reason)) return false;
  io::IReadFile* file =
      io::createMemoryReadFile(bytes.data(), static_cast<s32>(bytes.size()), utf8ToUtf16(full.c_str()), false);
  if (!file) return false;
  io::IXMLReader* reader = io::createXMLReader(file);
  file->drop();
  if (!reader) return false;
  std::size_t searchFrom = 0;
  int line = 1;
  // Only SceneNode tags that are not self-closing raise the depth, because only they have content
  // to nest.
  u32 openNodes = 0;  // SceneNode elements around the reader
  bool refused = false;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      if (openNodes > 0 && reader->getNodeName() == u"SceneNode") --openNodes;
      visit(RuleXmlEvent::End, RuleXmlElement());
    }
    if (type == io::EXN_TEXT) {
      RuleXmlElement t;
      t.text = utf16ToUtf8(reader->getNodeData().c_str(), reader->getNodeData().size());
      visit(RuleXmlEvent::Text, std::move(t));
    }
    if (type != io::EXN_ELEMENT) continue;
    if (reader->getNodeName() == u"SceneNode") {
      // The check runs before the element is visited, so the too-deep element never reaches visit,
      // although every earlier event already has.
      if (openNodes >= scene::kMaxSceneNodeDepth) {
        refused = true;
        break;
      }
      if (!reader->isEmptyElement()) ++openNodes;
    }
    RuleXmlElement e;
    e.name = utf16ToUtf8(reader->getNodeName().c_str(), reader->getNodeName().size());
    for (u32 i = 0; i < reader->getAttributeCount(); ++i) {
      const stringw& n = reader->getAttributeName(i);
      const stringw& v = reader->getAttributeValue(i);
      e.attributes.emplace_back(utf16ToUtf8(n.c_str(), n.size()), utf16ToUtf8(v.c_str(), v.size()));
    }
    // Tags come in file order, so the next tag of this name after the last one found is this one.
    const std::size_t at = findStartTag(bytes, e.name, searchFrom);
    if (at != std::string::npos) {
      // Adds the newlines between the previous tag found and this one. For example, with
      // searchFrom 0 and the tag at byte 40 after two newlines, line becomes 3. If the tag is not
      // found, the element keeps the previous line.
      line += static_cast<int>(std::count(bytes.begin() + static_cast<long>(searchFrom), bytes.begin() + static_cast<long>(at), '\n'));
      searchFrom = at + 1;
    }
    e.line = line;
    visit(reader->isEmptyElement() ? RuleXmlEvent::EmptyElement : RuleXmlEvent::Element, std::move(e));
  }
  reader->drop();
  return !refused;
}

}  // namespace quarl::tools

namespace quarl::tools {

RuleXmlNode::~RuleXmlNode() {
  // Each node's children are moved onto a work list before the node dies, so every node is
  // destroyed with no children and the stack never deepens.
  std::vector<std::unique_ptr<RuleXmlNode>> doomed = std::move(children);
  while (!doomed.empty()) {
    std::unique_ptr<RuleXmlNode> node = std::move(doomed.back());
    doomed.pop_back();
    if (!node) continue;
    for (auto& child : node->children) doomed.push_back(std::move(child));
    node->children.clear();
  }
}

std::unique_ptr<RuleXmlNode> readRuleXmlTree(const std::string& folder, const std::string& relative) {
  // A placeholder parent lets the document element be attached like any other child.
  auto top = std::make_unique<RuleXmlNode>();  // holds the document element
  std::vector<RuleXmlNode*> open = {top.get()};
  const bool read = readRuleXml(folder, relative, [&](RuleXmlEvent event, RuleXmlElement&& element) {
    if (event == RuleXmlEvent::End) {
      // Stray end tags cannot pop the placeholder, so open is never empty when a child is
      // attached.
      if (open.size() > 1) open.pop_back();
      return;
    }
    if (event == RuleXmlEvent::Text) return;
    auto node = std::make_unique<RuleXmlNode>();
    static_cast<RuleXmlElement&>(*node) = std::move(element);
    RuleXmlNode* raw = node.get();
    open.back()->children.push_back(std::move(node));
    // A self-closing tag stays a leaf; only an open tag becomes the parent of what follows.
    if (event == RuleXmlEvent::Element) open.push_back(raw);
  });
  // A refused file returns null even though part of the tree was built. Only the first top-level
  // element is kept.
  if (!read || top->children.empty()) return nullptr;
  return std::move(top->children.front());
}

const RuleXmlNode* sceneProperty(const RuleXmlNode& sceneNode, const char* key) {
  for (const auto& props : sceneNode.children)
    if (props->name == "Properties")
      for (const auto& p : props->children)
        if (p->value("Name") == key) return p.get();
  return nullptr;
}

std::pair<double, double> vectorXY(const RuleXmlNode& sceneNode, const char* key) {
  const RuleXmlNode* p = sceneProperty(sceneNode, key);
  if (!p) return {0.0, 0.0};
  const std::string v = p->value("Value");
  char* end = nullptr;
  const double x = std::strtod(v.c_str(), &end);
  // "12.5;-3" gives (12.5, -3) and "7" gives (7, 0). An empty value leaves end at its terminator,
  // which gives (0, 0).
  const double y = *end == ';' ? std::strtod(end + 1, nullptr) : 0.0;
  return {x, y};
}

const RuleXmlNode* sceneChild(const RuleXmlNode& sceneNode, const std::string& name) {
  for (const auto& child : sceneNode.children) {
    if (child->name != "SceneNode") continue;
    // The first child SceneNode whose Name matches wins; later duplicates are never seen.
    const RuleXmlNode* p = sceneProperty(*child, "Name");
    if (p && p->value("Value") == name) return child.get();
  }
  return nullptr;
}

}  // namespace quarl::tools
