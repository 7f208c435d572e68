// The property kinds that carry more than a number or a text: a nested property list, and
// references to loaded content (a font, a sound, an atlas-texture frame). Content values load
// through the content manager of the collection that created them and write their content back
// as a path relative to that manager's current search path.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/PropertyData.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl {

class CPropertyCollection;
class CPropertyDataFactory;
struct SContentValueKind;

// Registers "font", "atlasTexture", "sound" and "properties", in that order. Called by the
// factory's constructor after the plain kinds.
void registerContentPropertyTypes(CPropertyDataFactory& factory);

// Told of each frame name that an atlas-texture value reads from text and no atlas holds. One
// per thread: a reader that can name its file installs its own while it reads and puts back
// the one it replaced. Without one a missing frame is not logged.
using AtlasFrameMissReport = void (*)(const stringw& frame);
// Installs report for this thread (null for none); answers the one it replaces.
AtlasFrameMissReport setAtlasFrameMissReport(AtlasFrameMissReport report);

// A nested property list. Has no text form and never interpolates; its XML element holds the
// whole nested collection.
class CPropertyDataProperties : public IPropertyData {
public:
  CPropertyDataProperties();
  // Takes a reference to the collection (null gives an empty value).
  explicit CPropertyDataProperties(CPropertyCollection* collection);
  ~CPropertyDataProperties() override;

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 id) const override;
  // Holds a clone of the collection, so the copy can change without touching this value.
  IPropertyData* clone() const override;
  void toStringW(stringw& out) const override;
  void toString(stringc& out) const override;
  void fromString(const stringc& text) override;
  void fromStringW(const stringw& text) override;
  // Same collection object, not equal contents.
  bool equals(const IPropertyData& other) const override;
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;
  bool interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const override;
  // Reads the nested values up to this element's end. A collection made here has no content
  // manager, so content values inside it stay empty.
  void readXml(io::IXMLReader& reader) override;
  // Writes nothing at all without a collection.
  void writeXml(io::IXMLWriter& writer, const stringc& name) const override;

  CPropertyCollection* getCollection() const { return collection; }
  // Takes a reference to the new collection and drops the old one.
  void setCollection(CPropertyCollection* newCollection);

private:
  CPropertyCollection* collection;
};

// What the font and sound values share: one content object of a fixed type code, loaded by
// path through the value's content manager.
class CPropertyDataContent : public IPropertyData {
public:
  ~CPropertyDataContent() override;

  // The content's path, relative to the manager's search path when a manager is known; the
  // empty text without content.
  void toStringW(stringw& out) const override;
  void toString(stringc& out) const override;
  void fromString(const stringc& text) override;
  // Loads the path relative to the search path. Without a manager nothing happens; a failed
  // load leaves the value empty and keeps the manager.
  void fromStringW(const stringw& text) override;
  // Same content object.
  bool equals(const IPropertyData& other) const override;
  // A step: this value's content until t reaches 1, then to's. Easing is ignored.
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;
  bool interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const override;

  // Names, type id and the clone's class come from the value's kind.
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 id) const override;
  // Shares the content; the clone's manager is the content's key owner (none when empty).
  IPropertyData* clone() const override;

  IContentObject* getContent() const { return content; }
  // Takes a reference; the manager becomes the object's key owner (kept for null).
  void setContent(IContentObject* object);
  IContentManager* getContentManager() const { return contentManager; }

protected:
  CPropertyDataContent(const SContentValueKind& kind, IContentManager* contentManager);
  // Takes a reference; the manager is the object's key owner.
  CPropertyDataContent(const SContentValueKind& kind, IContentObject* object);

private:
  const SContentValueKind* kind;
  IContentObject* content;
  IContentManager* contentManager;
};

// A font ('font' content, a CFontBase of the content subsystem).
class CPropertyDataFont : public CPropertyDataContent {
public:
  // Empty, loading through contentManager (may be null: the value then never loads).
  explicit CPropertyDataFont(IContentManager* contentManager = nullptr);
  explicit CPropertyDataFont(IContentObject* font);

  IContentObject* getFont() const { return getContent(); }
};

// A sound ('isnd' content, an ISound of the audio subsystem).
class CPropertyDataSound : public CPropertyDataContent {
public:
  explicit CPropertyDataSound(IContentManager* contentManager = nullptr);
  explicit CPropertyDataSound(IContentObject* sound);

  IContentObject* getSound() const { return getContent(); }
};

// One frame of a texture atlas. Between two key frames whose atlases are frames of one
// numbered sequence ("walk0000.png" .. "walk0012.png") it interpolates through the frames in
// between, loading them by name; prepareInterpolation loads the whole range up front.
class CPropertyDataAtlasTexture : public IPropertyData {
public:
  explicit CPropertyDataAtlasTexture(IContentManager* contentManager = nullptr);
  // Takes a reference; the manager is the atlas's key owner.
  explicit CPropertyDataAtlasTexture(IAtlasTexture* atlas);
  ~CPropertyDataAtlasTexture() override;

  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 id) const override;
  // Shares the atlas and the frame cache; keeps this value's manager when empty.
  IPropertyData* clone() const override;
  // The atlas's path, relative to the search path of the atlas's key owner when it has one.
  void toStringW(stringw& out) const override;
  void toString(stringc& out) const override;
  void fromString(const stringc& text) override;
  // Loads the path relative to the search path; an empty text or a missing manager changes
  // nothing, a failed load empties the value and tells the thread's miss report.
  void fromStringW(const stringw& text) override;
  bool equals(const IPropertyData& other) const override;
  // Easing is ignored: frames step linearly.
  bool interpolate(const IPropertyData& to, IPropertyData& out, f32 t, s32 easing, f32 p1,
                   f32 p2) const override;
  bool interpolateLinear(const IPropertyData& to, IPropertyData& out, f32 t) const override;
  // Loads every frame from this atlas's frame to to's into the frame cache (entry k is the
  // k-th frame from this one, null when it does not load).
  void prepareInterpolation(const IPropertyData& to) override;

  IAtlasTexture* getAtlasTexture() const { return atlas; }
  // Takes a reference; the manager follows the atlas's key owner (kept for null).
  void setAtlasTexture(IAtlasTexture* newAtlas);
  IContentManager* getContentManager() const { return contentManager; }
  u32 getFrameCacheCount() const { return frameCache.size(); }
  IAtlasTexture* getCachedFrame(u32 index) const { return index < frameCache.size() ? frameCache[index] : nullptr; }

private:
  void clearFrameCache();
  // The frame of this atlas's sequence, loaded by name (a new reference, or null).
  IAtlasTexture* loadFrame(s32 frame) const;

  array<IAtlasTexture*> frameCache;
  IAtlasTexture* atlas;
  IContentManager* contentManager;
};

}  // namespace quarl
