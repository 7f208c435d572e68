// The content rules' reading of one XML file of the data folder: the engine's reader walks it,
// and each element carries the line of its start tag, so that a rule can say where a fault is.
#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <string>
#include <utility>
#include <vector>

namespace quarl::tools {

// Far above any hand-written content file, and low enough that checking one stays well inside a
// machine's memory: every document is held several times over while it is checked.
inline constexpr std::uintmax_t kMaxDocumentBytes = 16u << 20;

// The bytes of the file at path; false with the reason when it cannot be read or is above
// kMaxDocumentBytes, which is told by its size before anything is read.
bool readDocumentBytes(const std::string& path, std::string& bytes, std::string& reason);

struct RuleXmlElement {
  std::string name;
  std::vector<std::pair<std::string, std::string>> attributes;
  int line = 0;
  // A text's characters (Text events only).
  std::string text;

  // The attribute's value; empty when the element lacks it.
  std::string value(const char* key) const;
  bool has(const char* key) const;
};

// What the reader meets, in file order.
enum class RuleXmlEvent { Element, EmptyElement, End, Text };

// Reads folder/relative and calls visit for each start tag (EmptyElement when it closes
// itself), end tag and text; the element is filled for start tags, its text for texts. A start tag's line is
// that of the next "<name" in the raw text after the last one found. False when the file
// cannot be read or is above kMaxDocumentBytes, and false, with the reading stopped there, at a
// SceneNode element nested deeper than the game reads (kMaxSceneNodeDepth): the game refuses
// the whole file, and the rules have nothing of it to check.
bool readRuleXml(const std::string& folder, const std::string& relative,
                 const std::function<void(RuleXmlEvent, RuleXmlElement&&)>& visit);

// An element of an XML file with its children, as the engine's reader sees it, with the line of
// its start tag.
struct RuleXmlNode : RuleXmlElement {
  std::vector<std::unique_ptr<RuleXmlNode>> children;

  RuleXmlNode() = default;
  RuleXmlNode(const RuleXmlNode&) = delete;
  RuleXmlNode& operator=(const RuleXmlNode&) = delete;
  // Frees the tree below without recursing: a file may nest elements many thousands deep.
  ~RuleXmlNode();
};

// The document element of folder/relative with its tree; null when the file cannot be read or
// holds no element.
std::unique_ptr<RuleXmlNode> readRuleXmlTree(const std::string& folder, const std::string& relative);

// A scene node's property element of that name (in its Properties), or null.
const RuleXmlNode* sceneProperty(const RuleXmlNode& sceneNode, const char* key);
// A scene node's child scene node whose Name property is name, or null.
const RuleXmlNode* sceneChild(const RuleXmlNode& sceneNode, const std::string& name);
// A scene node's vector property (Position, Bounds) as x and y; zero when it has none, y zero
// when the value has no ';' after x.
std::pair<double, double> vectorXY(const RuleXmlNode& sceneNode, const char* key);

}  // namespace quarl::tools
