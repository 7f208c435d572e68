// contentcheck's node and animator type names are exactly the ones the engine's and the game's
// registries hold, so a scene file that passes the check creates every node it names.
#include <gtest/gtest.h>

#include <set>
#include <string>

#include "engine/core/Utf.h"
#include "engine/scene/Animator.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/ParticleSystemNode.h"
#include "engine/ui/SoundNode.h"
#include "engine/ui/UIServices.h"
#include "game/app/GameSceneRegistry.h"
#include "game/world/WorldServices.h"
#include "tools/contentcheck/ContentCheck.h"

namespace quarl::test {
namespace {

TEST(ContentCheckTypes, NodeTypesAreTheRegisteredOnes) {
  scene::CNodeFactory* factory = new scene::CNodeFactory();
  scene::registerUINodeTypes(*factory);
  scene::registerParticleSystemNode(*factory);
  scene::registerSoundNode(*factory);
  game::registerWorldNodeTypes(*factory);
  std::set<std::string> registered;
  const array<stringw> names = factory->getNodeTypeNames();
  for (u32 i = 0; i < names.size(); ++i) registered.insert(utf16ToUtf8(names[i].c_str()));
  for (u32 i = 0; i < game::kGameSceneClassCount; ++i)
    registered.insert(utf16ToUtf8(game::getGameSceneTypeName(i).c_str()));
  EXPECT_EQ(tools::knownNodeTypes(), registered);

  for (const std::string& name : tools::knownAnimatorTypes()) {
    scene::CBaseAnimator* animator = factory->createAction(utf8ToUtf16(name.c_str()), nullptr);
    EXPECT_NE(animator, nullptr) << name;
    if (animator) animator->drop();
  }
  factory->drop();
}

}  // namespace
}  // namespace quarl::test
