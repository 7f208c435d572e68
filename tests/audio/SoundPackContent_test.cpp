// The engine test pack's sound pack loaded by type code and path through the real content
// manager and the installed processors, with the null driver: the pack's cues come whole, the
// pack is shared, and with no sound made a registered cue plays nothing.
#include <gtest/gtest.h>

#include <iterator>

#include "engine/audio/SoundCue.h"
#include "engine/audio/SoundLoaderRegistry.h"
#include "engine/audio/SoundManager.h"
#include "tests/audio/AudioContentSupport.h"

namespace quarl::test {
namespace {

TEST(SoundPackContent, TheTestPackLoadsThroughTheManagerWithTheNullDriver) {
  CSoundLoaderRegistry loaders;
  auto* driver = new CNullAudioDriver(SAudioDriverParameters(), nullptr, &loaders);
  {
    TestPackContent content(driver);
    auto* pack = static_cast<CSoundPack*>(
        content.manager->getContent(ContentTypes::SoundPack, stringw(u"sounds/SoundPack.xml"), false));
    ASSERT_NE(pack, nullptr);
    EXPECT_EQ(pack->getContentType(), ContentTypes::SoundPack);
    // Shared: the second request answers the same pack.
    IContentObject* again = content.manager->getContent(ContentTypes::SoundPack, stringw(u"sounds/SoundPack.xml"), false);
    EXPECT_EQ(again, pack);
    if (again) again->drop();

    const struct {
      const char* name;
      s32 group;
      f32 volume;
      bool loop;
    } expected[] = {{"ButtonClick", 1, 0.8f, false}, {"Chime", 1, 1.0f, false}, {"MenuMusic", 2, 1.0f, true}};
    ASSERT_EQ(pack->getCueCount(), std::size(expected));
    for (u32 i = 0; i < std::size(expected); ++i) {
      CSoundCue* cue = pack->getCue(i);
      EXPECT_EQ(cue->getName(), NameId(expected[i].name)) << i;
      EXPECT_EQ(cue->getGroup(), expected[i].group) << expected[i].name;
      EXPECT_FLOAT_EQ(cue->getVolume(), expected[i].volume) << expected[i].name;
      EXPECT_EQ(cue->getLoop(), expected[i].loop) << expected[i].name;
      // The null driver makes no sounds, so no variant is kept.
      EXPECT_EQ(cue->getVariantCount(), 0u) << expected[i].name;
    }

    {
      CSoundManager manager(driver);
      pack->registerCues(&manager);
      for (const char* name : {"ButtonClick", "Chime", "MenuMusic"}) EXPECT_NE(manager.findCue(NameId(name)), nullptr);
      EXPECT_EQ(manager.play(NameId("ButtonClick"), false, 0), nullptr);
      EXPECT_EQ(manager.getPlayingCount(), 0u);
      pack->unregisterCues(&manager);
    }
    pack->drop();
  }
  driver->drop();
}

}  // namespace
}  // namespace quarl::test
