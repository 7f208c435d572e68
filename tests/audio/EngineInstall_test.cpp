// The install functions together make the whole engine known: every content kind has its
// processor in a processors manager built afterwards, and every node type a registry knows
// can be made by its name.
#include <gtest/gtest.h>

#include <iterator>
#include <string>

#include "engine/audio/AudioDriver.h"
#include "engine/content/ContentManager.h"
#include "engine/content/ContentProcessorsManager.h"
#include "engine/core/EngineServices.h"
#include "engine/scene/BaseNode.h"
#include "engine/scene/NodeFactory.h"
#include "engine/ui/UIServices.h"
#include "engine/video/ImageIORegistry.h"
#include "tests/support/FileTestSupport.h"

namespace quarl::test {
namespace {

void installEverything() {
  video::installVideoServices();
  scene::installUIServices();
  content::installContentServices();
  installAudioServices();
}

TEST(EngineInstall, EveryContentKindHasItsProcessor) {
  installEverything();
  auto* processors = new content::CContentProcessorsManager(nullptr, nullptr, nullptr, nullptr);
  const char* codes[] = {"itex", "atex", "atxc", "imag", "snod", "font", "prtc", "pemt", "isnd", "sndp"};
  for (const char* code : codes) {
    const ContentType type = fourcc(code[0], code[1], code[2], code[3]);
    const content::IContentProcessor* processor = processors->findProcessor(type);
    ASSERT_NE(processor, nullptr) << code;
    EXPECT_EQ(processor->getContentType(), type) << code;
  }
  EXPECT_EQ(processors->getProcessorCount(), std::size(codes));
  processors->drop();
}

void expectEveryTypeCreatable(scene::CNodeFactory* factory) {
  ASSERT_NE(factory, nullptr);
  const array<stringw> names = factory->getNodeTypeNames();
  for (const char16_t* name : {u"TextNode", u"SpriteNode", u"ButtonNode", u"ParticleSystemNode", u"SoundNode"}) {
    bool found = false;
    for (u32 i = 0; i < names.size(); ++i) found = found || names[i] == stringw(name);
    EXPECT_TRUE(found) << narrow(stringw(name));
  }
  for (u32 i = 0; i < names.size(); ++i) {
    scene::CBaseNode* node = factory->createNode(names[i], nullptr);
    ASSERT_NE(node, nullptr) << narrow(names[i]);
    EXPECT_EQ(node->getTypeName(), names[i]) << narrow(names[i]);
    node->drop();
  }
}

TEST(EngineInstall, EveryRegisteredNodeTypeIsCreatable) {
  installEverything();
  // The installed services' registry, and one built afterwards.
  expectEveryTypeCreatable(EngineServices::get()->getNodeFactory());
  EngineServices later;
  expectEveryTypeCreatable(later.getNodeFactory());
}

}  // namespace
}  // namespace quarl::test
