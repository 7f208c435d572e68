#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/EngineServices.h"
#include "engine/core/NamedObjectRegistry.h"
#include "engine/core/PropertyDataFactory.h"
#include "engine/core/Random.h"

namespace {

// Every creation and destruction of a stand-in service, in order. A plain global: services of
// the installed instance are destroyed at exit, after every function-local static made later.
std::vector<std::string> serviceLog;

class LoggedService : public virtual quarl::IReferenceCounted {
public:
  explicit LoggedService(const char* label) : name(label) { serviceLog.push_back("make " + name); }
  ~LoggedService() override { serviceLog.push_back("drop " + name); }
  std::string name;
};

// Puts the reference-counted base away from the start of the object, so a service handed out
// through the wrong pointer would read the wrong bytes.
struct Padding {
  virtual ~Padding() = default;
  quarl::u32 padding[7] = {};
};

}  // namespace

// Stand-ins for the services the subsystems above the core provide.
namespace quarl {
class CSoundLoaderRegistry : public LoggedService {
public:
  CSoundLoaderRegistry() : LoggedService("sound loader registry") {}
};
}  // namespace quarl
namespace quarl::content {
class CDictionary : public Padding, public LoggedService {
public:
  CDictionary() : LoggedService("dictionary") {}
  u32 magic = 0xD1C7u;
};
class CParticleEmitterFactory : public LoggedService {
public:
  CParticleEmitterFactory() : LoggedService("emitter factory") {}
};
}  // namespace quarl::content
namespace quarl::video {
class CImageIORegistry : public LoggedService {
public:
  CImageIORegistry() : LoggedService("image registry") {}
};
}  // namespace quarl::video
namespace quarl::scene {
class CNodeFactory : public LoggedService {
public:
  CNodeFactory() : LoggedService("node factory") {}
};
}  // namespace quarl::scene

namespace quarl {
namespace {

template <typename T>
T* makeService() {
  return new T();
}

void installAllCreators() {
  // Installed in reverse, so the log shows the construction order, not the install order.
  EngineServices::installCreator<content::CParticleEmitterFactory>(&makeService<content::CParticleEmitterFactory>);
  EngineServices::installCreator<scene::CNodeFactory>(&makeService<scene::CNodeFactory>);
  EngineServices::installCreator<video::CImageIORegistry>(&makeService<video::CImageIORegistry>);
  EngineServices::installCreator<content::CDictionary>(&makeService<content::CDictionary>);
  EngineServices::installCreator<CSoundLoaderRegistry>(&makeService<CSoundLoaderRegistry>);
}

void removeAllCreators() {
  EngineServices::installCreator<content::CParticleEmitterFactory>(nullptr);
  EngineServices::installCreator<scene::CNodeFactory>(nullptr);
  EngineServices::installCreator<video::CImageIORegistry>(nullptr);
  EngineServices::installCreator<content::CDictionary>(nullptr);
  EngineServices::installCreator<CSoundLoaderRegistry>(nullptr);
}

// Logs when the named object registry lets go of it.
class RegistryWitness : public LoggedService {
public:
  RegistryWitness() : LoggedService("named object registry") {}
};

TEST(EngineServices, ServiceWithoutACreatorStaysNullWhileTheCoreOnesExist) {
  removeAllCreators();
  serviceLog.clear();
  EngineServices services;
  EXPECT_EQ(services.getSoundLoaderRegistry(), nullptr);
  EXPECT_EQ(services.getDictionary(), nullptr);
  EXPECT_EQ(services.getImageIORegistry(), nullptr);
  EXPECT_EQ(services.getNodeFactory(), nullptr);
  EXPECT_EQ(services.getEmitterFactory(), nullptr);
  ASSERT_NE(services.getPropertyDataFactory(), nullptr);
  ASSERT_NE(services.getNamedObjectRegistry(), nullptr);
  ASSERT_NE(services.getRandom(), nullptr);
  EXPECT_EQ(services.getNamedObjectRegistry()->getReferenceCount(), 1);
  EXPECT_TRUE(serviceLog.empty());
}

TEST(EngineServices, BuildsInTheFixedOrderAndDropsEachServiceOnceInTheSameOrder) {
  installAllCreators();
  serviceLog.clear();
  content::CDictionary* keptDictionary = nullptr;
  {
    EngineServices services;
    EXPECT_EQ(serviceLog, (std::vector<std::string>{"make sound loader registry",
                                                    "make dictionary", "make image registry", "make node factory",
                                                    "make emitter factory"}));
    RegistryWitness* witness = new RegistryWitness();
    services.getNamedObjectRegistry()->registerObject("witness", witness);
    witness->drop();

    // Handed out as their own types, each with just the creation reference.
    ASSERT_NE(services.getDictionary(), nullptr);
    EXPECT_EQ(services.getDictionary()->magic, 0xD1C7u);
    EXPECT_EQ(services.getDictionary()->name, "dictionary");
    EXPECT_EQ(services.getSoundLoaderRegistry()->name, "sound loader registry");
    EXPECT_EQ(services.getImageIORegistry()->name, "image registry");
    EXPECT_EQ(services.getNodeFactory()->name, "node factory");
    EXPECT_EQ(services.getEmitterFactory()->name, "emitter factory");
    EXPECT_EQ(services.getNodeFactory()->getReferenceCount(), 1);

    // Someone else's reference keeps a service past the services' end.
    keptDictionary = services.getDictionary();
    keptDictionary->grab();
    serviceLog.clear();
  }
  EXPECT_EQ(serviceLog, (std::vector<std::string>{"drop sound loader registry",
                                                  "drop named object registry", "drop image registry",
                                                  "drop node factory", "drop emitter factory"}));
  EXPECT_EQ(keptDictionary->getReferenceCount(), 1);
  serviceLog.clear();
  keptDictionary->drop();
  EXPECT_EQ(serviceLog, std::vector<std::string>{"drop dictionary"});
}

TEST(EngineServices, RandomGeneratorStartsAsTheStandardSeed5489Stream) {
  EngineServices services;
  CMersenneTwister* random = services.getRandom();
  // The first outputs of MT19937 seeded with 5489.
  const u32 expected[] = {3499211612u, 581869302u, 3890346734u, 3586334585u, 545404204u};
  for (u32 value : expected) EXPECT_EQ(random->nextUInt(), value);
  CMersenneTwister reference;
  for (int i = 0; i < 5; ++i) reference.nextUInt();
  for (int i = 0; i < 1000; ++i) ASSERT_EQ(random->nextUInt(), reference.nextUInt());
  for (int i = 0; i < 8; ++i) EXPECT_EQ(random->nextMwc(), reference.nextMwc());
}

// Touches the process-wide instance, which then lives until exit: keep it the file's last test.
TEST(EngineServices, GetBuildsOneInstanceOnceAndLateCreatorsFillItAtOnce) {
  removeAllCreators();
  EngineServices::installCreator<content::CDictionary>(&makeService<content::CDictionary>);
  serviceLog.clear();

  EngineServices* first = EngineServices::get();
  ASSERT_NE(first, nullptr);
  EXPECT_EQ(EngineServices::get(), first);
  EXPECT_EQ(serviceLog, std::vector<std::string>{"make dictionary"});
  content::CDictionary* dictionary = first->getDictionary();
  ASSERT_NE(dictionary, nullptr);
  EXPECT_EQ(first->getNodeFactory(), nullptr);

  // A subsystem that installs late gets its service made in the live instance right away.
  serviceLog.clear();
  EngineServices::installCreator<scene::CNodeFactory>(&makeService<scene::CNodeFactory>);
  EXPECT_EQ(serviceLog, std::vector<std::string>{"make node factory"});
  ASSERT_NE(first->getNodeFactory(), nullptr);

  // Services are never replaced.
  serviceLog.clear();
  EngineServices::installCreator<content::CDictionary>(&makeService<content::CDictionary>);
  EXPECT_TRUE(serviceLog.empty());
  EXPECT_EQ(first->getDictionary(), dictionary);

  // A privately built instance is not the installed one.
  {
    EngineServices other;
    EXPECT_EQ(EngineServices::get(), first);
  }
  EXPECT_EQ(EngineServices::get(), first);
  EXPECT_EQ(first->getDictionary(), dictionary);
}

}  // namespace
}  // namespace quarl
