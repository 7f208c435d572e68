// What the driver learns of a GL implementation, on implementations described by hand: version
// texts, extension lists, which entry points are looked up, the limits and the warnings.
#include "engine/video/opengl/GLExtensions.h"

#include <gtest/gtest.h>

#include <map>
#include <set>
#include <string>
#include <utility>
#include <vector>

#include "engine/core/Logger.h"
#include "engine/video/VideoDriver.h"
#include "tests/support/FileTestSupport.h"
#include "tests/video/opengl/GLTestSupport.h"

using namespace quarl;
using namespace quarl::video;
using quarl::test::LogCapture;
using quarl::test::logged;

namespace {

// parseVersion packs the leading major and minor numbers as major*100+minor and ignores whatever
// follows, so "4.6.0 NVIDIA 535.54.03" gives 4*100+6 = 406. A missing minor counts as 0, so "3"
// gives 300. An empty text, null, or a text that starts with words gives 0.
TEST(GLVersionText, ReadsMajorAndMinorOnly) {
  struct Case {
    const char* text;
    u16 expected;
  };
  const Case cases[] = {
      {"1.1.0", 101},
      {"1.2", 102},
      {"1.2.1", 102},
      {"1.5", 105},
      {"2.1", 201},  // 2.0999999 in single precision still rounds to minor 1
      {"2.1.2 NVIDIA 180.48", 201},
      {"3.0", 300},
      {"4.5 (Compatibility Profile) Mesa 22.3.6", 405},
      {"4.6.0 NVIDIA 535.54.03", 406},
      {"3", 300},
      {"", 0},
      {"OpenGL ES 3.2", 0},
      {nullptr, 0},
  };
  // The message names the failing text. Null is printed as "null" because streaming a null char
  // pointer is undefined.
  for (const Case& c : cases)
    EXPECT_EQ(COpenGLExtensions::parseVersion(c.text), c.expected) << (c.text ? c.text : "null");
}

// Each list is checked against the whole set of flags that ends up raised, so both a missing flag
// and an extra one fail.
TEST(GLExtensionList, SetsExactlyTheNamesItFinds) {
  struct Case {
    const char* list;
    std::set<u32> expected;
  };
  const Case cases[] = {
      // The last name has no trailing space.
      {"GL_ARB_multitexture GL_EXT_fog_coord", {QGL_ARB_multitexture, QGL_EXT_fog_coord}},
      {"GL_ARB_multitexture GL_EXT_fog_coord ", {QGL_ARB_multitexture, QGL_EXT_fog_coord}},
      // Only a prefix of a known name, or a known name's prefix, is no match.
      {"GL_ARB_multitextureX GL_ARB_multi", {}},
      // Case matters; unknown names are ignored; runs of spaces are harmless.
      {"gl_arb_multitexture  GL_VENDOR_unknown   GL_MESA_pack_invert", {QGL_MESA_pack_invert}},
      {"GL_3DFX_multisample GL_WIN_specular_fog", {QGL_3DFX_multisample, QGL_WIN_specular_fog}},
      {"", {}},
      {nullptr, {}},
  };
  for (const Case& c : cases) {
    // Each case gets a fresh object, so flags set by an earlier list cannot carry into the next
    // one.
    COpenGLExtensions extensions;
    extensions.setExtensionFlags(c.list);
    std::set<u32> found;
    // Every index below QGL_EXTENSION_COUNT is probed, not just the expected ones, so stray flags
    // are caught too.
    for (u32 i = 0; i < QGL_EXTENSION_COUNT; ++i)
      if (extensions.hasExtension(i)) found.insert(i);
    EXPECT_EQ(found, c.expected) << (c.list ? c.list : "null");
  }
}

// The name tables follow the flag and entry-point indices, so an index maps straight to its name.
// An index at or past the end of a table gives null instead of a name.
TEST(GLExtensionList, NamesFollowTheFlagIndices) {
  EXPECT_STREQ(getOpenGLExtensionName(QGL_3DFX_multisample), "GL_3DFX_multisample");
  EXPECT_STREQ(getOpenGLExtensionName(33), "GL_ARB_fragment_program");
  EXPECT_STREQ(getOpenGLExtensionName(46), "GL_ARB_multitexture");
  EXPECT_STREQ(getOpenGLExtensionName(207), "GL_MESA_pack_invert");
  EXPECT_STREQ(getOpenGLExtensionName(283), "GL_SGIS_texture_edge_clamp");
  EXPECT_STREQ(getOpenGLExtensionName(337), "GL_WIN_specular_fog");
  EXPECT_EQ(getOpenGLExtensionName(338), nullptr);
  EXPECT_STREQ(getOpenGLEntryPointName(QGLF_ActiveTextureARB), "glActiveTextureARB");
  EXPECT_STREQ(getOpenGLEntryPointName(QGLF_ProvokingVertexEXT), "glProvokingVertexEXT");
  EXPECT_EQ(getOpenGLEntryPointName(QGLF_ENTRY_POINT_COUNT), nullptr);
}

// A GL implementation described by its answers. Like some real systems it hands out an
// address for any name it is asked for, unless told otherwise; the addresses are stand-ins
// that must never be called.
class FakeGL : public IGLQueries {
public:
  // This is the GL_VERSION answer. Tests overwrite it, null included, to describe a driver that
  // returns no text.
  const char* version = "2.1";
  const char* extensionList = "GL_ARB_multitexture";
  const char* glslVersion = "1.20";
  // When set, asking for GL_SHADING_LANGUAGE_VERSION answers null and leaves GL_INVALID_ENUM for
  // the next getError, instead of returning glslVersion.
  bool glslRejected = false;
  // These are the answers to getInteger. Any name not in the map answers 0.
  std::map<GLenum, GLint> integers = {{GL_MAX_TEXTURE_UNITS_ARB, 4}, {GL_MAX_LIGHTS, 8},
                                      {GL_MAX_CLIP_PLANES, 6},       {GL_AUX_BUFFERS, 0},
                                      {GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT, 16}};
  // This is the GL_ALIASED_POINT_SIZE_RANGE answer: the minimum, then the maximum.
  GLfloat pointSizes[2] = {1.0f, 255.0f};
  // getProcAddress answers null for these names, which makes them entry points the implementation
  // lacks.
  std::set<std::string> missing;
  // Every name asked of getProcAddress is recorded in call order, repeats included, so tests can
  // check which entry points the load looked up.
  std::vector<std::string> lookedUp;

  const char* getString(GLenum name) override {
    switch (name) {
      case GL_VERSION: return version;
      case GL_EXTENSIONS: return extensionList;
      case GL_SHADING_LANGUAGE_VERSION:
        if (glslRejected) {
          pendingError = GL_INVALID_ENUM;
          return nullptr;
        }
        return glslVersion;
      default: return nullptr;
    }
  }
  GLint getInteger(GLenum name) override {
    auto found = integers.find(name);
    return found == integers.end() ? 0 : found->second;
  }
  void getFloats(GLenum name, GLfloat* values) override {
    // Only the point size range writes into values. Any other name leaves the caller's array as it
    // was.
    if (name == GL_ALIASED_POINT_SIZE_RANGE) {
      values[0] = pointSizes[0];
      values[1] = pointSizes[1];
    }
  }
  // The pending error is handed out once and reset to GL_NO_ERROR, so a second getError reports no
  // error.
  GLenum getError() override { return std::exchange(pendingError, static_cast<GLenum>(GL_NO_ERROR)); }
  void* getProcAddress(const char* name) override {
    lookedUp.push_back(name);
    // Every name not in missing gets the same non-null address, that of addressStandIn.
    return missing.count(name) ? nullptr : static_cast<void*>(&addressStandIn);
  }

private:
  // This holds at most one error at a time, set only by a rejected GLSL version query.
  GLenum pendingError = GL_NO_ERROR;
  int addressStandIn = 0;
};

// These are the two warning texts whose presence or absence tells which path switched
// multitexturing off.
const char* const kOneUnitWarning = "Warning: OpenGL device only has one texture unit. Disabling multitexturing.";
const char* const kNoMultitextureWarning = "Failed to load OpenGL's multitexture extension, proceeding without.";

// The first argument of loadExtensions is what hasStencilBuffer reports here. The anisotropic
// extension is named in the list, so the 16 from GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT comes back.
TEST(GLExtensionsLoad, ReadsLimitsAndKeepsAtMostFourTextureUnits) {
  FakeGL gl;
  // The implementation reports 8 units, but getTextureUnitCount must still give 4.
  gl.integers[GL_MAX_TEXTURE_UNITS_ARB] = 8;
  gl.extensionList = "GL_ARB_multitexture GL_EXT_texture_filter_anisotropic";
  COpenGLExtensions extensions;
  extensions.loadExtensions(true, gl);

  EXPECT_EQ(extensions.getVersion(), 201);
  // The default GLSL text "1.20" gives 102, not 120, because the minor number is read as its first
  // digit only. "4.50" likewise gives 405 further down.
  EXPECT_EQ(extensions.getShadingLanguageVersion(), 102);
  EXPECT_EQ(extensions.getTextureUnitCount(), 4);
  EXPECT_TRUE(extensions.isMultitextureEnabled());
  EXPECT_TRUE(extensions.hasStencilBuffer());
  EXPECT_EQ(extensions.getLightCount(), 8);
  EXPECT_EQ(extensions.getClipPlaneCount(), 6);
  EXPECT_EQ(extensions.getAuxBufferCount(), 0);
  EXPECT_EQ(extensions.getMaxAnisotropy(), 16);
  EXPECT_EQ(extensions.getMinPointSize(), 1.0f);
  EXPECT_EQ(extensions.getMaxPointSize(), 255.0f);
}

// With one unit, multitexturing is switched off by the unit count rather than by a failed lookup,
// so only the one-unit warning is expected.
TEST(GLExtensionsLoad, OneTextureUnitSwitchesMultitexturingOff) {
  FakeGL gl;
  gl.integers[GL_MAX_TEXTURE_UNITS_ARB] = 1;
  LogCapture log;
  COpenGLExtensions extensions;
  extensions.loadExtensions(false, gl);

  // The entry point is still found and kept, even though the feature is off.
  EXPECT_TRUE(extensions.hasEntryPoint(QGLF_ActiveTextureARB));
  EXPECT_FALSE(extensions.isMultitextureEnabled());
  EXPECT_FALSE(extensions.supportsFeature(EVDF_MULTITEXTURE));
  EXPECT_EQ(extensions.getTextureUnitCount(), 1);
  EXPECT_TRUE(logged(log, ELL_WARNING, kOneUnitWarning));
  EXPECT_FALSE(logged(log, ELL_WARNING, kNoMultitextureWarning));
}

// A single missing multitexture entry point is enough to switch the feature off, and the other
// warning is logged instead.
TEST(GLExtensionsLoad, MissingMultitextureEntryPointSwitchesMultitexturingOff) {
  FakeGL gl;
  gl.missing.insert("glClientActiveTextureARB");
  LogCapture log;
  COpenGLExtensions extensions;
  extensions.loadExtensions(false, gl);

  EXPECT_FALSE(extensions.isMultitextureEnabled());
  EXPECT_FALSE(extensions.hasEntryPoint(QGLF_ClientActiveTextureARB));
  // Calls through a missing entry point are skipped, not made.
  extensions.extGlClientActiveTexture(GL_TEXTURE1_ARB);
  EXPECT_TRUE(logged(log, ELL_WARNING, kNoMultitextureWarning));
  EXPECT_FALSE(logged(log, ELL_WARNING, kOneUnitWarning));
}

// The version is 1.5 and two extensions are named. Lookups are then read back from gl.lookedUp.
TEST(GLExtensionsLoad, LooksUpOnlyWhatTheImplementationOffers) {
  FakeGL gl;
  gl.version = "1.5";
  gl.extensionList = "GL_ARB_multitexture GL_EXT_framebuffer_object";
  COpenGLExtensions extensions;
  extensions.loadExtensions(false, gl);

  // A set makes the checks independent of the order and the repeats of lookups.
  const std::set<std::string> lookedUp(gl.lookedUp.begin(), gl.lookedUp.end());
  EXPECT_TRUE(lookedUp.count("glActiveTextureARB"));
  EXPECT_TRUE(lookedUp.count("glGenFramebuffersEXT"));
  // glCompressedTexImage2D is not in the extension list, so this lookup follows the version
  // number.
  EXPECT_TRUE(lookedUp.count("glCompressedTexImage2D"));
  // GL 1.5 has no core separate stencil, and no shader or buffer extension was named.
  EXPECT_FALSE(lookedUp.count("glStencilFuncSeparate"));
  EXPECT_FALSE(lookedUp.count("glCreateShaderObjectARB"));
  EXPECT_FALSE(lookedUp.count("glGenBuffersARB"));
  EXPECT_FALSE(extensions.hasEntryPoint(QGLF_CreateShaderObjectARB));
  // Without its entry point, the call returns 0 instead of going through a null address.
  EXPECT_EQ(extensions.extGlCreateShaderObject(GL_VERTEX_SHADER_ARB), 0u);
}

// There are three cases. Without GL_ARB_shading_language_100 on 1.5 the result is 0. With that
// extension but a rejected version query the result is 100. On 4.5 the result is "4.50" read as
// 405.
TEST(GLExtensionsLoad, ShadingLanguageVersionOnlyWhereGLSLExists) {
  {
    // GL 1.5 without GL_ARB_shading_language_100.
    FakeGL gl;
    gl.version = "1.5.0";
    COpenGLExtensions extensions;
    extensions.loadExtensions(false, gl);
    EXPECT_EQ(extensions.getShadingLanguageVersion(), 0);
    EXPECT_FALSE(extensions.supportsFeature(EVDF_ARB_GLSL));
  }
  {
    FakeGL gl;
    gl.version = "1.5.0";
    gl.extensionList = "GL_ARB_multitexture GL_ARB_shading_language_100";
    // The GLSL query answers null with a pending GL_INVALID_ENUM, yet the extension alone is
    // expected to yield 100 and the feature.
    gl.glslRejected = true;
    COpenGLExtensions extensions;
    extensions.loadExtensions(false, gl);
    EXPECT_EQ(extensions.getShadingLanguageVersion(), 100);
    EXPECT_TRUE(extensions.supportsFeature(EVDF_ARB_GLSL));
  }
  {
    FakeGL gl;
    gl.version = "4.5 (Compatibility Profile) Mesa 22.3.6";
    gl.glslVersion = "4.50";
    COpenGLExtensions extensions;
    extensions.loadExtensions(false, gl);
    EXPECT_EQ(extensions.getShadingLanguageVersion(), 405);
    EXPECT_TRUE(extensions.supportsFeature(EVDF_ARB_GLSL));
  }
}

// "1.1.0" packs to 101, which is below 102, so the version warning is logged. With null version
// and extension texts, the load must still finish and report nothing found.
TEST(GLExtensionsLoad, OldVersionWarnsAndMissingTextsAreSurvived) {
  {
    FakeGL gl;
    gl.version = "1.1.0";
    LogCapture log;
    COpenGLExtensions extensions;
    extensions.loadExtensions(false, gl);
    EXPECT_EQ(extensions.getVersion(), 101);
    EXPECT_TRUE(logged(log, ELL_WARNING, "OpenGL driver version is not 1.2 or better."));
  }
  {
    FakeGL gl;
    gl.version = nullptr;
    gl.extensionList = nullptr;
    LogCapture log;
    COpenGLExtensions extensions;
    extensions.loadExtensions(false, gl);
    EXPECT_EQ(extensions.getVersion(), 0);
    for (u32 i = 0; i < QGL_EXTENSION_COUNT; ++i) EXPECT_FALSE(extensions.hasExtension(i)) << i;
    EXPECT_FALSE(extensions.isMultitextureEnabled());
    // The fake reports 4 units, but with no multitexture extension the count stays 1.
    EXPECT_EQ(extensions.getTextureUnitCount(), 1);
    EXPECT_TRUE(logged(log, ELL_WARNING, "OpenGL driver version is not 1.2 or better."));
    EXPECT_TRUE(logged(log, ELL_WARNING, kNoMultitextureWarning));
  }
}

// with names the listed extensions and passes true as the first argument. without has an empty
// list and passes false. Feature numbers are compared across the two loads.
TEST(GLExtensionsFeatures, FollowTheirExtensions) {
  FakeGL gl;
  gl.version = "1.5";
  gl.extensionList =
      "GL_ARB_multitexture GL_SGIS_generate_mipmap GL_ARB_vertex_program GL_ARB_fragment_program "
      "GL_ARB_texture_non_power_of_two GL_EXT_framebuffer_object GL_ARB_vertex_buffer_object GL_ARB_multisample";
  COpenGLExtensions with;
  with.loadExtensions(true, gl);
  FakeGL bare;
  bare.version = "1.5";
  bare.extensionList = "";
  COpenGLExtensions without;
  without.loadExtensions(false, bare);

  // These five features hold for both loads, whatever extensions are named.
  for (s32 always : {0, 3, 4, 20, 25}) {
    EXPECT_TRUE(with.supportsFeature(always)) << always;
    EXPECT_TRUE(without.supportsFeature(always)) << always;
  }
  // These features hold only when their extensions are named.
  for (s32 feature : {2, 5, 6, 16, 17, 21, 22, 23, 24}) {
    EXPECT_TRUE(with.supportsFeature(feature)) << feature;
    EXPECT_FALSE(without.supportsFeature(feature)) << feature;
  }
  // These stay false even for the fully equipped load, -1 included.
  for (s32 never : {-1, 1, 7, 15, 19, 26}) EXPECT_FALSE(with.supportsFeature(never)) << never;
}

}  // namespace
