// Nested property lists and content references as property values: loading by path through the
// content manager, writing paths back relative to its search path, and stepping atlas frames.
#include "engine/core/ContentPropertyData.h"

#include <cmath>

#include "engine/core/IXMLReader.h"
#include "engine/core/IXMLWriter.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/PropertyDataFactory.h"

namespace quarl {

namespace {

// Starts null on every thread, and only fromStringW of an atlas-texture value reads it, after a
// load has failed.
thread_local AtlasFrameMissReport atlasFrameMissReport = nullptr;

// Grab before dropping: the old object may be the only thing keeping the new one alive.
template <typename T>
void replaceReference(T*& slot, T* object) {
  if (object) object->grab();
  T* old = slot;
  slot = object;
  // When object is already in the slot, the grab and the drop cancel out, so the count ends where
  // it began.
  if (old) old->drop();
}

// The path of a content object as written into files: relative to the manager's current search
// path when a manager is known, else the path as loaded.
void contentPath(stringw& out, const IContentObject* object, IContentManager* manager) {
  // An empty value writes the empty text.
  if (!object) {
    out = stringw();
    return;
  }
  // A key built in code has no name, so such an object also writes the empty text.
  const stringw& path = object->getContentKey().getName();
  if (manager)
    manager->makeRelativePath(out, path);
  else
    out = path;
}

// prefix, the frame with at least four digits, suffix: "walk" 12 ".png" -> "walk0012.png".
// Built in a growing string, so frames past 9999 get all their digits.
stringw frameName(const stringw& prefix, s32 frame, const stringw& suffix) {
  // With frame 12345 the digit text already has five characters, so the loop adds no zeros.
  const stringc digits(frame);
  stringw name(prefix);
  for (u32 i = digits.size(); i < 4; ++i) name += u'0';
  name += stringw(digits);
  name += suffix;
  return name;
}

// A loaded object as an atlas texture; anything else under the atlas code is dropped, so the
// values never treat another kind of object as a frame.
IAtlasTexture* asAtlasTexture(IContentObject* object) {
  // A null load result passes through unchanged.
  if (!object) return nullptr;
  IAtlasTexture* atlas = dynamic_cast<IAtlasTexture*>(object);
  // The caller's reference to a wrong-kind object is released here; on success that reference
  // passes to the caller as the answer.
  if (!atlas) object->drop();
  return atlas;
}

}  // namespace

// --- registration ---

namespace {

// One copy of each type name, shared by the classes and the factory's keys.
const stringw& propertiesTypeName() {
  static const stringw name(u"properties");
  return name;
}
const stringw& atlasTextureTypeName() {
  static const stringw name(u"atlasTexture");
  return name;
}
const stringw& fontTypeName() {
  static const stringw name(u"font");
  return name;
}
const stringw& soundTypeName() {
  static const stringw name(u"sound");
  return name;
}

// Each factory ignores or keeps the collection's manager; a nested list never gets one.
IPropertyData* createFont(IContentManager* manager) { return new CPropertyDataFont(manager); }
IPropertyData* createAtlasTexture(IContentManager* manager) { return new CPropertyDataAtlasTexture(manager); }
IPropertyData* createSound(IContentManager* manager) { return new CPropertyDataSound(manager); }
IPropertyData* createProperties(IContentManager*) { return new CPropertyDataProperties(); }

}  // namespace

void registerContentPropertyTypes(CPropertyDataFactory& factory) {
  factory.registerType(fontTypeName(), &createFont);
  factory.registerType(atlasTextureTypeName(), &createAtlasTexture);
  factory.registerType(soundTypeName(), &createSound);
  factory.registerType(propertiesTypeName(), &createProperties);
}

// --- nested properties ---

CPropertyDataProperties::CPropertyDataProperties() : collection(nullptr) {}

CPropertyDataProperties::CPropertyDataProperties(CPropertyCollection* initial) : collection(initial) {
  if (collection) collection->grab();
}

CPropertyDataProperties::~CPropertyDataProperties() { dropAndNull(collection); }

const stringw& CPropertyDataProperties::getTypeName() const { return propertiesTypeName(); }

const stringw& CPropertyDataProperties::getClassName() const {
  static const stringw name(u"CPropertyDataProperties");
  return name;
}

s32 CPropertyDataProperties::getTypeId() const { return EPDT_PROPERTIES; }

bool CPropertyDataProperties::isKindOf(s32 id) const { return id == EPDT_PROPERTIES || id == EPDT_NONE; }

// The cloned collection's reference is adopted without a grab; an empty value gives an empty copy.
IPropertyData* CPropertyDataProperties::clone() const {
  CPropertyDataProperties* copy = new CPropertyDataProperties();
  if (collection) copy->collection = collection->clone();
  return copy;
}

// The text forms are empty, and text is ignored on the way in.
void CPropertyDataProperties::toStringW(stringw& out) const { out = stringw(); }
void CPropertyDataProperties::toString(stringc& out) const { out = stringc(); }
void CPropertyDataProperties::fromString(const stringc&) {}
void CPropertyDataProperties::fromStringW(const stringw&) {}

bool CPropertyDataProperties::equals(const IPropertyData& other) const {
  // Compares pointers, so a value and its clone are unequal whenever a collection exists, because
  // clone makes a new one; two empty values are equal.
  return collection == static_cast<const CPropertyDataProperties&>(other).collection;
}

// False means out was not touched.
bool CPropertyDataProperties::interpolate(const IPropertyData&, IPropertyData&, f32, s32, f32, f32) const {
  return false;
}

bool CPropertyDataProperties::interpolateLinear(const IPropertyData&, IPropertyData&, f32) const { return false; }

void CPropertyDataProperties::readXml(io::IXMLReader& reader) {
  // An existing collection is read into rather than replaced, so the object stays the same.
  if (!collection) collection = new CPropertyCollection(nullptr);
  collection->readFromXml(&reader, true, propertiesTypeName());
}

void CPropertyDataProperties::writeXml(io::IXMLWriter& writer, const stringc& name) const {
  if (!collection) return;
  const stringw wideName(name);
  // The Name attribute carries the property's name; the collection then writes its own values
  // between this tag and the closing tag.
  writer.writeElement(propertiesTypeName().c_str(), false, u"Name", wideName.c_str());
  writer.writeLineBreak();
  collection->writeToXml(&writer, false, propertiesTypeName(), false);
  writer.writeClosingTag(propertiesTypeName().c_str());
}

void CPropertyDataProperties::setCollection(CPropertyCollection* newCollection) {
  replaceReference(collection, newCollection);
}

// --- font and sound ---

// What sets a font value apart from a sound value.
struct SContentValueKind {
  // The type code passed to the content manager when loading.
  ContentType contentType;
  s32 typeId;
  // A function, not a string, so the name comes from the same single copy that the factory
  // registered.
  const stringw& (*typeName)();
  stringw className;
  // Builds a new value of the concrete class around the object, so a clone of a font value is
  // again a font value.
  IPropertyData* (*make)(IContentObject* object);
};

namespace {

// Function-local, so values built during static initialisation elsewhere find them ready.
const SContentValueKind& fontKind() {
  // The lambda captures nothing, so it converts to the plain function pointer that make needs.
  static const SContentValueKind kind{ContentTypes::Font, EPDT_FONT, &fontTypeName, stringw(u"CPropertyDataFont"),
                                      [](IContentObject* object) -> IPropertyData* {
                                        return new CPropertyDataFont(object);
                                      }};
  return kind;
}

const SContentValueKind& soundKind() {
  static const SContentValueKind kind{ContentTypes::Sound, EPDT_SOUND, &soundTypeName, stringw(u"CPropertyDataSound"),
                                      [](IContentObject* object) -> IPropertyData* {
                                        return new CPropertyDataSound(object);
                                      }};
  return kind;
}

}  // namespace

CPropertyDataContent::CPropertyDataContent(const SContentValueKind& valueKind, IContentManager* manager)
    : kind(&valueKind), content(nullptr), contentManager(manager) {}

// Content built in code has no key owner, so a value made around it cannot load by path later.
CPropertyDataContent::CPropertyDataContent(const SContentValueKind& valueKind, IContentObject* object)
    : kind(&valueKind), content(object), contentManager(nullptr) {
  if (content) {
    content->grab();
    contentManager = content->getContentKey().getOwner();
  }
}

CPropertyDataContent::~CPropertyDataContent() { dropAndNull(content); }

void CPropertyDataContent::toStringW(stringw& out) const { contentPath(out, content, contentManager); }

void CPropertyDataContent::toString(stringc& out) const {
  stringw text;
  toStringW(text);
  out = text;
}

void CPropertyDataContent::fromString(const stringc& text) { fromStringW(stringw(text)); }

// A value without a manager keeps its content, whatever the text.
void CPropertyDataContent::fromStringW(const stringw& text) {
  if (!contentManager) return;
  // An empty text makes getContent answer null at once, so fromStringW of the empty text empties
  // the value.
  IContentObject* loaded = contentManager->getContent(kind->contentType, text, true);
  if (loaded) {
    // setContent takes its own reference, so the load's reference is dropped and the value ends up
    // holding exactly one.
    setContent(loaded);
    loaded->drop();
  } else {
    // setContent is not called here, so the manager is kept for the next load.
    dropAndNull(content);
  }
}

bool CPropertyDataContent::equals(const IPropertyData& other) const {
  return content == static_cast<const CPropertyDataContent&>(other).content;
}

bool CPropertyDataContent::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32, f32, f32) const {
  return interpolateLinear(to, out, t);
}

bool CPropertyDataContent::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  // t of exactly 1 gives to's content and 0.999 gives this one's; a NaN t fails the test and keeps
  // this one's.
  IContentObject* chosen = t >= 1.0f ? static_cast<const CPropertyDataContent&>(to).content : content;
  CPropertyDataContent& target = static_cast<CPropertyDataContent&>(out);
  // Nothing is set when out already holds the chosen object, and false reports no change.
  if (target.content == chosen) return false;
  target.setContent(chosen);
  return true;
}

void CPropertyDataContent::setContent(IContentObject* object) {
  replaceReference(content, object);
  // A null object leaves the manager as it was.
  if (content) contentManager = content->getContentKey().getOwner();
}

const stringw& CPropertyDataContent::getTypeName() const { return kind->typeName(); }

const stringw& CPropertyDataContent::getClassName() const { return kind->className; }

s32 CPropertyDataContent::getTypeId() const { return kind->typeId; }

bool CPropertyDataContent::isKindOf(s32 id) const { return id == kind->typeId || id == EPDT_NONE; }

IPropertyData* CPropertyDataContent::clone() const { return kind->make(content); }

CPropertyDataFont::CPropertyDataFont(IContentManager* manager) : CPropertyDataContent(fontKind(), manager) {}

CPropertyDataFont::CPropertyDataFont(IContentObject* font) : CPropertyDataContent(fontKind(), font) {}

CPropertyDataSound::CPropertyDataSound(IContentManager* manager) : CPropertyDataContent(soundKind(), manager) {}

CPropertyDataSound::CPropertyDataSound(IContentObject* sound) : CPropertyDataContent(soundKind(), sound) {}

// --- atlas texture ---

AtlasFrameMissReport setAtlasFrameMissReport(AtlasFrameMissReport report) {
  // Swapping lets a reader put back the previous report when it finishes.
  const AtlasFrameMissReport previous = atlasFrameMissReport;
  atlasFrameMissReport = report;
  return previous;
}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(IContentManager* manager)
    : atlas(nullptr), contentManager(manager) {}

CPropertyDataAtlasTexture::CPropertyDataAtlasTexture(IAtlasTexture* initial)
    : atlas(initial), contentManager(nullptr) {
  if (atlas) {
    atlas->grab();
    contentManager = atlas->getContentKey().getOwner();
  }
}

CPropertyDataAtlasTexture::~CPropertyDataAtlasTexture() {
  // The value holds one reference for each non-null cached frame and one for the atlas; both sets
  // are released here.
  clearFrameCache();
  dropAndNull(atlas);
}

const stringw& CPropertyDataAtlasTexture::getTypeName() const { return atlasTextureTypeName(); }

const stringw& CPropertyDataAtlasTexture::getClassName() const {
  static const stringw name(u"CPropertyDataAtlasTexture");
  return name;
}

s32 CPropertyDataAtlasTexture::getTypeId() const { return EPDT_ATLAS_TEXTURE; }

bool CPropertyDataAtlasTexture::isKindOf(s32 id) const { return id == EPDT_ATLAS_TEXTURE || id == EPDT_NONE; }

IPropertyData* CPropertyDataAtlasTexture::clone() const {
  CPropertyDataAtlasTexture* copy = new CPropertyDataAtlasTexture(atlas);
  if (!atlas) copy->contentManager = contentManager;
  for (u32 i = 0; i < frameCache.size(); ++i) {
    // Null entries are copied as null, so each index still names the same frame offset in the
    // copy.
    if (frameCache[i]) frameCache[i]->grab();
    copy->frameCache.push_back(frameCache[i]);
  }
  return copy;
}

void CPropertyDataAtlasTexture::toStringW(stringw& out) const {
  // Uses the atlas's key owner rather than contentManager; an atlas built in code writes its path
  // as loaded.
  contentPath(out, atlas, atlas ? atlas->getContentKey().getOwner() : nullptr);
}

void CPropertyDataAtlasTexture::toString(stringc& out) const {
  stringw text;
  toStringW(text);
  out = text;
}

void CPropertyDataAtlasTexture::fromString(const stringc& text) { fromStringW(stringw(text)); }

void CPropertyDataAtlasTexture::fromStringW(const stringw& text) {
  // Unlike font and sound values, an empty text keeps the current atlas instead of emptying the
  // value.
  if (!contentManager || text.empty()) return;
  IAtlasTexture* loaded = asAtlasTexture(contentManager->getContent(ContentTypes::AtlasTexture, text, true));
  if (loaded) {
    setAtlasTexture(loaded);
    loaded->drop();
  } else {
    dropAndNull(atlas);
    // The report receives the text as written, not the resolved path.
    if (atlasFrameMissReport) atlasFrameMissReport(text);
  }
}

bool CPropertyDataAtlasTexture::equals(const IPropertyData& other) const {
  return atlas == static_cast<const CPropertyDataAtlasTexture&>(other).atlas;
}

bool CPropertyDataAtlasTexture::interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32, f32,
                                            f32) const {
  return interpolateLinear(to, out, t);
}

bool CPropertyDataAtlasTexture::interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const {
  const IAtlasTexture* toAtlas = static_cast<const CPropertyDataAtlasTexture&>(to).atlas;
  IAtlasTexture* chosen = nullptr;
  IAtlasTexture* loaded = nullptr;

  if (t >= 1.0f) {
    chosen = static_cast<const CPropertyDataAtlasTexture&>(to).atlas;
  } else if (atlas && toAtlas && atlas->getFrameNumber() != -1 && toAtlas->getFrameNumber() != -1) {
    const s32 a = atlas->getFrameNumber();
    const s32 b = toAtlas->getFrameNumber();
    // Frames are non-negative s32, so b - a fits. A t far outside 0..1 could throw the product
    // out of range; such a frame is simply not found.
    const f32 product = std::trunc(t * static_cast<f32>(b - a));
    // The bounds are the s32 range as floats; a product outside it leaves frame at -1, so nothing
    // is chosen.
    const bool inRange = product > -2147483648.0f && product < 2147483648.0f;
    const s64 n = inRange ? static_cast<s64>(product) : 0;
    const s64 frame = inRange ? a + n : -1;
    const u64 index = static_cast<u64>(n < 0 ? -n : n);
    // A null cache entry marks a frame that failed in prepareInterpolation; it falls through to a
    // fresh load by name.
    if (inRange && index < frameCache.size() && frameCache[static_cast<u32>(index)]) {
      chosen = frameCache[static_cast<u32>(index)];
    } else if (frame >= 0 && frame <= 0x7FFFFFFF) {
      loaded = loadFrame(static_cast<s32>(frame));
      chosen = loaded;
    }
  } else {
    // Used while either atlas is missing or has no frame number.
    chosen = atlas;
  }

  CPropertyDataAtlasTexture& target = static_cast<CPropertyDataAtlasTexture&>(out);
  bool changed = false;
  if (target.atlas != chosen) {
    target.setAtlasTexture(chosen);
    changed = true;
  }
  // setAtlasTexture has grabbed the frame, so this drop releases the load's reference; a frame
  // that out did not keep is freed here.
  if (loaded) loaded->drop();
  return changed;
}

void CPropertyDataAtlasTexture::prepareInterpolation(const IPropertyData& to) {
  const IAtlasTexture* toAtlas = static_cast<const CPropertyDataAtlasTexture&>(to).atlas;
  // Without both atlases the existing cache is left as it is.
  if (!atlas || !toAtlas) return;
  clearFrameCache();

  const s32 a = atlas->getFrameNumber();
  const s32 b = toAtlas->getFrameNumber();
  // For a == b the cache is left empty, so interpolateLinear loads frame a by name.
  if (a == -1 || b == -1 || a == b) return;
  // Without an owner no frame can load; an empty cache makes every step try by name, which
  // finds nothing either.
  if (!atlas->getContentKey().getOwner()) return;

  // Both ends are included: 3 to 12 gives ten entries, and 12 to 3 also gives ten, in descending
  // order.
  const s32 step = b > a ? 1 : -1;
  for (s32 frame = a;; frame += step) {
    frameCache.push_back(loadFrame(frame));
    // The loop stops on equality, so the step never runs past b.
    if (frame == b) break;
  }
}

void CPropertyDataAtlasTexture::setAtlasTexture(IAtlasTexture* newAtlas) {
  replaceReference(atlas, newAtlas);
  // A null atlas leaves the manager as it was.
  if (atlas) contentManager = atlas->getContentKey().getOwner();
}

void CPropertyDataAtlasTexture::clearFrameCache() {
  for (u32 i = 0; i < frameCache.size(); ++i) {
    if (frameCache[i]) frameCache[i]->drop();
  }
  // Entries are dropped before the array is cleared, so no reference is lost.
  frameCache.clear();
}

IAtlasTexture* CPropertyDataAtlasTexture::loadFrame(s32 frame) const {
  // Both callers check that atlas is set before calling.
  IContentManager* owner = atlas->getContentKey().getOwner();
  if (!owner) return nullptr;
  const stringw name = frameName(atlas->getFramePrefix(), frame, atlas->getFrameSuffix());
  // The name is built from the atlas's own loaded path, so it is not resolved against the search
  // path again.
  return asAtlasTexture(owner->getContent(ContentTypes::AtlasTexture, name, false));
}

}  // namespace quarl
