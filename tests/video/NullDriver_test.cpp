// The common driver as the null driver: what it answers, its renderer list and padding, resize
// and viewport, texture formats and flags, colour keys, primitive counting and the frame-rate
// counter, the forwarding operations and the shader-material refusals.
#include "engine/video/NullDriver.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/core/PropertyCollection.h"
#include "engine/core/Timer.h"
#include "engine/platform/CFileSystem.h"
#include "engine/platform/DeviceFactories.h"
#include "engine/platform/MemoryFile.h"
#include "engine/platform/QuarlDeviceStub.h"
#include "engine/video/Image.h"
#include "tests/support/RecordingVideoDriver.h"
#include "tests/support/TestSupport.h"

using namespace quarl;
using namespace quarl::video;
using quarl::test::CMemoryTexture;
using quarl::test::CRecordingVideoDriver;

namespace {

// Copies each wide code unit into a char by static_cast, which keeps only its low byte. The
// comparisons below therefore hold only for text whose characters all lie in the 8-bit range, as
// the logged lines and names here do.
std::string narrow(const stringw& text) {
  std::string out;
  for (u32 i = 0; i < text.size(); ++i) out += static_cast<char>(text[i]);
  return out;
}

// Overload for a raw wide string. It builds a stringw and narrows that.
std::string narrow(const wchar* text) { return narrow(stringw(text)); }

// One logged line: its level and its narrowed text. The equality operator lets EXPECT_EQ compare
// whole vectors of lines, in order.
struct LogLine {
  s32 level;
  std::string text;
  bool operator==(const LogLine& other) const { return level == other.level && text == other.text; }
};

// gtest finds this overload by argument lookup and uses it to print a line as "level:text" in
// failure messages.
void PrintTo(const LogLine& line, std::ostream* out) { *out << line.level << ":" << line.text; }

// Records every logged line while alive.
class LogLineRecorder {
public:
  // Saves the current minimum level for the destructor to restore. It then lowers the level to -1,
  // so lines of any level used here reach the observer, and registers record with this recorder as
  // the context.
  LogLineRecorder() : previousLevel(CLogger::getInstance()->getMinimumLevel()) {
    CLogger::getInstance()->setMinimumLevel(-1);
    CLogger::setObserver(&record, this);
  }
  // Unregisters before restoring the level, so the logger is left with no pointer to this object
  // once it is gone. The observer is cleared outright rather than set back to any earlier one.
  ~LogLineRecorder() {
    CLogger::setObserver(nullptr, nullptr);
    CLogger::getInstance()->setMinimumLevel(previousLevel);
  }
  // Copying is deleted because the logger holds this object's address as its context.
  LogLineRecorder(const LogLineRecorder&) = delete;
  LogLineRecorder& operator=(const LogLineRecorder&) = delete;

  // Every line logged while the recorder is alive, in the order the logger reported them.
  std::vector<LogLine> lines;

private:
  // Static trampoline with the signature the logger expects. The context is the recorder passed to
  // setObserver in the constructor.
  static void record(void* context, s32 level, const stringw& text) {
    static_cast<LogLineRecorder*>(context)->lines.push_back({level, narrow(text)});
  }
  // Level in force before the recorder was made, put back by the destructor.
  s32 previousLevel;
};

// Creation parameters with only the window size and colour depth set; every other field keeps its
// default. Bits default to 32.
SQuarlCreationParameters screen(u32 width, u32 height, u32 bits = 32) {
  SQuarlCreationParameters parameters;
  parameters.windowWidth = width;
  parameters.windowHeight = height;
  parameters.bits = bits;
  return parameters;
}

// Owns the creation reference of a null driver made the way the device makes it.
struct NullDriver {
  // Creates the driver through the same factory the device uses, with no file system. The result
  // is cast down so the tests can call members of the concrete class.
  NullDriver() : driver(static_cast<CNullVideoDriver*>(createNullVideoDriver(screen(800, 600), nullptr))) {}
  // Drops the creation reference. The driver is released here unless a test took another
  // reference.
  ~NullDriver() { driver->drop(); }
  NullDriver(const NullDriver&) = delete;
  NullDriver& operator=(const NullDriver&) = delete;
  // Lets tests write driver->method() as if they held the raw pointer.
  CNullVideoDriver* operator->() const { return driver; }
  CNullVideoDriver* driver;
};

// --- identity and refusals

TEST(NullDriverTest, AnswersAsTheNullDevice) {
  NullDriver driver;
  EXPECT_EQ(narrow(driver->getName()), "Null Device");
  EXPECT_EQ(driver->getDriverType(), 0u);
  // The colour format stays R5G6B5 even though the driver was created with 32 bits, which
  // getBitsPerPixel reports below.
  EXPECT_EQ(driver->getColorFormat(), ECF_R5G6B5);
  EXPECT_STREQ(driver->getAdapterInfo(), "Not available on this driver.");
  // The largest u32 value, so no primitive count is refused by this driver's limit.
  EXPECT_EQ(driver->getPrimitiveLimit(), 0xFFFFFFFFu);
  EXPECT_EQ(driver->getLightLimit(), 0u);
  EXPECT_EQ(driver->getScreenSize(), (dimension2d<u32>(800, 600)));
  EXPECT_EQ(driver->getCurrentRenderTargetSize(), (dimension2d<u32>(800, 600)));
  EXPECT_EQ(driver->getBitsPerPixel(), 32);
  EXPECT_EQ(driver->getViewPort(), recti(0, 0, 800, 600));
  // No frame has been drawn yet, so this is the frame counter's start value.
  EXPECT_EQ(driver->getFPS(), 60);
  EXPECT_EQ(driver->getShaderMaterialServices(), nullptr);
  EXPECT_NE(driver->getQuadBatch(), nullptr);
  EXPECT_EQ(driver->getReservedObject(), nullptr);
  const SNativeHandles handles = driver->getNativeHandles();
  EXPECT_EQ(handles.deviceContext, nullptr);
  EXPECT_EQ(handles.window, nullptr);
  // Each feature id from 0 up to the feature count reports unsupported.
  for (s32 feature = 0; feature < static_cast<s32>(kDriverFeatureCount); ++feature)
    EXPECT_FALSE(driver->hasFeature(feature));
  // The render-state setters and setClipPlane report failure, while beginScene and endScene below
  // report success even though nothing is drawn.
  EXPECT_FALSE(driver->set2DRenderStates());
  EXPECT_FALSE(driver->set3DRenderStates());
  EXPECT_FALSE(driver->setClipPlane(0, SPlane(), true));
  EXPECT_TRUE(driver->beginScene(true, true, SColor(0xFFFFFFFFu), nullptr, nullptr));
  EXPECT_TRUE(driver->endScene());
}

// Every path that would make a texture, render target or screenshot answers null or false.
TEST(NullDriverTest, MakesNoTexturesRenderTargetsOrScreenshots) {
  NullDriver driver;
  // The image starts with one reference, the test's own, and is dropped at the end.
  CImage* image = new CImage(ContentKey(), ECF_A8R8G8B8, dimension2d<u32>(4, 4));
  EXPECT_EQ(driver->addTexture(nullptr), nullptr);
  EXPECT_EQ(driver->addTexture(image), nullptr);
  EXPECT_EQ(driver->createTextureFromImage(image), nullptr);
  EXPECT_EQ(driver->addTexture(dimension2d<u32>(8, 8), ECF_A1R5G5B5), nullptr);
  EXPECT_EQ(driver->createRenderTargetTexture(dimension2d<u32>(8, 8), ECF_A8R8G8B8), nullptr);
  EXPECT_EQ(driver->takeScreenshot(), nullptr);
  // The frame buffer by kind goes through the texture variant, which refuses too.
  EXPECT_FALSE(driver->setRenderTarget(ERT_FRAME_BUFFER, true, true, SColor(0u)));
  // A render-texture target is refused as well.
  EXPECT_FALSE(driver->setRenderTarget(ERT_RENDER_TEXTURE, true, true, SColor(0u)));
  // Still one reference, so none of the refused calls kept hold of the image.
  EXPECT_EQ(image->getReferenceCount(), 1);
  image->drop();
}

// The recorder is made before the driver, so the line the constructor logs is caught; exactly one
// line is expected.
TEST(NullDriverTest, LogsItsRendererWhenBuilt) {
  LogLineRecorder log;
  NullDriver driver;
  EXPECT_EQ(log.lines, (std::vector<LogLine>{{ELL_INFORMATION, "Using renderer: Null Device"}}));
}

TEST(NullDriverTest, CreatesImagesOfTheAskedFormat) {
  NullDriver driver;
  // Two bytes per pixel for R5G6B5, times 2 by 3 pixels, gives 12 bytes.
  u8 pixels[2 * 3 * 2] = {};
  // A marker byte that shows the image was filled from this buffer.
  pixels[0] = 0x1F;
  CImage* image = driver->createImage(ECF_R5G6B5, dimension2d<u32>(2, 3), pixels, false, false);
  ASSERT_NE(image, nullptr);
  EXPECT_EQ(image->getColorFormat(), ECF_R5G6B5);
  EXPECT_EQ(image->getSize(), (dimension2d<u32>(2, 3)));
  EXPECT_EQ(image->getData()[0], 0x1F);
  image->drop();

  // A default material yields an empty property collection, which the test owns and drops.
  CPropertyCollection* properties = driver->createPropertiesFromMaterial(SMaterial());
  ASSERT_NE(properties, nullptr);
  EXPECT_EQ(properties->getCount(), 0u);
  properties->drop();
}

// --- material renderers

TEST(NullDriverTest, RegistersOnePlaceholderPerBuiltInMaterialType) {
  NullDriver driver;
  // One entry for each of the 29 built-in material types, indexes 0 to 28.
  ASSERT_EQ(driver->getMaterialRendererCount(), 29u);
  for (u32 type = 0; type < 29; ++type) {
    SCOPED_TRACE(type);
    IMaterialRenderer* renderer = driver->getMaterialRenderer(type);
    ASSERT_NE(renderer, nullptr);
    // The list holds the only reference.
    EXPECT_EQ(renderer->getReferenceCount(), 1);
    // Each entry is named after the built-in type with the same index.
    EXPECT_STREQ(driver->getMaterialRendererName(type), getMaterialTypeName(static_cast<s32>(type)));
    EXPECT_FALSE(renderer->isTransparent());
  }
  EXPECT_STREQ(driver->getMaterialRendererName(0), "solid");
  EXPECT_STREQ(driver->getMaterialRendererName(24), "sprite_color_modulate");
  EXPECT_STREQ(driver->getMaterialRendererName(28), "sprite_2t_alpha_modulate_color2");
  // Index 29 is past the end and answers null for both the renderer and its name.
  EXPECT_EQ(driver->getMaterialRenderer(29), nullptr);
  EXPECT_EQ(driver->getMaterialRendererName(29), nullptr);
}

TEST(NullDriverTest, RegisteringPastTheEndPadsWithNullEntries) {
  NullDriver driver;
  CMaterialRenderer* renderer = new CMaterialRenderer();
  // Adding at 31 while the list holds 29 pads indexes 29 and 30, so the count becomes 32.
  EXPECT_EQ(driver->addMaterialRenderer(31, renderer, nullptr), 31);
  ASSERT_EQ(driver->getMaterialRendererCount(), 32u);
  // Padding entries hold no renderer and carry the name "null".
  EXPECT_STREQ(driver->getMaterialRendererName(29), "null");
  EXPECT_STREQ(driver->getMaterialRendererName(30), "null");
  EXPECT_EQ(driver->getMaterialRenderer(29), nullptr);
  EXPECT_EQ(driver->getMaterialRenderer(30), nullptr);
  // No name was given and 31 is no built-in type, so the name is empty.
  EXPECT_STREQ(driver->getMaterialRendererName(31), "");
  EXPECT_EQ(driver->getMaterialRenderer(31), renderer);
  // The list took one reference on top of the test's own.
  EXPECT_EQ(renderer->getReferenceCount(), 2);

  // A name given wins over the built-in type's.
  EXPECT_EQ(driver->addMaterialRenderer(32, renderer, "glow"), 32);
  EXPECT_STREQ(driver->getMaterialRendererName(32), "glow");
  // The list now holds the renderer at both 31 and 32 and keeps it alive after the test's drop.
  renderer->drop();
}

TEST(NullDriverTest, RegistrationOutsideTheListNeverWritesOutOfBounds) {
  struct Case {
    s32 index;
    s32 answer;
    u32 countAfter;
  };
  // Index -1 appends at the next free index, 29. Other negative indexes and indexes from 0x10000
  // up are refused with -1 and leave the count at 29. Index 0xFFFF is the highest accepted and
  // pads the list to 0x10000 entries.
  const Case cases[] = {
      {-1, 29, 30},           // the next free type, as shader materials ask
      {-2, -1, 29},           // no entry
      {-0x7FFFFFFF, -1, 29},  // no entry
      {0x7FFFFFFF, -1, 29},   // far beyond any list
      {0x10000, -1, 29},      // the first index refused
      {0xFFFF, 0xFFFF, 0x10000},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.index);
    // A fresh driver for each case, so the count always starts at 29.
    NullDriver driver;
    CMaterialRenderer* renderer = new CMaterialRenderer();
    EXPECT_EQ(driver->addMaterialRenderer(c.index, renderer, nullptr), c.answer);
    EXPECT_EQ(driver->getMaterialRendererCount(), c.countAfter);
    // A refused add leaves the renderer at the test's single reference, while an accepted one adds
    // the list's reference.
    EXPECT_EQ(renderer->getReferenceCount(), c.answer >= 0 ? 2 : 1);
    if (c.answer >= 0) {
      EXPECT_EQ(driver->getMaterialRenderer(static_cast<u32>(c.answer)), renderer);
    }
    renderer->drop();
  }
}

// A null renderer is refused even at an index already in the list, and beyond the end it does not
// pad the list.
TEST(NullDriverTest, NullRendererIsRefused) {
  NullDriver driver;
  EXPECT_EQ(driver->addMaterialRenderer(3, nullptr, "x"), -1);
  EXPECT_EQ(driver->addMaterialRenderer(40, nullptr, nullptr), -1);
  EXPECT_EQ(driver->getMaterialRendererCount(), 29u);
  // The refused call left the existing entry and its name in place.
  EXPECT_STREQ(driver->getMaterialRendererName(3), "lightmap_add");
}

TEST(NullDriverTest, RegisteringOverAnEntryReleasesTheEarlierRenderer) {
  NullDriver driver;
  IMaterialRenderer* first = driver->getMaterialRenderer(5);
  // The test takes its own reference so the old renderer outlives its replacement and its count
  // can be checked.
  first->grab();
  CMaterialRenderer* replacement = new CMaterialRenderer();
  // addAndDrop grabs for the list and then drops the caller's reference, so the list becomes the
  // only owner.
  EXPECT_EQ(driver->addAndDropMaterialRenderer(5, replacement), 5);
  // Only the test's reference is left, so the list released the old renderer when it was replaced.
  EXPECT_EQ(first->getReferenceCount(), 1);
  EXPECT_EQ(driver->getMaterialRenderer(5), replacement);
  EXPECT_EQ(replacement->getReferenceCount(), 1);
  // The entry keeps the name of built-in type 5; replacing the renderer does not rename it.
  EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
  first->drop();

  // The same renderer again keeps its one reference.
  EXPECT_EQ(driver->addMaterialRenderer(5, replacement, nullptr), 5);
  // Re-registering the renderer already at that index leaves its count at one.
  EXPECT_EQ(replacement->getReferenceCount(), 1);
}

TEST(NullDriverTest, OnlyAddedTypesCanBeRenamed) {
  NullDriver driver;
  // Appended at -1, which lands at index 29.
  driver->addAndDropMaterialRenderer(-1, new CMaterialRenderer());
  // Renaming only takes effect from the first non-built-in index, 29, up to the last entry.
  // Built-in types 5 and 28 keep their names, and 30 and -3 are ignored.
  driver->setMaterialRendererName(5, "renamed");
  driver->setMaterialRendererName(28, "renamed");
  driver->setMaterialRendererName(30, "renamed");
  driver->setMaterialRendererName(-3, "renamed");
  EXPECT_STREQ(driver->getMaterialRendererName(5), "lightmap_m4");
  EXPECT_STREQ(driver->getMaterialRendererName(28), "sprite_2t_alpha_modulate_color2");
  // Renaming past the end does not pad the list, so the count stays at 30.
  EXPECT_EQ(driver->getMaterialRendererCount(), 30u);
  driver->setMaterialRendererName(29, "renamed");
  EXPECT_STREQ(driver->getMaterialRendererName(29), "renamed");
}

TEST(NullDriverTest, DestructionReleasesRenderersAndFileSystem) {
  io::CFileSystem* files = new io::CFileSystem(nullptr);
  // The driver grabs the file system it is given, so the count goes from 1 to 2.
  IVideoDriver* driver = createNullVideoDriver(screen(640, 480), files);
  EXPECT_EQ(files->getReferenceCount(), 2);
  IMaterialRenderer* renderer = driver->getMaterialRenderer(0);
  // The test's own reference keeps the renderer alive after the driver is gone, so its count can
  // be read.
  renderer->grab();
  driver->drop();
  // Back to one each, so destroying the driver dropped both its renderers and the file system.
  EXPECT_EQ(renderer->getReferenceCount(), 1);
  EXPECT_EQ(files->getReferenceCount(), 1);
  renderer->drop();
  files->drop();
}

// --- screen and viewport

TEST(NullDriverTest, ResizeMovesOnlyAViewportThatCoveredTheScreen) {
  struct Case {
    const char* name;
    bool setViewport;
    recti before;
    recti after;
  };
  // A viewport whose size equals the old screen size (800 by 600), wherever it lies, is replaced
  // by the whole new screen. Any other viewport, even one only a pixel less high, is kept. The
  // before rectangle is unused when setViewport is false.
  const Case cases[] = {
      {"default viewport", false, recti(), recti(0, 0, 1024, 768)},
      {"offset viewport of screen size", true, recti(10, 10, 810, 610), recti(0, 0, 1024, 768)},
      {"smaller viewport", true, recti(0, 0, 400, 300), recti(0, 0, 400, 300)},
      {"as wide but less high", true, recti(0, 0, 800, 599), recti(0, 0, 800, 599)},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    // The recording driver stores viewports as the concrete drivers do.
    CRecordingVideoDriver driver(screen(800, 600));
    if (c.setViewport) driver.setViewPort(c.before);
    driver.onResize(dimension2d<u32>(1024, 768));
    EXPECT_EQ(driver.getViewPort(), c.after);
    EXPECT_EQ(driver.getScreenSize(), (dimension2d<u32>(1024, 768)));
  }
}

TEST(NullDriverTest, NullDriverKeepsItsViewport) {
  NullDriver driver;
  driver->setViewPort(recti(1, 2, 3, 4));
  // The null driver ignores setViewPort, and its viewport stays the whole screen.
  EXPECT_EQ(driver->getViewPort(), recti(0, 0, 800, 600));
}

// --- texture-creation flags and formats

TEST(NullDriverTest, DepthFlagsExcludeEachOther) {
  NullDriver driver;
  // A new driver starts with only the mip-map flag set.
  EXPECT_EQ(driver->getTextureCreationFlags(), static_cast<u32>(ETCF_CREATE_MIP_MAPS));
  driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
  // Setting the 32-bit flag clears the 16-bit flag, and setting the 16-bit one clears the 32-bit
  // one again below.
  driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
  EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_ALWAYS_16_BIT));
  EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT));
  driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
  EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT));
  // Clearing another flag leaves the depth bits alone.
  driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
  EXPECT_EQ(driver->getTextureCreationFlags(), static_cast<u32>(ETCF_ALWAYS_16_BIT));
  // Now the 16-bit and release-image bits are set.
  driver->setTextureCreationFlag(ETCF_RELEASE_IMAGE, true);
  // Any bit of the argument answers true.
  EXPECT_TRUE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT | ETCF_RELEASE_IMAGE));
  // Neither bit of this argument is set, so the answer is false.
  EXPECT_FALSE(driver->getTextureCreationFlag(ETCF_ALWAYS_32_BIT | ETCF_NO_ALPHA_CHANNEL));
}

TEST(NullDriverTest, TextureFormatFollowsTheFlags) {
  struct Case {
    u32 flags;
    ColorFormat image;
    ColorFormat texture;
  };
  const u32 none = 0;
  const u32 noAlpha = ETCF_NO_ALPHA_CHANNEL;
  const u32 bits16 = ETCF_ALWAYS_16_BIT;
  const u32 bits32 = ETCF_ALWAYS_32_BIT;
  // Without flags the named formats pass through unchanged. No-alpha maps the 16-bit alpha formats
  // to R5G6B5 and A8R8G8B8 to R8G8B8. 32-bit widens the 16-bit formats to A8R8G8B8 but keeps
  // R8G8B8. 16-bit narrows R8G8B8 to R5G6B5 and A8R8G8B8 to A4R4G4B4. Both raw format values in
  // the table answer A8R8G8B8.
  const Case cases[] = {
      {none, ECF_A1R5G5B5, ECF_A1R5G5B5},
      {none, ECF_A4R4G4B4, ECF_A4R4G4B4},
      {none, ECF_R5G6B5, ECF_R5G6B5},
      {none, ECF_R8G8B8, ECF_R8G8B8},
      {none, ECF_A8R8G8B8, ECF_A8R8G8B8},
      {none, static_cast<ColorFormat>(7), ECF_A8R8G8B8},
      {noAlpha, ECF_A1R5G5B5, ECF_R5G6B5},
      {noAlpha, ECF_A4R4G4B4, ECF_R5G6B5},
      {noAlpha, ECF_A8R8G8B8, ECF_R8G8B8},
      {noAlpha, ECF_R8G8B8, ECF_R8G8B8},
      {bits32, ECF_A1R5G5B5, ECF_A8R8G8B8},
      {bits32, ECF_R5G6B5, ECF_A8R8G8B8},
      {bits32, ECF_R8G8B8, ECF_R8G8B8},
      {bits16, ECF_R8G8B8, ECF_R5G6B5},
      {bits16, ECF_A8R8G8B8, ECF_A4R4G4B4},
      {bits16, ECF_A1R5G5B5, ECF_A1R5G5B5},
      {bits16 | noAlpha, ECF_A8R8G8B8, ECF_R5G6B5},
      {bits32 | noAlpha, ECF_A4R4G4B4, ECF_A8R8G8B8},
      {bits16 | noAlpha, static_cast<ColorFormat>(5), ECF_A8R8G8B8},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << "flags " << c.flags << " image format " << c.image);
    NullDriver driver;
    // Mip maps are cleared so that only the flags under test are set on each fresh driver.
    driver->setTextureCreationFlag(ETCF_CREATE_MIP_MAPS, false);
    if (c.flags & bits16) driver->setTextureCreationFlag(ETCF_ALWAYS_16_BIT, true);
    if (c.flags & bits32) driver->setTextureCreationFlag(ETCF_ALWAYS_32_BIT, true);
    if (c.flags & noAlpha) driver->setTextureCreationFlag(ETCF_NO_ALPHA_CHANNEL, true);
    EXPECT_EQ(driver->getTextureColorFormat(c.image), c.texture);
  }
}

// --- colour keys

u32 word32(const RefHolder<CMemoryTexture>& texture, u32 x, u32 y) {
  // Byte offset = row times the texture's pitch plus 4 bytes per pixel. For (1, 1) on a
  // 2-pixel-wide texture that is one pitch plus 4.
  return loadU32(texture->pixels.data() + y * texture->getPitch() + x * 4);
}

// The same addressing with 2 bytes per pixel.
u16 word16(const RefHolder<CMemoryTexture>& texture, u32 x, u32 y) {
  return loadU16(texture->pixels.data() + y * texture->getPitch() + x * 2);
}

TEST(NullDriverTest, ColorKeyClearsMatchingA8R8G8B8PixelsWhateverTheirAlpha) {
  NullDriver driver;
  RefHolder<CMemoryTexture> texture(new CMemoryTexture(dimension2d<u32>(2, 2), ECF_A8R8G8B8));
  const u32 words[4] = {0x00FF00FFu, 0x80FF00FFu, 0x12345678u, 0x00FF00FEu};
  for (u32 i = 0; i < 4; ++i) storeU32(texture->pixels.data() + 4 * i, words[i]);

  // The alpha of the key is ignored: any pixel whose red, green and blue match FF00FF is cleared
  // to zero, alpha included.
  driver->makeColorKeyChannel(texture.get(), SColor(0x40FF00FFu));
  EXPECT_EQ(word32(texture, 0, 0), 0u);
  EXPECT_EQ(word32(texture, 1, 0), 0u);
  // Pixels that do not match keep their colour and get full alpha. 0x00FF00FE differs from the key
  // only in the lowest blue bit.
  EXPECT_EQ(word32(texture, 0, 1), 0xFF345678u);
  EXPECT_EQ(word32(texture, 1, 1), 0xFFFF00FEu);
  // One lock and one matching unlock around the whole pass.
  EXPECT_EQ(texture->lockCount, 1u);
  EXPECT_EQ(texture->unlockCount, 1u);
}

TEST(NullDriverTest, ColorKeyOnA1R5G5B5ComparesTheTopBitsOfTheKey) {
  NullDriver driver;
  RefHolder<CMemoryTexture> texture(new CMemoryTexture(dimension2d<u32>(3, 1), ECF_A1R5G5B5));
  // The key 0xFFF80408 keeps red 31, green 0, blue 1 in five bits: 0x7C01.
  const u16 words[3] = {0x7C01, 0xFC01, 0x0421};
  for (u32 i = 0; i < 3; ++i) storeU16(texture->pixels.data() + 2 * i, words[i]);

  driver->makeColorKeyChannel(texture.get(), SColor(0xFFF80408u));
  // 0xFC01 is the key colour with the alpha bit set and is cleared too. 0x0421 does not match, so
  // only its alpha bit is set, giving 0x8421.
  EXPECT_EQ(word16(texture, 0, 0), 0u);
  EXPECT_EQ(word16(texture, 1, 0), 0u);
  EXPECT_EQ(word16(texture, 2, 0), 0x8421u);
}

TEST(NullDriverTest, ColorKeyFromAPixelUsesThatPixelBeforeChangingAny) {
  NullDriver driver;
  RefHolder<CMemoryTexture> wide(new CMemoryTexture(dimension2d<u32>(2, 2), ECF_A8R8G8B8));
  const u32 words[4] = {0x11223344u, 0x00ABCDEFu, 0xFFABCDEFu, 0x7F000000u};
  for (u32 i = 0; i < 4; ++i) storeU32(wide->pixels.data() + 4 * i, words[i]);
  // The key is read from pixel (1, 0), 0x00ABCDEF. Pixel (0, 1), 0xFFABCDEF, has the same colour
  // with another alpha and is cleared as well.
  driver->makeColorKeyChannel(wide.get(), vector2d<s32>(1, 0));
  EXPECT_EQ(word32(wide, 0, 0), 0xFF223344u);
  EXPECT_EQ(word32(wide, 1, 0), 0u);
  EXPECT_EQ(word32(wide, 0, 1), 0u);
  // Black with alpha 0x7F is not the key, so it becomes opaque black.
  EXPECT_EQ(word32(wide, 1, 1), 0xFF000000u);

  RefHolder<CMemoryTexture> small(new CMemoryTexture(dimension2d<u32>(2, 2), ECF_A1R5G5B5));
  const u16 halves[4] = {0x1234, 0x9234, 0x0001, 0x1234};
  for (u32 i = 0; i < 4; ++i) storeU16(small->pixels.data() + 2 * i, halves[i]);
  // The key comes from pixel (0, 1), 0x0001. No other pixel matches, so each of them only gains
  // the alpha bit, 0x1234 becoming 0x9234.
  driver->makeColorKeyChannel(small.get(), vector2d<s32>(0, 1));
  EXPECT_EQ(word16(small, 0, 0), 0x9234u);
  EXPECT_EQ(word16(small, 1, 0), 0x9234u);
  EXPECT_EQ(word16(small, 0, 1), 0u);
  EXPECT_EQ(word16(small, 1, 1), 0x9234u);
}

TEST(NullDriverTest, ColorKeyRefusalsLeaveThePixelsAlone) {
  struct Case {
    const char* name;
    ColorFormat format;
    bool failLock;
    bool byPosition;
    vector2d<s32> position;
    std::vector<LogLine> log;
  };
  const LogLine unsupported{ELL_ERROR, "Error: Unsupported texture color format for making color key channel."};
  const LogLine lockFailed{ELL_ERROR, "Could not lock texture for making color key channel."};
  // R8G8B8, R5G6B5 and A4R4G4B4 are refused with one error, whether the key is a colour or a
  // position. A failed lock logs its own error. A position outside the 4 by 4 pixels, such as x 4
  // or x -1, is refused without any line.
  const Case cases[] = {
      {"R8G8B8", ECF_R8G8B8, false, false, {}, {unsupported}},
      {"R5G6B5 by position", ECF_R5G6B5, false, true, {0, 0}, {unsupported}},
      {"A4R4G4B4", ECF_A4R4G4B4, false, false, {}, {unsupported}},
      {"lock fails", ECF_A8R8G8B8, true, false, {}, {lockFailed}},
      {"lock fails by position", ECF_A1R5G5B5, true, true, {0, 0}, {lockFailed}},
      {"position right of the pixels", ECF_A8R8G8B8, false, true, {4, 3}, {}},
      {"negative position", ECF_A8R8G8B8, false, true, {-1, 0}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    NullDriver driver;
    RefHolder<CMemoryTexture> texture(new CMemoryTexture(dimension2d<u32>(4, 4), c.format));
    // Every byte gets a distinct value, so any write to the pixels shows in the comparison below.
    for (size_t i = 0; i < texture->pixels.size(); ++i) texture->pixels[i] = static_cast<u8>(i);
    const std::vector<u8> before = texture->pixels;
    texture->failLock = c.failLock;
    // Made after the driver, so the constructor's renderer line is not recorded and only the
    // call's own lines are.
    LogLineRecorder log;
    if (c.byPosition)
      driver->makeColorKeyChannel(texture.get(), c.position);
    else
      driver->makeColorKeyChannel(texture.get(), SColor(0x00010203u));
    EXPECT_EQ(texture->pixels, before);
    EXPECT_EQ(log.lines, c.log);
    // Every successful lock was matched by an unlock, including on the refused paths.
    EXPECT_EQ(texture->lockCount, texture->unlockCount);
  }
}

TEST(NullDriverTest, ColorKeyOnNoTextureDoesNothing) {
  NullDriver driver;
  LogLineRecorder log;
  // Both overloads return on a null texture without logging.
  driver->makeColorKeyChannel(nullptr, SColor(0u));
  driver->makeColorKeyChannel(nullptr, vector2d<s32>(0, 0));
  EXPECT_TRUE(log.lines.empty());
}

// --- primitive counts and frames

TEST(NullDriverTest, CountsPrimitivesPerFrameAndInTotal) {
  NullDriver driver;
  driver->beginScene(true, true, SColor(0u), nullptr, nullptr);
  driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 7, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
  driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 5, EVT_STANDARD, EIT_16BIT, EPT_LINES);
  driver->endScene();
  // 7 triangles plus 5 lines give 12 for the frame.
  EXPECT_EQ(driver->getPrimitivesDrawn(EPDM_LAST_FRAME), 12u);

  driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 100, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
  // beginScene forgets what was drawn outside a frame.
  driver->beginScene(true, true, SColor(0u), nullptr, nullptr);
  driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 3, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
  driver->endScene();
  EXPECT_EQ(driver->getPrimitivesDrawn(EPDM_LAST_FRAME), 3u);
  EXPECT_EQ(driver->getPrimitivesDrawn(EPDM_TOTAL), 15u);
  // The unnamed mode value 7 answers the total as well.
  EXPECT_EQ(driver->getPrimitivesDrawn(7), 15u);
  // No window has closed yet.
  EXPECT_EQ(driver->getPrimitivesDrawn(EPDM_PER_SECOND), 0u);
  // Still the start value, since no counting window has closed.
  EXPECT_EQ(driver->getFPS(), 60);
}

TEST(NullDriverTest, FrameCounterRoundsUpOverWindowsOfOneAndAHalfSeconds) {
  struct Case {
    u32 frames;
    u32 lastFrameAt;
    s32 fps;
  };
  // Frames at 0, 1, 2, ... ms and the last one at lastFrameAt.
  const Case cases[] = {
      {90, 1500, 60},
      {91, 1500, 61},
      // 1 / 2000 in single precision lies slightly above 0.0005.
      {100, 2000, 51},
      // The window is still open: the answer stays at its start value.
      {91, 1499, 60},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(testing::Message() << c.frames << " frames until " << c.lastFrameAt);
    CFPSCounter counter;
    // Frames at 0, 1, 2 ms and so on, then the last one at lastFrameAt.
    for (u32 i = 0; i + 1 < c.frames; ++i) counter.registerFrame(i, 10);
    counter.registerFrame(c.lastFrameAt, 10);
    EXPECT_EQ(counter.getFPS(), c.fps);
    // Each frame draws 10 primitives, and the total counts every frame whether or not its window
    // has closed.
    EXPECT_EQ(counter.getPrimitivesTotal(), 10 * c.frames);
    EXPECT_EQ(counter.getPrimitivesLastFrame(), 10u);
  }

  // Windows of 2048 ms, whose inverse is exact.
  CFPSCounter counter;
  counter.registerFrame(1000, 3000);
  // The window from 0 closes at 2048 with both frames in it. 2 frames over 2.048 s is about 0.98,
  // which rounds up to 1. 4000 primitives over 2.048 s is 1953.125, which rounds up to 1954.
  counter.registerFrame(2048, 1000);
  EXPECT_EQ(counter.getFPS(), 1);
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 1954u);
  // The next window opened at 2048.
  counter.registerFrame(3000, 7);
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 1954u);
  // The second window closes with the frames at 3000 and 4096: 14 primitives over 2.048 s is about
  // 6.8, which rounds up to 7.
  counter.registerFrame(4096, 7);
  EXPECT_EQ(counter.getPrimitivesPerSecond(), 7u);
  // 3000 + 1000 + 7 + 7.
  EXPECT_EQ(counter.getPrimitivesTotal(), 4014u);
}

// A clock moved by hand: only the millisecond count.
class ManualTimeSource : public ITimeSource {
public:
  // Both high-resolution queries report failure; the tests move time only through now.
  bool queryFrequency(s64&) override { return false; }
  bool queryCounter(s64&) override { return false; }
  u32 getTickCount() override { return now; }
  u32 now = 0;
};

TEST(NullDriverTest, FramesAreTimedWithTheDeviceClock) {
  ManualTimeSource clock;
  clock.now = 10000;
  // The stub device runs on the manual clock, and setDevice installs it so the driver's frames are
  // timed by that clock.
  CQuarlDeviceStub* device = new CQuarlDeviceStub(SQuarlCreationParameters(), &clock);
  setDevice(device);
  {
    NullDriver driver;
    auto frame = [&driver] {
      driver->beginScene(true, true, SColor(0u), nullptr, nullptr);
      driver->drawVertexPrimitiveList(nullptr, 0, nullptr, 2, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
      driver->endScene();
    };
    // The first frame closes the window that opened at time 0.
    frame();
    // One frame over the 10000 ms since time 0 is 0.1 per second, which rounds up to 1.
    EXPECT_EQ(driver->getFPS(), 1);
    for (u32 i = 0; i < 63; ++i) frame();
    // The 63 frames above all fell at 10000 ms; the next frame closes a window of 2048 ms.
    clock.now = 12048;
    frame();
    // 64 frames and 128 primitives over 2048 ms.
    EXPECT_EQ(driver->getFPS(), 32);
    // 128 primitives over 2.048 s is 62.5, which rounds up to 63.
    EXPECT_EQ(driver->getPrimitivesDrawn(EPDM_PER_SECOND), 63u);
  }
  device->drop();
}

TEST(NullDriverTest, TooManyPrimitivesAreRefusedWithAnError) {
  CRecordingVideoDriver driver;
  // A limit of 10: exactly 10 passes, and 11 fails with one error line.
  driver.primitiveLimit = 10;
  LogLineRecorder log;
  EXPECT_TRUE(driver.checkPrimitiveCount(10));
  EXPECT_FALSE(driver.checkPrimitiveCount(11));
  EXPECT_EQ(log.lines,
            (std::vector<LogLine>{{ELL_ERROR, "Could not draw triangles, too many primitives(11), maxium is 10."}}));
  driver.beginScene(true, true, SColor(0u), nullptr, nullptr);
  // A draw over the limit is neither forwarded nor counted, even inside a frame.
  driver.drawVertexPrimitiveList(nullptr, 0, nullptr, 11, EVT_STANDARD, EIT_16BIT, EPT_TRIANGLES);
  driver.endScene();
  EXPECT_TRUE(driver.draws.empty());
  EXPECT_EQ(driver.getPrimitivesDrawn(EPDM_LAST_FRAME), 0u);
}

// --- operations that forward

TEST(NullDriverTest, IndexedListsAndFansForwardWithTheirVertexType) {
  CRecordingVideoDriver driver;
  const u16 indices[6] = {0, 1, 2, 2, 1, 0};
  SVertexTangents tangents[3];
  SVertex2TCoords twoCoords[3];
  SVertex normals[3];
  // Each overload forwards to drawVertexPrimitiveList with the vertex type of its argument and
  // 16-bit indices. Two triangles give 6 indices, and a fan of one triangle gives 3.
  driver.drawIndexedTriangleList(tangents, 3, indices, 2);
  driver.drawIndexedTriangleList(twoCoords, 3, indices, 2);
  driver.drawIndexedTriangleList(normals, 3, indices, 2);
  driver.drawIndexedTriangleFan(twoCoords, 3, indices, 1);
  driver.drawIndexedTriangleFan(normals, 3, indices, 1);

  struct Expected {
    VertexType vertexType;
    PrimitiveType primitiveType;
    size_t indexCount;
  };
  const Expected expected[] = {
      {EVT_TANGENTS, EPT_TRIANGLES, 6},    {EVT_2TCOORDS, EPT_TRIANGLES, 6},   {EVT_NORMALS, EPT_TRIANGLES, 6},
      {EVT_2TCOORDS, EPT_TRIANGLE_FAN, 3}, {EVT_NORMALS, EPT_TRIANGLE_FAN, 3},
  };
  ASSERT_EQ(driver.draws.size(), 5u);
  for (u32 i = 0; i < 5; ++i) {
    SCOPED_TRACE(i);
    EXPECT_EQ(driver.draws[i].vertexType, expected[i].vertexType);
    EXPECT_EQ(driver.draws[i].primitiveType, expected[i].primitiveType);
    EXPECT_EQ(driver.draws[i].indexType, EIT_16BIT);
    // Three vertices times the pitch of that vertex type.
    EXPECT_EQ(driver.draws[i].vertexBytes.size(), 3 * getVertexPitch(expected[i].vertexType));
    EXPECT_EQ(driver.draws[i].indices.size(), expected[i].indexCount);
  }
}

TEST(NullDriverTest, MeshBufferIsDrawnWithItsOwnTypes) {
  CRecordingVideoDriver driver;
  // A null buffer forwards nothing at all.
  driver.drawMeshBuffer(nullptr);
  EXPECT_TRUE(driver.calls.empty());

  RefHolder<CMeshBuffer2D> block(new CMeshBuffer2D());
  for (u32 i = 0; i < 4; ++i) block->vertices.push_back(S2DVertex(static_cast<f32>(i), 0, 0, SColor(0u), 0, 0));
  for (u16 i : {0, 1, 2, 3}) block->indices.push_back(i);
  block->primitiveType = EPT_LINE_STRIP;
  block->primitiveCount = 3;
  // The draw uses the buffer's own primitive type and count: 3 line segments over 4 vertices.
  driver.drawMeshBuffer(block.get());
  ASSERT_EQ(driver.draws.size(), 1u);
  EXPECT_EQ(driver.draws[0].primitiveType, EPT_LINE_STRIP);
  EXPECT_EQ(driver.draws[0].primitiveCount, 3u);
  EXPECT_EQ(driver.draws[0].vertexCount, 4u);
  EXPECT_EQ(driver.draws[0].indices, (std::vector<u32>{0, 1, 2, 3}));
}

TEST(NullDriverTest, RegularPolygonIsAClosedLineStrip) {
  CRecordingVideoDriver driver;
  // Two sides draw nothing.
  driver.draw2DRegularPolygon(vector2df(100, 50), 10.0f, SColor(0xFF00FF00u), 2);
  EXPECT_TRUE(driver.calls.empty());

  driver.draw2DRegularPolygon(vector2df(100, 50), 10.0f, SColor(0xFF00FF00u), 4);
  // The 2D render states are set before the draw.
  EXPECT_EQ(driver.calls, (std::vector<std::string>{"set2DRenderStates", "drawVertexPrimitiveList"}));
  ASSERT_EQ(driver.draws.size(), 1u);
  const CRecordingVideoDriver::DrawCall& draw = driver.draws[0];
  EXPECT_EQ(draw.primitiveType, EPT_LINE_STRIP);
  EXPECT_EQ(draw.primitiveCount, 4u);
  EXPECT_FALSE(draw.indexed);
  // Four sides give 5 vertices, the last repeating the first so the strip closes the outline.
  ASSERT_EQ(draw.vertices.size(), 5u);
  // Angle 0 points down the y axis; a quarter turn points along x.
  EXPECT_EQ(draw.vertices[0].position.x, 100.0f);
  // Angle 0 is the centre plus the radius on y, 50 + 10 = 60.
  EXPECT_EQ(draw.vertices[0].position.y, 60.0f);
  EXPECT_FLOAT_EQ(draw.vertices[1].position.x, 110.0f);
  EXPECT_NEAR(draw.vertices[1].position.y, 50.0f, 1e-4f);
  // A half turn gives 50 - 10 = 40.
  EXPECT_FLOAT_EQ(draw.vertices[2].position.y, 40.0f);
  EXPECT_EQ(draw.vertices[4].position, draw.vertices[0].position);
  for (const S2DVertex& v : draw.vertices) {
    EXPECT_EQ(v.color, SColor(0xFF00FF00u));
    EXPECT_EQ(v.position.z, 0.0f);
    EXPECT_EQ(v.textureCoords, vector2df(0, 0));
  }

  // The outline is rebuilt, not appended to.
  driver.draw2DRegularPolygon(vector2df(0, 0), 1.0f, SColor(0u), 3);
  // A triangle rebuilt from scratch gives 4 vertices, not 4 added to the earlier 5.
  EXPECT_EQ(driver.draws[1].vertexCount, 4u);
}

TEST(NullDriverTest, ImageRowAdvancesBySourceWidthAndSpacing) {
  CRecordingVideoDriver driver;
  RefHolder<CMemoryTexture> texture(new CMemoryTexture(dimension2d<u32>(64, 32), ECF_A8R8G8B8));
  array<recti> sources;
  sources.push_back(recti(0, 0, 10, 8));
  sources.push_back(recti(10, 0, 14, 8));
  array<s32> indices;
  // Indexes 5 and -1 lie outside the two source rectangles and are skipped, so three images are
  // drawn.
  for (s32 i : {1, 0, 5, -1, 1}) indices.push_back(i);
  const recti clip(0, 0, 100, 100);
  driver.draw2DImageRow(texture.get(), vector2d<s32>(20, 30), sources, indices, 2, &clip, SColor(0x80FFFFFFu), true);

  ASSERT_EQ(driver.images.size(), 3u);
  // The row starts at x 20. Source 1 is 4 wide plus spacing 2, giving 26. Source 0 is 10 wide plus
  // 2, giving 38.
  const s32 expectedX[3] = {20, 26, 38};
  const recti expectedSource[3] = {sources[1], sources[0], sources[1]};
  for (u32 i = 0; i < 3; ++i) {
    SCOPED_TRACE(i);
    EXPECT_TRUE(driver.images[i].positioned);
    EXPECT_EQ(driver.images[i].destRect.upperLeft, vector2d<s32>(expectedX[i], 30));
    EXPECT_EQ(driver.images[i].sourceRect, expectedSource[i]);
    EXPECT_TRUE(driver.images[i].clipped);
    EXPECT_EQ(driver.images[i].clipRect, clip);
    EXPECT_EQ(driver.images[i].colors[0], SColor(0x80FFFFFFu));
    EXPECT_TRUE(driver.images[i].useAlphaChannel);
  }
}

TEST(NullDriverTest, WholeImageAndOneColourRectangleForward) {
  CRecordingVideoDriver driver;
  RefHolder<CMemoryTexture> texture(new CMemoryTexture(dimension2d<u32>(64, 32), ECF_A8R8G8B8));
  // The whole texture is drawn at its own size, 64 by 32, from (5, 6). A null texture draws
  // nothing.
  driver.draw2DImage(texture.get(), vector2d<s32>(5, 6));
  driver.draw2DImage(nullptr, vector2d<s32>(5, 6));
  ASSERT_EQ(driver.images.size(), 1u);
  EXPECT_EQ(driver.images[0].sourceRect, recti(0, 0, 64, 32));
  EXPECT_EQ(driver.images[0].destRect, recti(5, 6, 69, 38));
  EXPECT_FALSE(driver.images[0].clipped);
  // With no colours given, the corners are opaque white and the alpha channel is off.
  EXPECT_EQ(driver.images[0].colors[3], SColor(0xFFFFFFFFu));
  EXPECT_FALSE(driver.images[0].useAlphaChannel);

  driver.draw2DRectangle(SColor(0xFF102030u), recti(1, 2, 3, 4), nullptr);
  ASSERT_EQ(driver.rectangles.size(), 1u);
  EXPECT_EQ(driver.rectangles[0].area, recti(1, 2, 3, 4));
  // One colour is copied to all four corners.
  for (const SColor& corner : driver.rectangles[0].colors) EXPECT_EQ(corner, SColor(0xFF102030u));
  EXPECT_FALSE(driver.rectangles[0].clipped);
}

// --- stored state

TEST(NullDriverTest, KeepsLightsFogAndFeatureSwitches) {
  NullDriver driver;
  SLight light;
  light.radius = 7.0f;
  // Lights are numbered in the order they are added.
  EXPECT_EQ(driver->addLight(light), 0);
  light.radius = 9.0f;
  EXPECT_EQ(driver->addLight(light), 1);
  EXPECT_EQ(driver->getLightCount(), 2u);
  ASSERT_NE(driver->getLight(1), nullptr);
  EXPECT_EQ(driver->getLight(0)->radius, 7.0f);
  // An index at or past the count answers null.
  EXPECT_EQ(driver->getLight(2), nullptr);
  driver->removeAllLights();
  EXPECT_EQ(driver->getLightCount(), 0u);
  EXPECT_EQ(driver->getLight(0), nullptr);

  // The defaults before any setFog call.
  EXPECT_EQ(driver->getFogColor(), SColor(0x00FFFFFFu));
  EXPECT_TRUE(driver->isFogLinear());
  EXPECT_EQ(driver->getFogStart(), 50.0f);
  EXPECT_EQ(driver->getFogEnd(), 100.0f);
  EXPECT_EQ(driver->getFogDensity(), 0.01f);
  EXPECT_FALSE(driver->isPixelFog());
  EXPECT_FALSE(driver->isRangeFog());
  // The arguments are the colour, the linear switch, start, end, density, pixel fog and range fog,
  // as the getters below read them back.
  driver->setFog(SColor(0xFF010203u), false, 1.0f, 2.0f, 0.5f, true, true);
  EXPECT_EQ(driver->getFogColor(), SColor(0xFF010203u));
  EXPECT_FALSE(driver->isFogLinear());
  EXPECT_EQ(driver->getFogStart(), 1.0f);
  EXPECT_EQ(driver->getFogEnd(), 2.0f);
  EXPECT_EQ(driver->getFogDensity(), 0.5f);
  EXPECT_TRUE(driver->isPixelFog());
  EXPECT_TRUE(driver->isRangeFog());

  // Out-of-range feature ids are ignored; none is supported either way.
  driver->setFeatureEnabled(-1, false);
  // 26 lies outside the feature ids, and the call is ignored.
  driver->setFeatureEnabled(26, false);
  driver->setFeatureEnabled(EVDF_ARB_GLSL, false);
  EXPECT_FALSE(driver->hasFeature(EVDF_ARB_GLSL));
  // Transforms start as identity.
  EXPECT_TRUE(driver->getTransform(ETS_WORLD).isIdentity());
  EXPECT_TRUE(driver->getTransform(ETS_TEXTURE_3).isIdentity());
}

// --- shader materials

// Captures what the read-file variants hand to the text variants.
class ShaderCapturingDriver : public CNullVideoDriver {
public:
  ShaderCapturingDriver(io::IFileSystem* files) : CNullVideoDriver(screen(64, 64), files) {}

  // Each override returns its own fixed id, 40 or 41, so a test can see which text variant a file
  // variant reached.
  s32 createHighLevelShaderMaterial(const char* vertexProgram, const char*, VertexShaderTarget,
                                    const char* pixelProgram, const char*, PixelShaderTarget, IShaderConstantCallback*,
                                    s32, s32) override {
    capture(vertexProgram, pixelProgram);
    return 40;
  }
  s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram, IShaderConstantCallback*, s32,
                              s32) override {
    capture(vertexProgram, pixelProgram);
    return 41;
  }

  void capture(const char* vertex, const char* pixel) {
    vertexText = vertex ? vertex : "<none>";
    pixelText = pixel ? pixel : "<none>";
  }

  std::string vertexText;
  std::string pixelText;
};

TEST(NullDriverTest, ShaderMaterialsAreRefused) {
  NullDriver driver;
  LogLineRecorder log;
  EXPECT_EQ(driver->createHighLevelShaderMaterial("v", "main", EVST_VS_1_1, "p", "main", EPST_PS_1_1, nullptr, 0, 0),
            -1);
  EXPECT_EQ(driver->createAsmShaderMaterial("v", "p", nullptr, 0, 0), -1);
  EXPECT_EQ(log.lines, (std::vector<LogLine>{
                           {ELL_INFORMATION, "High level shader materials not available (yet) in this driver, sorry"},
                           {ELL_INFORMATION, "Shader materials not implemented yet in this driver, sorry."}}));
}

TEST(NullDriverTest, ShaderProgramFilesAreReadWhole) {
  ShaderCapturingDriver driver(nullptr);
  char vertexBytes[] = "vertex program";
  char pixelBytes[] = "pixel";
  // The sizes are the string lengths without the terminator. The captured text still matches
  // exactly, so each program is read whole and ended.
  io::IReadFile* vertex = io::createMemoryReadFile(vertexBytes, 14, stringw(u"v"), false);
  io::IReadFile* pixel = io::createMemoryReadFile(pixelBytes, 5, stringw(u"p"), false);

  EXPECT_EQ(driver.createHighLevelShaderMaterialFromFiles(vertex, "main", EVST_VS_2_0, pixel, "main", EPST_PS_2_0,
                                                          nullptr, 0, 0),
            40);
  EXPECT_EQ(driver.vertexText, "vertex program");
  EXPECT_EQ(driver.pixelText, "pixel");

  // One file for both programs is read twice from its start.
  vertex->seek(0);
  // The same file serves as both programs, and both texts come out whole.
  EXPECT_EQ(driver.createAsmShaderMaterialFromFiles(vertex, vertex, nullptr, 0, 0), 41);
  EXPECT_EQ(driver.vertexText, "vertex program");
  EXPECT_EQ(driver.pixelText, "vertex program");

  // The cast picks the file overload; a bare nullptr would not choose between the file and
  // file-name overloads. A null vertex file passes no vertex text on.
  EXPECT_EQ(driver.createAsmShaderMaterialFromFiles(static_cast<io::IReadFile*>(nullptr), pixel, nullptr, 0, 0), 41);
  EXPECT_EQ(driver.vertexText, "<none>");
  vertex->drop();
  pixel->drop();
}

TEST(NullDriverTest, ShaderProgramFileNamesOpenThroughTheFileSystem) {
  // Two shader files are written into a temporary directory, and their names are made wide for the
  // file-name overloads.
  test::TempDir dir;
  ASSERT_TRUE(test::writeFileBytes(dir.file("shader.vsh"), "vs text"));
  ASSERT_TRUE(test::writeFileBytes(dir.file("shader.psh"), "ps text"));
  const stringw vertexName(dir.file("shader.vsh").c_str());
  const stringw pixelName(dir.file("shader.psh").c_str());
  const stringw missingName(dir.file("missing.psh").c_str());

  // A real file system, so the driver's references to it can be counted at the end.
  io::CFileSystem* files = new io::CFileSystem(nullptr);
  {
    ShaderCapturingDriver driver(files);
    EXPECT_EQ(driver.createHighLevelShaderMaterialFromFiles(vertexName.c_str(), "main", EVST_VS_1_1, pixelName.c_str(),
                                                            "main", EPST_PS_1_1, nullptr, 0, 0),
              40);
    EXPECT_EQ(driver.vertexText, "vs text");
    EXPECT_EQ(driver.pixelText, "ps text");

    // A null vertex file name passes no vertex text, but the pixel file is still read.
    EXPECT_EQ(driver.createAsmShaderMaterialFromFiles(nullptr, pixelName.c_str(), nullptr, 0, 0), 41);
    EXPECT_EQ(driver.vertexText, "<none>");
    EXPECT_EQ(driver.pixelText, "ps text");

    // Made after the successful calls, so only the two warnings below are recorded.
    LogLineRecorder log;
    // Cleared so the check below shows that neither failing call reached the text variant.
    driver.vertexText.clear();
    // A missing pixel file fails the call with -1 even though the vertex file exists. A missing
    // vertex file does the same in the call after it.
    EXPECT_EQ(driver.createAsmShaderMaterialFromFiles(vertexName.c_str(), missingName.c_str(), nullptr, 0, 0), -1);
    EXPECT_EQ(driver.createHighLevelShaderMaterialFromFiles(missingName.c_str(), "main", EVST_VS_1_1, pixelName.c_str(),
                                                            "main", EPST_PS_1_1, nullptr, 0, 0),
              -1);
    EXPECT_EQ(driver.vertexText, "");
    const std::string missing = narrow(missingName);
    EXPECT_EQ(log.lines,
              (std::vector<LogLine>{{ELL_WARNING, "Could not open pixel shader program file: " + missing},
                                    {ELL_WARNING, "Could not open vertex shader program file: " + missing}}));
  }
  // The driver dropped everything it opened, and the file system itself.
  EXPECT_EQ(files->getReferenceCount(), 1);
  // Drops the test's own reference, the last one left.
  files->drop();
}

// --- the device's creator

TEST(NullDriverTest, InstallsTheCreatorForDriverTypeZero) {
  // Registers the creator for EDT_NULL with the device factories.
  installNullVideoDriver();
  ASSERT_TRUE(DeviceFactories::hasVideoDriver(EDT_NULL));
  DeviceObject<IVideoDriver> made = DeviceFactories::createVideoDriver(EDT_NULL, screen(320, 240), nullptr);
  ASSERT_TRUE(made);
  EXPECT_EQ(made.get()->getDriverType(), 0u);
  // The factory's driver has the full list of built-in renderers and the requested screen size.
  EXPECT_EQ(made.get()->getMaterialRendererCount(), 29u);
  EXPECT_EQ(made.get()->getScreenSize(), (dimension2d<u32>(320, 240)));
  EXPECT_EQ(made.handler, nullptr);
  made.release();
  // The creator is removed again, so the registration does not outlive this test.
  DeviceFactories::installVideoDriver(EDT_NULL, nullptr);
}

}  // namespace
