// Scene files: the "SceneNode" element each node reads and writes (with its "Uses",
// "Properties" and "States" parts and its children), and whole files for the scene processor.
#include "engine/scene/SceneFile.h"

#include "engine/core/ContentPropertyData.h"
#include "engine/core/EngineServices.h"
#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyData.h"
#include "engine/platform/XMLReader.h"
#include "engine/platform/XMLWriter.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/scene/NodeState.h"
#include "engine/scene/XmlElementNames_internal.h"

namespace quarl::scene {

namespace {

const stringw& sceneNodeElement() {
  static const stringw name(u"SceneNode");
  return name;
}
const stringw& usesElement() {
  static const stringw name(u"Uses");
  return name;
}
const stringw& statesElement() {
  static const stringw name(u"States");
  return name;
}
const stringw& atlasCollectionElement() {
  static const stringw name(u"AtlasTextureCollection");
  return name;
}

const stringw& typeAttribute() {
  static const stringw name(u"Type");
  return name;
}
const stringw& classOverrideAttribute() {
  static const stringw name(u"ClassOverride");
  return name;
}
const stringw& fileAttribute() {
  static const stringw name(u"File");
  return name;
}
const stringw& valueAttribute() {
  static const stringw name(u"Value");
  return name;
}
const stringw& nameAttribute() {
  static const stringw name(u"Name");
  return name;
}
const stringw& nextStateAttribute() {
  static const stringw name(u"NextState");
  return name;
}

// What the loads running on this thread have in common: sub-scenes load inside their parent's
// loadFromXml, so depth and the chain of files span every file of one top-level load.
struct SceneLoadContext {
  // loadFromXml calls in progress.
  u32 nodeDepth = 0;
  // Set when the file being read is given up; every level then stops reading.
  bool refused = false;
  // Nested-property refusals counted when this load began: any later one refuses the file.
  u32 propertyRefusals = 0;
  // Paths of the files being read, outermost first.
  array<stringw> files;
  // Whether the node that finished reading last met its own end tag.
  bool lastNodeClosed = false;
};

SceneLoadContext& loadContext() {
  thread_local SceneLoadContext context;
  return context;
}

class NodeDepthScope {
public:
  explicit NodeDepthScope(SceneLoadContext& ctx) : context(ctx) { ++context.nodeDepth; }
  ~NodeDepthScope() { --context.nodeDepth; }
  NodeDepthScope(const NodeDepthScope&) = delete;
  NodeDepthScope& operator=(const NodeDepthScope&) = delete;

private:
  SceneLoadContext& context;
};

thread_local CutSceneFileReport cutSceneFileReport = nullptr;

void logRefusal(const wchar* reason, const stringw& path) {
  stringw text(reason);
  text += path;
  CLogger::getInstance()->log(text, ELL_ERROR);
}

// A frame that no atlas holds, named with the file whose value asked for it: the node draws
// nothing, and the line says where to look. Not a warning: on a driver without textures no
// atlas holds any frame.
void logMissingFrame(const stringw& frame) {
  const SceneLoadContext& context = loadContext();
  stringw text(context.files.empty() ? stringw() : context.files[context.files.size() - 1]);
  text += u": no atlas frame \"";
  text += frame;
  text += u"\"";
  CLogger::getInstance()->log(text, ELL_INFORMATION);
}

NameId nameFromAttribute(io::IXMLReader* reader, const stringw& attribute) {
  return NameId(stringc(reader->getAttributeValue(attribute)));
}

// "ClassOverride" first when it names a registered type, else "Type".
CBaseNode* createFromTypeAttributes(io::IXMLReader* reader, CNodeFactory* factory, const ContentKey& key) {
  if (!factory) return nullptr;
  CBaseNode* node = nullptr;
  const stringw& classOverride = reader->getAttributeValue(classOverrideAttribute());
  if (!classOverride.empty()) node = factory->createNode(classOverride, &key);
  if (!node) node = factory->createNode(reader->getAttributeValue(typeAttribute()), &key);
  return node;
}

// A child "SceneNode" element of parent, the reader standing on its opening tag.
void loadChildElement(CBaseNode* parent, io::IXMLReader* reader, CNodeFactory* factory, SceneLoadContext& context) {
  IContentManager* contentManager = parent->getContentManager();

  // A sub-scene: the other file's tree, loaded (or cloned from the cache) by the manager. What
  // the element itself contains is not the child's.
  const stringw file(reader->getAttributeValue(fileAttribute()));
  if (!file.empty()) {
    if (!contentManager) return;
    IContentObject* content = contentManager->getContent(ContentTypes::SceneNode, file, true);
    CBaseNode* child = contentToNode(content);
    if (!child) {
      if (content) content->drop();
      return;
    }
    parent->addChild(child);
    child->drop();
    return;
  }

  if (context.nodeDepth >= kMaxSceneNodeDepth) {
    logRefusal(u"Scene nodes nested too deeply: ",
               context.files.empty() ? stringw() : context.files[context.files.size() - 1]);
    context.refused = true;
    return;
  }

  // An unregistered type leaves only the opening tag out: what the element holds is then read
  // as the parent's own content.
  const ContentKey key(contentManager, stringw());
  CBaseNode* child = createFromTypeAttributes(reader, factory, key);
  if (!child) return;
  // Attached first, so that the child reads its properties with the parent's scene manager.
  parent->addChild(child);
  child->loadFromXml(reader, factory);
  child->drop();
}

}  // namespace

CBaseNode* contentToNode(IContentObject* content) {
  // Only nodes answer 'snod'.
  if (!content || content->getContentType() != ContentTypes::SceneNode) return nullptr;
  return static_cast<CBaseNode*>(content);
}

// --- reading a node's element ---

void CBaseNode::loadFromXml(io::IXMLReader* reader, CNodeFactory* factory) {
  SceneLoadContext& context = loadContext();
  // A tree read straight from a reader, outside loadSceneFile, starts afresh.
  if (context.nodeDepth == 0) {
    context.refused = false;
    context.propertyRefusals = propertyNestingRefusals();
  }
  NodeDepthScope depth(context);

  bool closed = false;
  if (reader) {
    while (!context.refused && reader->read()) {
      const io::XMLNodeType type = reader->getNodeType();
      if (type == io::EXN_ELEMENT_END) {
        if (reader->getNodeName() == sceneNodeElement()) {
          closed = true;
          break;
        }
        continue;
      }
      if (type != io::EXN_ELEMENT) continue;

      const stringw& element = reader->getNodeName();
      if (element == usesElement()) {
        loadUses(reader);
      } else if (element == propertiesElement()) {
        // Bound to the manager so that atlas textures, fonts and sounds load through it.
        CPropertyCollection* properties = new CPropertyCollection(getContentManager());
        properties->readFromXml(reader, true, propertiesElement());
        deserialize(*properties);
        properties->drop();
      } else if (element == statesElement()) {
        loadStates(reader);
      } else if (element == sceneNodeElement()) {
        loadChildElement(this, reader, factory, context);
      }
      // Values nested too deeply anywhere inside the element (states and animators included).
      if (propertyNestingRefusals() != context.propertyRefusals) context.refused = true;
    }
  }
  // After the children's own onLoaded calls: a scene finds its loaded children here.
  onLoaded();
  // Set last: onLoaded may read other files.
  context.lastNodeClosed = closed;
}

void CBaseNode::loadUses(io::IXMLReader* reader) {
  // "<Uses/>" has no end tag: reading on would take the node's remaining content.
  if (!reader || reader->isEmptyElement()) return;
  IContentManager* contentManager = getContentManager();
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      if (reader->getNodeName() == usesElement()) break;
      continue;
    }
    if (type != io::EXN_ELEMENT || reader->getNodeName() != atlasCollectionElement()) continue;
    if (!contentManager) continue;
    // Loaded only so that the properties that follow find its atlas textures; the manager's
    // cache keeps it.
    IContentObject* collection = contentManager->getContent(ContentTypes::AtlasTextureCollection,
                                                            reader->getAttributeValue(valueAttribute()), true);
    if (collection) collection->drop();
  }
}

void CBaseNode::loadStates(io::IXMLReader* reader) {
  removeAllStates();
  // "<States/>" has no end tag: reading on would take the node's remaining content.
  if (!reader || reader->isEmptyElement()) return;
  IContentManager* contentManager = getContentManager();
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END) {
      if (reader->getNodeName() == statesElement()) break;
      continue;
    }
    if (type != io::EXN_ELEMENT) continue;

    const stringw& element = reader->getNodeName();
    if (element == propertiesElement()) {
      CPropertyCollection* properties = new CPropertyCollection(contentManager);
      properties->readFromXml(reader, true, propertiesElement());
      if (properties->hasProperty("DefaultState"))
        propertyToNameId(defaultState, properties->getProperty("DefaultState"));
      properties->drop();
    } else if (element == stateElement()) {
      CNodeState* state = new CNodeState(nameFromAttribute(reader, nameAttribute()));
      state->setNextState(nameFromAttribute(reader, nextStateAttribute()));
      state->readXml(reader, sceneManager, this, contentManager);
      // The first "State" of a name wins; addState leaves a later one out.
      addState(state);
      state->drop();
    }
  }
}

// --- writing a node's element ---

void CBaseNode::saveToXml(io::IXMLWriter* writer) {
  // A control's template copy is rebuilt from the template collection, never stored.
  if (!writer || templateRoot) return;

  writer->writeElement(sceneNodeElement().c_str(), false, typeAttribute().c_str(), getTypeName().c_str());
  writer->writeLineBreak();

  CPropertyCollection* properties = new CPropertyCollection(getContentManager());
  serialize(*properties);
  if (properties->getCount() > 0) properties->writeToXml(writer, false, propertiesElement(), true);
  properties->drop();

  if (!states.empty()) saveStates(writer);

  for (CBaseNode* child : children) child->saveToXml(writer);

  writer->writeClosingTag(sceneNodeElement().c_str());
  writer->writeLineBreak();
}

void CBaseNode::saveStates(io::IXMLWriter* writer) {
  if (!writer) return;
  writer->writeElement(statesElement().c_str(), false);
  writer->writeLineBreak();
  // The default state is one of the node's properties, written with them.
  for (auto it = states.begin(); !it.atEnd(); ++it) it->getValue()->writeXml(writer, sceneManager, getContentManager());
  writer->writeClosingTag(statesElement().c_str());
  writer->writeLineBreak();
}

// --- whole files ---

CBaseNode* loadSceneFile(io::IReadFile* file, IContentManager* contentManager, const stringw& path,
                         CNodeFactory* factory) {
  if (!file) return nullptr;
  if (!factory && EngineServices::get()) factory = EngineServices::get()->getNodeFactory();

  SceneLoadContext& context = loadContext();
  for (const stringw& loading : context.files) {
    if (loading == path) {
      logRefusal(u"Scene file includes itself: ", path);
      return nullptr;
    }
  }
  if (context.files.size() >= kMaxSceneFileDepth || context.nodeDepth >= kMaxSceneNodeDepth) {
    logRefusal(u"Scene files nested too deeply: ", path);
    return nullptr;
  }

  io::IXMLReader* reader = io::createXMLReader(file);
  if (!reader) return nullptr;

  const ContentKey key(contentManager, path);
  CBaseNode* root = nullptr;
  while (reader->read()) {
    const io::XMLNodeType type = reader->getNodeType();
    if (type == io::EXN_ELEMENT_END && reader->getNodeName() == sceneNodeElement()) break;
    if (type != io::EXN_ELEMENT || reader->getNodeName() != sceneNodeElement()) continue;

    root = createFromTypeAttributes(reader, factory, key);
    if (root) {
      // A sub-scene that fails only fails itself: the file around it keeps loading.
      const bool outerRefused = context.refused;
      context.refused = false;
      context.files.push_back(path);
      if (contentManager) contentManager->pushSearchPath(path);
      const bool emptyRoot = reader->isEmptyElement();
      const AtlasFrameMissReport outerReport = setAtlasFrameMissReport(&logMissingFrame);
      root->loadFromXml(reader, factory);
      setAtlasFrameMissReport(outerReport);
      // What was read stays; the file is named so that a cut copy is found.
      if (!emptyRoot && !context.refused && !context.lastNodeClosed) {
        if (cutSceneFileReport)
          cutSceneFileReport(path);
        else
          logRefusal(u"Scene file ends before the end of its root node: ", path);
      }
      if (contentManager) contentManager->popSearchPath();
      context.files.erase(context.files.size() - 1);
      const bool refused = context.refused;
      context.refused = outerRefused;
      // This file's refusal is its own: the file around it keeps loading.
      context.propertyRefusals = propertyNestingRefusals();
      if (refused) {
        root->drop();
        root = nullptr;
      }
    }
    break;
  }
  reader->drop();
  return root;
}

CutSceneFileReport setCutSceneFileReport(CutSceneFileReport report) {
  const CutSceneFileReport previous = cutSceneFileReport;
  cutSceneFileReport = report;
  return previous;
}

bool saveSceneFile(io::IWriteFile* file, CBaseNode* root, IContentManager* contentManager) {
  if (!file || !root) return false;
  io::IXMLWriter* writer = io::createXMLWriter(file);
  if (!writer) return false;
  writer->writeXMLHeader();
  if (contentManager) contentManager->pushSearchPath(file->getFileName());
  root->saveToXml(writer);
  if (contentManager) contentManager->popSearchPath();
  const bool written = !writer->hasFailed();
  writer->drop();
  return written;
}

}  // namespace quarl::scene
