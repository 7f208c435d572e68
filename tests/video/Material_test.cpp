// SMaterial and SMaterialLayer: defaults, the comparison drivers use to skip state changes
// (limited to the layers in use), setFlag, the copy rules with their texture-matrix handling,
// and the names of the material types.
#include "engine/video/Material.h"

#include <gtest/gtest.h>

#include <functional>
#include <string>

#include "engine/video/Texture.h"

using namespace quarl;
using namespace quarl::video;

namespace {

// Materials only keep the pointer; nothing is ever asked of the object.
class FakeImageTexture : public IImageTexture {
public:
  // The tests below only store this object's address in a layer and compare it, so these null
  // results are never read.
  IContentObject* cloneContent() override { return nullptr; }
  ITexture* getTexture() const override { return nullptr; }
};

}  // namespace

// These defaults are what the later tests build on. For example, textureLayerCount of 4 means
// comparisons, copies and setFlag cover every layer unless a test lowers the count. 15 is also the
// value setFlag(EMF_COLOR_MASK, true) writes.
TEST(Material, Defaults) {
  const SMaterial m;
  EXPECT_EQ(m.materialType, EMT_SOLID);
  EXPECT_EQ(m.ambientColor.value, 0xFFFFFFFFu);
  EXPECT_EQ(m.diffuseColor.value, 0xFFFFFFFFu);
  EXPECT_EQ(m.emissiveColor.value, 0u);
  EXPECT_EQ(m.specularColor.value, 0xFFFFFFFFu);
  EXPECT_EQ(m.shininess, 0.0f);
  EXPECT_EQ(m.thickness, 1.0f);
  EXPECT_EQ(m.textureLayerCount, 4u);
  EXPECT_EQ(m.colorMask, 15);
  EXPECT_EQ(m.colorMaterial, ECM_DIFFUSE);
  EXPECT_EQ(m.depthTest, ECFN_LESS_EQUAL);
  EXPECT_EQ(m.antiAliasing, 5);
  EXPECT_TRUE(m.gouraudShading && m.lighting && m.depthWrite && m.backFaceCulling);
  EXPECT_FALSE(m.wireframe || m.pointCloud || m.frontFaceCulling || m.fog || m.normalizeNormals ||
               m.additiveBlending);
  for (const SMaterialLayer& layer : m.textureLayers) {
    EXPECT_EQ(layer.texture, nullptr);
    EXPECT_EQ(layer.textureMatrix, nullptr);
    EXPECT_EQ(layer.wrapMode, ETW_REPEAT);
    EXPECT_TRUE(layer.bilinearFilter);
    EXPECT_FALSE(layer.trilinearFilter);
    EXPECT_EQ(layer.anisotropicFilter, 0);
    EXPECT_EQ(layer.lodBias, 0);
    // The layer is const here and textureMatrix is null, yet the getter still yields an identity
    // matrix.
    EXPECT_TRUE(layer.getTextureMatrix().isIdentity());
  }
}

// Each entry changes one field away from its default, and the loop checks both operators in both
// directions. A field left out of == or != fails with the entry's name. The layer entries use
// indexes 0 to 3, which count only because the default textureLayerCount is 4. The "layer matrix"
// entry only calls the writable getter: allocating an identity matrix is enough, since matrices
// compare by pointer.
TEST(Material, EveryComparedFieldMakesMaterialsDiffer) {
  FakeImageTexture texture;
  const std::pair<const char*, std::function<void(SMaterial&)>> changes[] = {
      {"type", [](SMaterial& m) { m.materialType = EMT_SPRITE_COLOR_MODULATE; }},
      {"ambient", [](SMaterial& m) { m.ambientColor = SColor(1u); }},
      {"diffuse", [](SMaterial& m) { m.diffuseColor = SColor(1u); }},
      {"emissive", [](SMaterial& m) { m.emissiveColor = SColor(1u); }},
      {"specular", [](SMaterial& m) { m.specularColor = SColor(1u); }},
      {"shininess", [](SMaterial& m) { m.shininess = 1.0f; }},
      {"param", [](SMaterial& m) { m.materialTypeParam = 0.5f; }},
      {"param2", [](SMaterial& m) { m.materialTypeParam2 = 0.5f; }},
      {"thickness", [](SMaterial& m) { m.thickness = 2.0f; }},
      {"wireframe", [](SMaterial& m) { m.wireframe = true; }},
      {"point cloud", [](SMaterial& m) { m.pointCloud = true; }},
      {"gouraud", [](SMaterial& m) { m.gouraudShading = false; }},
      {"lighting", [](SMaterial& m) { m.lighting = false; }},
      {"depth test", [](SMaterial& m) { m.depthTest = ECFN_ALWAYS; }},
      {"depth write", [](SMaterial& m) { m.depthWrite = false; }},
      {"back-face culling", [](SMaterial& m) { m.backFaceCulling = false; }},
      {"front-face culling", [](SMaterial& m) { m.frontFaceCulling = true; }},
      {"fog", [](SMaterial& m) { m.fog = true; }},
      {"normalize", [](SMaterial& m) { m.normalizeNormals = true; }},
      {"additive", [](SMaterial& m) { m.additiveBlending = true; }},
      {"anti-aliasing", [](SMaterial& m) { m.antiAliasing = 0; }},
      {"colour mask", [](SMaterial& m) { m.colorMask = ECP_RED; }},
      {"layer count", [](SMaterial& m) { m.textureLayerCount = 3; }},
      {"colour material", [](SMaterial& m) { m.colorMaterial = ECM_NONE; }},
      {"layer texture", [&texture](SMaterial& m) { m.textureLayers[3].texture = &texture; }},
      {"layer wrap", [](SMaterial& m) { m.textureLayers[2].wrapMode = ETW_MIRROR; }},
      {"layer bilinear", [](SMaterial& m) { m.textureLayers[1].bilinearFilter = false; }},
      {"layer trilinear", [](SMaterial& m) { m.textureLayers[0].trilinearFilter = true; }},
      {"layer anisotropic", [](SMaterial& m) { m.textureLayers[0].anisotropicFilter = 8; }},
      {"layer lod bias", [](SMaterial& m) { m.textureLayers[0].lodBias = -2; }},
      {"layer matrix", [](SMaterial& m) { m.textureLayers[0].getTextureMatrix(); }},
  };
  // Two default materials hold null matrix pointers in every layer, so they compare equal.
  EXPECT_TRUE(SMaterial() == SMaterial());
  EXPECT_FALSE(SMaterial() != SMaterial());
  // A fresh material per entry keeps one change from hiding or adding to another.
  for (const auto& [name, change] : changes) {
    SMaterial changed;
    change(changed);
    EXPECT_TRUE(changed != SMaterial()) << name;
    EXPECT_TRUE(SMaterial() != changed) << name;
    EXPECT_FALSE(changed == SMaterial()) << name;
  }
}

TEST(Material, ComparisonCoversOnlyTheLeftOperandsLayersInUse) {
  FakeImageTexture texture;
  SMaterial a;
  SMaterial b;
  // With both counts at 2, only layers 0 and 1 are compared. The texture set on layer 3 and the
  // matrix allocated on layer 2 are not looked at.
  a.textureLayerCount = b.textureLayerCount = 2;
  b.textureLayers[3].texture = &texture;
  b.textureLayers[2].getTextureMatrix();
  EXPECT_FALSE(a != b);
  EXPECT_FALSE(b != a);

  // Layer 1 is within the count, so this difference is seen.
  b.textureLayers[1].texture = &texture;
  EXPECT_TRUE(a != b);

  // A count beyond the four layers compares the four there are.
  a.textureLayerCount = b.textureLayerCount = 9;
  b.textureLayers[1].texture = nullptr;
  EXPECT_TRUE(a != b);
}

TEST(Material, TextureMatricesCompareByPointerNotContents) {
  SMaterialLayer a;
  SMaterialLayer b;
  a.getTextureMatrix();
  b.getTextureMatrix();
  // Identical identity contents still make the layers differ, because the comparison sees two
  // different pointers.
  EXPECT_TRUE(a != b);  // two identity matrices, two allocations
  EXPECT_FALSE(a != a);
}

TEST(Material, SetFlagSwitchesTheFieldBothWays) {
  struct Case {
    u32 flag;
    // Reads the field as s32 so bool and enum fields can share one table; whenTrue and whenFalse
    // are what setFlag must leave there.
    std::function<s32(const SMaterial&)> field;
    s32 whenTrue;
    s32 whenFalse;
  };
  const Case cases[] = {
      {EMF_WIREFRAME, [](const SMaterial& m) { return m.wireframe; }, 1, 0},
      {EMF_POINT_CLOUD, [](const SMaterial& m) { return m.pointCloud; }, 1, 0},
      {EMF_GOURAUD_SHADING, [](const SMaterial& m) { return m.gouraudShading; }, 1, 0},
      {EMF_LIGHTING, [](const SMaterial& m) { return m.lighting; }, 1, 0},
      {EMF_DEPTH_TEST, [](const SMaterial& m) { return m.depthTest; }, ECFN_LESS_EQUAL, ECFN_OFF},
      {EMF_DEPTH_WRITE, [](const SMaterial& m) { return m.depthWrite; }, 1, 0},
      {EMF_BACK_FACE_CULLING, [](const SMaterial& m) { return m.backFaceCulling; }, 1, 0},
      {EMF_FRONT_FACE_CULLING, [](const SMaterial& m) { return m.frontFaceCulling; }, 1, 0},
      {EMF_FOG, [](const SMaterial& m) { return m.fog; }, 1, 0},
      {EMF_NORMALIZE_NORMALS, [](const SMaterial& m) { return m.normalizeNormals; }, 1, 0},
      {EMF_ANTI_ALIASING, [](const SMaterial& m) { return m.antiAliasing; }, 1, 0},
      {EMF_COLOR_MASK, [](const SMaterial& m) { return m.colorMask; }, 15, 0},
      {EMF_COLOR_MATERIAL, [](const SMaterial& m) { return m.colorMaterial; }, ECM_DIFFUSE, ECM_NONE},
  };
  for (const Case& c : cases) {
    SMaterial m;
    // Start from a value that neither setting produces, where the field allows one.
    m.depthTest = ECFN_GREATER;
    m.antiAliasing = 16;
    m.colorMask = ECP_BLUE;
    m.colorMaterial = ECM_SPECULAR;
    // True is set first and false second, so each call must overwrite what the previous one wrote.
    m.setFlag(c.flag, true);
    EXPECT_EQ(c.field(m), c.whenTrue) << "flag " << c.flag;
    m.setFlag(c.flag, false);
    EXPECT_EQ(c.field(m), c.whenFalse) << "flag " << c.flag;
  }
}

TEST(Material, LayerFlagsReachTheLayersInUseOnlyExceptAnisotropy) {
  SMaterial m;
  // Only layer 0 is in use, so the per-layer flags below should touch layer 0 alone.
  m.textureLayerCount = 1;
  m.setFlag(EMF_BILINEAR_FILTER, false);
  m.setFlag(EMF_TRILINEAR_FILTER, true);
  m.setFlag(EMF_TEXTURE_WRAP, true);
  m.setFlag(EMF_ANISOTROPIC_FILTER, true);
  EXPECT_FALSE(m.textureLayers[0].bilinearFilter);
  EXPECT_TRUE(m.textureLayers[0].trilinearFilter);
  EXPECT_EQ(m.textureLayers[0].wrapMode, ETW_CLAMP);
  for (u32 i = 1; i < 4; ++i) {
    EXPECT_TRUE(m.textureLayers[i].bilinearFilter) << i;
    EXPECT_FALSE(m.textureLayers[i].trilinearFilter) << i;
    EXPECT_EQ(m.textureLayers[i].wrapMode, ETW_REPEAT) << i;
  }
  // Anisotropy ignores the count: all four layers get 255 for true and 0 for false.
  for (const SMaterialLayer& layer : m.textureLayers) EXPECT_EQ(layer.anisotropicFilter, 255);

  m.setFlag(EMF_TEXTURE_WRAP, false);
  m.setFlag(EMF_ANISOTROPIC_FILTER, false);
  EXPECT_EQ(m.textureLayers[0].wrapMode, ETW_REPEAT);
  for (const SMaterialLayer& layer : m.textureLayers) EXPECT_EQ(layer.anisotropicFilter, 0);

  // A count beyond four stays within the four layers.
  m.textureLayerCount = 100;
  m.setFlag(EMF_BILINEAR_FILTER, false);
  for (const SMaterialLayer& layer : m.textureLayers) EXPECT_FALSE(layer.bilinearFilter);
}

TEST(Material, SetFlagIgnoresCombinedAndUnknownFlags) {
  // 0x3 and 0x4001 have two bits set, 0 has none, and the other two are single bits that setFlag
  // does not handle. Each must leave the material equal to a default one.
  for (u32 flag : {0x3u, 0x0u, 0x20000u, 0x80000000u, 0x4001u}) {
    for (bool value : {true, false}) {
      SMaterial m;
      m.setFlag(flag, value);
      // Comparing against a default also catches an allocated texture matrix, since matrices
      // compare by pointer.
      EXPECT_FALSE(m != SMaterial()) << "flag " << flag << " " << value;
    }
  }
}

TEST(Material, CopyTakesOnlyTheSourcesLayersInUse) {
  FakeImageTexture first;
  FakeImageTexture second;

  SMaterial target;
  for (SMaterialLayer& layer : target.textureLayers) {
    layer.texture = &second;
    layer.wrapMode = ETW_MIRROR;
  }
  // This keeps layer 2's allocated matrix so the test can check that assignment leaves it in
  // place.
  matrix4* kept = &target.textureLayers[2].getTextureMatrix();

  SMaterial source;
  source.textureLayerCount = 1;
  source.materialType = EMT_SPRITE_COLOR_ADD;
  source.thickness = 3.0f;
  source.additiveBlending = true;
  source.depthTest = ECFN_ALWAYS;
  source.textureLayers[0].texture = &first;
  source.textureLayers[0].lodBias = 3;
  source.textureLayers[1].trilinearFilter = true;  // beyond the count: not copied

  // The count and every scalar come from the source, but only source layer 0 is copied because the
  // source count is 1.
  target = source;
  EXPECT_EQ(target.textureLayerCount, 1u);
  EXPECT_EQ(target.materialType, EMT_SPRITE_COLOR_ADD);
  EXPECT_EQ(target.thickness, 3.0f);
  EXPECT_TRUE(target.additiveBlending);
  EXPECT_EQ(target.depthTest, ECFN_ALWAYS);
  EXPECT_EQ(target.textureLayers[0].texture, &first);
  // Layer 0's wrap mode becomes the source's default ETW_REPEAT, overwriting the target's
  // ETW_MIRROR, because the whole layer is copied.
  EXPECT_EQ(target.textureLayers[0].wrapMode, ETW_REPEAT);
  EXPECT_EQ(target.textureLayers[0].lodBias, 3);
  for (u32 i = 1; i < 4; ++i) {
    EXPECT_EQ(target.textureLayers[i].texture, &second) << i;
    EXPECT_EQ(target.textureLayers[i].wrapMode, ETW_MIRROR) << i;
    EXPECT_FALSE(target.textureLayers[i].trilinearFilter) << i;
  }
  // Layers 1 to 3 keep the target's own values, including this matrix pointer.
  EXPECT_EQ(target.textureLayers[2].textureMatrix, kept);
  // Equal only because the comparison covers the single layer now in use. Layers 1 to 3 still
  // differ from the source.
  EXPECT_FALSE(target != source);

  // The copy constructor starts from defaults, so the layers it does not copy are default.
  SMaterial copy(target);
  EXPECT_EQ(copy.textureLayers[0].texture, &first);
  EXPECT_EQ(copy.textureLayers[1].texture, nullptr);
  EXPECT_EQ(copy.textureLayers[2].textureMatrix, nullptr);
}

TEST(Material, CopyOntoItselfChangesNothing) {
  SMaterial m;
  m.shininess = 4.0f;
  matrix4* matrix = &m.textureLayers[0].getTextureMatrix();
  (*matrix)[12] = 5.0f;
  const SMaterial& alias = m;
  m = alias;
  // Both the pointer and the stored value survive assigning the material to itself.
  EXPECT_EQ(m.textureLayers[0].textureMatrix, matrix);
  EXPECT_EQ((*m.textureLayers[0].textureMatrix)[12], 5.0f);
  EXPECT_EQ(m.shininess, 4.0f);
}

TEST(Material, LayerCopyFollowsTheSourcesTextureMatrix) {
  matrix4 moved;
  // Translating by (1, 2, 3) gives a matrix whose identity flag is false, so the flag copy can be
  // checked.
  moved.setTranslation(vector3df(1, 2, 3));

  // Only the source has one: a new matrix with its values and flag.
  SMaterialLayer source;
  source.setTextureMatrix(moved);
  SMaterialLayer target;
  target = source;
  ASSERT_NE(target.textureMatrix, nullptr);
  // The target gets its own allocation rather than sharing the source's pointer.
  EXPECT_NE(target.textureMatrix, source.textureMatrix);
  EXPECT_EQ(target.getTextureMatrix().getTranslation().x, 1.0f);
  EXPECT_FALSE(target.textureMatrix->getIdentityFlag());

  // Both have one: the target's matrix is reused, values and flag copied.
  matrix4* targetsOwn = target.textureMatrix;
  source.setTextureMatrix(matrix4());
  target = source;
  // With both sides holding a matrix, no new allocation is made; only the values and the identity
  // flag are copied.
  EXPECT_EQ(target.textureMatrix, targetsOwn);
  EXPECT_TRUE(target.textureMatrix->getIdentityFlag());
  EXPECT_EQ((*target.textureMatrix)[12], 0.0f);

  // The source has none: the target's is freed.
  target = SMaterialLayer();
  EXPECT_EQ(target.textureMatrix, nullptr);
  EXPECT_TRUE(target.getTextureMatrix().getIdentityFlag());
  // The target is non-const, so this getter allocates an identity matrix.
  EXPECT_NE(target.textureMatrix, nullptr);  // the writable getter creates one
}

TEST(Material, TypeAndWrapNames) {
  const char* const expected[] = {
      "solid",
      "solid_2layer",
      "lightmap",
      "lightmap_add",
      "lightmap_m2",
      "lightmap_m4",
      "lightmap_light",
      "lightmap_light_m2",
      "lightmap_light_m4",
      "detail_map",
      "sphere_map",
      "reflection_2layer",
      "trans_add",
      "trans_alphach",
      "trans_alphach_ref",
      "trans_vertex_alpha",
      "trans_reflection_2layer",
      "normalmap_solid",
      "normalmap_trans_add",
      "normalmap_trans_vertexalpha",
      "parallaxmap_solid",
      "parallaxmap_trans_add",
      "parallaxmap_trans_vertexalpha",
      "onetexture_blend",
      "sprite_color_modulate",
      "sprite_color_add",
      "sprite_2t_alpha_modulate_color_modulate",
      "sprite_2t_alpha_modulate_color_add",
      "sprite_2t_alpha_modulate_color2",
  };
  // The count is tied to the table length, so a new built-in type will not compile until a name is
  // added here.
  static_assert(sizeof expected / sizeof expected[0] == kBuiltInMaterialTypeCount);
  for (s32 type = 0; type < static_cast<s32>(kBuiltInMaterialTypeCount); ++type) {
    ASSERT_NE(getMaterialTypeName(type), nullptr) << type;
    EXPECT_EQ(std::string(getMaterialTypeName(type)), expected[type]) << type;
  }
  EXPECT_EQ(getMaterialTypeName(-1), nullptr);
  // 29 is the first index past the 29 built-in names, so this checks the upper bound as -1 checks
  // the lower.
  EXPECT_EQ(getMaterialTypeName(29), nullptr);
  // Looking the name up through the enum value confirms that the enum order matches the name
  // table.
  EXPECT_EQ(std::string(getMaterialTypeName(EMT_SPRITE_COLOR_MODULATE)), "sprite_color_modulate");

  const char* const wraps[] = {"texture_clamp_repeat", "texture_clamp_clamp", "texture_clamp_clamp_to_edge",
                               "texture_clamp_clamp_to_border", "texture_clamp_mirror"};
  for (u32 wrap = 0; wrap < 5; ++wrap) EXPECT_EQ(std::string(getTextureWrapName(wrap)), wraps[wrap]);
  // Index 5 is one past the five wrap names.
  EXPECT_EQ(getTextureWrapName(5), nullptr);
}

TEST(Material, RendererBaseDefaults) {
  CMaterialRenderer* renderer = new CMaterialRenderer();
  // The base renderer accepts drawing even with null services and reports itself opaque with
  // support level 0.
  EXPECT_TRUE(renderer->prepareDraw(nullptr, EVT_STANDARD));
  EXPECT_TRUE(renderer->prepareDrawReserved(0, 0));
  EXPECT_FALSE(renderer->isTransparent());
  EXPECT_EQ(renderer->getSupportLevel(), 0);
  IMaterialRenderer* asInterface = renderer;
  // The only reference is released through the interface pointer, and drop is expected to return
  // true.
  EXPECT_TRUE(asInterface->drop());
}
