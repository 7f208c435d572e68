// A node whose direct children are named templates: subtrees that controls, message boxes and
// game code copy into their own nodes. Loaded from a scene file and shared by everyone who asks
// the content manager for that file.
#pragma once

#include "engine/core/Map.h"
#include "engine/core/NameRegistry.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {

class CTemplateCollectionNode : public CBaseNode {
public:
  // Content flags Shared: the content manager hands out the cached collection itself.
  CTemplateCollectionNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Drops the reference of every template entry.
  ~CTemplateCollectionNode() override;

  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;

  // Enters every child under its name; the first child of a name is the template.
  void onLoaded() override;

  // Null when no template has that name.
  CBaseNode* findTemplate(NameId templateName) const;
  // Enters node under its name without making it a child. False for null or a taken name.
  bool addTemplate(CBaseNode* node);
  // Empties target (children and states), then copies the template's children and states
  // into it and gives it the template's Bounds. With -1 target is only emptied (true); with
  // an unknown name it stays empty (false).
  bool applyTemplate(NameId templateName, CBaseNode* target);

  u32 getTemplateCount() const { return templates.size(); }

  static const stringw& staticTypeName();

private:
  // One reference per entry, besides the children array's own.
  map<NameId, CBaseNode*> templates;
};

}  // namespace quarl::scene
