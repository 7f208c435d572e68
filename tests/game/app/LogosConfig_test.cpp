// The logo list read from a real "Rainholm/logo/Logos.xml": the file's values taken as they
// are (missing attributes give 0 ms and not skippable), linked logos kept apart, reading ending
// with "Logos", and removal from the front as the logo scene does it.
#include "game/app/LogosConfig.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <string>

#include "engine/core/Vector.h"
#include "tests/game/app/ConfigFileSupport.h"
#include "tests/support/FileTestSupport.h"

using namespace quarl;
using namespace game;
using game::test::ConfigFiles;

namespace {

// Reads the document from the place the game reads it.
void loadLogos(GLogosConfig& logos, const std::string& xml) {
  ConfigFiles files;
  ASSERT_EQ(mkdir(files.dir.file("Rainholm").c_str(), 0700), 0);
  ASSERT_EQ(mkdir(files.dir.file("Rainholm/logo").c_str(), 0700), 0);
  files.load(logos, xml, "Rainholm/logo/Logos.xml");
}

std::string image(const stringw& text) { return quarl::test::narrow(text); }

}  // namespace

TEST(LogosConfig, LogoAttributesAreTakenAsWritten) {
  const struct {
    const char* element;
    const char* image;
    s32 time;
    bool skippable;
  } cases[] = {
      {"<Logo Image=\"images/logo/studio.png\" Time=\"2500\" Skippable=\"true\"/>", "images/logo/studio.png", 2500, true},
      // The file's omissions win over the record's own 1000 ms and skippable.
      {"<Logo Image=\"a.png\"/>", "a.png", 0, false},
      {"<Logo Image=\"b.png\" Time=\"700\" Skippable=\"True\"/>", "b.png", 700, false},
      {"<Logo Image=\"c.png\" Skippable=\"yes\"/>", "c.png", 0, false},
      {"<Logo Time=\"-5\" Skippable=\"true\"></Logo>", "", -5, true},
  };
  for (const auto& c : cases) {
    GLogosConfig logos;
    loadLogos(logos, std::string("<Logos>") + c.element + "</Logos>");
    ASSERT_EQ(logos.getLogoCount(), 1u) << c.element;
    EXPECT_EQ(image(logos.getLogo(0).image), c.image) << c.element;
    EXPECT_EQ(logos.getLogo(0).time, c.time) << c.element;
    EXPECT_EQ(logos.getLogo(0).skippable, c.skippable) << c.element;
  }
}

TEST(LogosConfig, LinkedLogosGoToTheirOwnListAndLogosKeepFileOrder) {
  GLogosConfig* logos = new GLogosConfig();
  loadLogos(*logos,
            "<?xml version=\"1.0\"?>\n"
            "<Logos>\n"
            "  <Logo Image=\"first.png\" Time=\"1000\" Skippable=\"true\"/>\n"
            "  <PvLogo Image=\"link.png\" Pos=\"12.5;300\" URL=\"https://example.org/\xC5\x81\"/>\n"
            "  <Group><Logo Image=\"second.png\" Time=\"2000\" Skippable=\"false\"/></Group>\n"
            "  <PvLogo Image=\"link2.png\"/>\n"
            "</Logos>\n");
  ASSERT_EQ(logos->getLogoCount(), 2u);
  EXPECT_EQ(image(logos->getLogo(0).image), "first.png");
  EXPECT_EQ(image(logos->getLogo(1).image), "second.png");
  EXPECT_EQ(logos->getLogo(1).time, 2000);

  ASSERT_EQ(logos->getLinkedLogoCount(), 2u);
  const SLinkedLogoEntry& linked = logos->getLinkedLogo(0);
  EXPECT_EQ(image(linked.image), "link.png");
  EXPECT_EQ(linked.pos, vector2df(12.5f, 300.0f));
  // The file is Latin-1 without a mark: each byte one character, kept as its low byte.
  EXPECT_EQ(linked.url, "https://example.org/\xC5\x81");
  EXPECT_EQ(logos->getLinkedLogo(1).pos, vector2df());
  EXPECT_TRUE(logos->getLinkedLogo(1).url.empty());
  logos->drop();
}

TEST(LogosConfig, NodesAfterTheEndOfLogosAreNotRead) {
  GLogosConfig logos;
  loadLogos(logos,
            "<Logos><Logo Image=\"in.png\" Time=\"1\"/></Logos>\n"
            "<Logo Image=\"after.png\" Time=\"2\"/>\n"
            "<Logos><Logo Image=\"again.png\"/></Logos>\n");
  ASSERT_EQ(logos.getLogoCount(), 1u);
  EXPECT_EQ(image(logos.getLogo(0).image), "in.png");
}

TEST(LogosConfig, RemovingALogoMovesTheFollowingOnesDown) {
  GLogosConfig logos;
  loadLogos(logos,
            "<Logos><Logo Image=\"1.png\"/><Logo Image=\"2.png\"/><Logo Image=\"3.png\"/></Logos>");
  logos.removeLogo(1);
  ASSERT_EQ(logos.getLogoCount(), 2u);
  EXPECT_EQ(image(logos.getLogo(0).image), "1.png");
  EXPECT_EQ(image(logos.getLogo(1).image), "3.png");
  logos.removeLogo(2);
  EXPECT_EQ(logos.getLogoCount(), 2u);
  logos.removeLogo(0);
  logos.removeLogo(0);
  EXPECT_EQ(logos.getLogoCount(), 0u);
  logos.removeLogo(0);
  EXPECT_EQ(logos.getLogoCount(), 0u);
}

TEST(LogosConfig, NullReaderLeavesTheListsEmpty) {
  GLogosConfig logos;
  logos.load(nullptr);
  EXPECT_EQ(logos.getLogoCount(), 0u);
  EXPECT_EQ(logos.getLinkedLogoCount(), 0u);
}
