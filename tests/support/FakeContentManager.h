// An in-memory content manager for tests: content objects prepared under their paths, a
// search-path stack that resolves and relativises paths like the real manager, and a record of
// every load asked for. Also plain content objects (font, sound, atlas frame) to put in it.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/ContentManager.h"
#include "engine/core/Map.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"

namespace quarl::test {

// A content object of any type code that holds nothing but its key and flags.
class FakeContentObject : public IContentObject {
public:
  FakeContentObject(ContentType type, const ContentKey& key, u32 flags = 0)
      : IContentObject(key, flags), type(type) {}

  IContentObject* cloneContent() override {
    return new FakeContentObject(type, getContentKey(), getContentFlags());
  }
  ContentType getContentType() const override { return type; }

private:
  ContentType type;
};

class FakeAtlasTexture : public IAtlasTexture {
public:
  FakeAtlasTexture(const ContentKey& key, u32 flags = 0) : IAtlasTexture(key, flags) {}

  IContentObject* cloneContent() override { return new FakeAtlasTexture(getContentKey(), getContentFlags()); }
};

class FakeContentManager : public IContentManager {
public:
  struct Load {
    ContentType type;
    stringw path;      // as the caller gave it
    bool relative;
    stringw resolved;  // the path looked up
    bool found;
  };

  FakeContentManager();
  ~FakeContentManager() override;

  // Makes content available under the path (exactly as getContent will look it up). The
  // manager grabs it; a later object under the same path replaces the earlier one.
  void addContent(const stringw& path, IContentObject* object);
  // Shorthands that build the object with this manager as the key's owner and add it; the
  // returned pointer belongs to the manager (no reference for the caller).
  IContentObject* addObject(ContentType type, const stringw& path, u32 flags = ContentFlags::Shared);
  IAtlasTexture* addAtlasTexture(const stringw& path, u32 flags = ContentFlags::Shared);

  // Shared objects come back grabbed, others as clones of the prepared one. Null for an empty
  // path, a path with nothing under it, or an object of another type.
  IContentObject* getContent(ContentType type, const stringw& path, bool relative) override;
  void makeRelativePath(stringw& out, const stringw& path) override;
  void pushSearchPath(const stringw& path) override;
  stringw popSearchPath() override;

  const stringw& getTopSearchPath() const;
  u32 getSearchPathDepth() const { return searchPaths.size(); }

  const array<Load>& getLoads() const { return loads; }
  u32 getMakeRelativeCount() const { return makeRelativeCount; }
  void clearRecord();

  // The two path rules the manager uses (the platform's path utilities), for tests that want
  // to check expectations.
  // resolvePath: a path relative to base's folder as one relative to the working directory.
  static stringw resolvePath(const stringw& base, const stringw& path);
  // relativePath: the path relative to base's folder, with '/' separators.
  static stringw relativePath(const stringw& base, const stringw& path);

private:
  map<stringw, IContentObject*> contents;
  array<stringw> searchPaths;
  array<Load> loads;
  u32 makeRelativeCount;
};

}  // namespace quarl::test
