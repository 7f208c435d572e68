// A node that plays a sound cue while it is visible in a scene and its Play switch is on. It
// draws nothing; it reaches the sound manager through the cue-player interface.
#pragma once

#include "engine/core/SoundCuePlayer.h"
#include "engine/scene/BaseNode.h"

namespace quarl::scene {

class CNodeFactory;

class CSoundNode : public CBaseNode {
public:
  QUARL_PROPERTY_TABLE

  CSoundNode(const ContentKey* key, CBaseNode* parent, CSceneManager* manager);
  // Stops the instance with the fade-out time.
  ~CSoundNode() override;

  static const stringw& staticTypeName();
  CBaseNode* clone(CBaseNode* newParent, CSceneManager* manager) override;
  const stringw& getTypeName() const override;
  const stringw& getClassName() const override;
  s32 getTypeId() const override;
  bool isKindOf(s32 classId) const override;
  // Starts the cue when due; adds no item of its own.
  void collectRenderItems(array<SRenderItem>& items) override;
  void copyFrom(CBaseNode* source, CSceneManager* manager) override;
  void serialize(CPropertyCollection& collection) override;
  void deserialize(const CPropertyCollection& collection) override;

  // A new name stops (and lets go of) the instance of the old one.
  void setSoundCueName(NameId name);
  NameId getSoundCueName() const { return soundCueName; }
  void setPlay(bool value);
  bool getPlay() const { return play; }
  // Below 1 is stored as 0.
  void setFadeOutTime(s32 ms);
  s32 getFadeOutTime() const { return fadeOutTime; }
  // The instance this node started, or null.
  ISoundCueInstance* getCueInstance() const { return cueInstance; }

private:
  void updatePlayback();
  void releaseInstance();

  NameId soundCueName;
  ISoundCueInstance* cueInstance;
  bool play;
  s32 fadeOutTime;
};

void registerSoundNode(CNodeFactory& factory);

}  // namespace quarl::scene
