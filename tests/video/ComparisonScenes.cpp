#include "tests/video/ComparisonScenes.h"

#include <cstdio>

#include <fstream>

#include "engine/core/ContentObject.h"

#include "engine/core/ContentKey.h"
#include "engine/video/Image.h"
#include "engine/video/Material.h"
#include "engine/video/VideoDriver.h"

namespace quarl::test {

video::SMaterial flatMaterial(s32 type) {
  video::SMaterial material;
  material.materialType = type;
  material.lighting = false;
  material.backFaceCulling = false;
  material.textureLayerCount = 1;
  material.textureLayers[0].bilinearFilter = false;
  return material;
}

namespace {

void blendedQuads(video::IVideoDriver* driver, video::ITexture*) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFF2040C0u), recti(4, 4, 40, 30), nullptr);
  driver->setMaterial(flatMaterial(video::EMT_TRANSPARENT_VERTEX_ALPHA));
  driver->draw2DRectangle(SColor(0x80FF8000u), recti(20, 12, 60, 44), nullptr);
  driver->draw2DRectangle(SColor(0x40FFFFFFu), recti(0, 36, 30, 48), nullptr);
}

void gouraudQuad(video::IVideoDriver* driver, video::ITexture*) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  // Red grows to the right and blue downwards, so the colour is linear over the whole quad and
  // the same whichever diagonal a driver cuts the quad along (Direct3D and Mesa's quads differ).
  driver->draw2DRectangle(recti(8, 6, 56, 42), SColor(0xFF000000u), SColor(0xFFFF0000u), SColor(0xFF0000FFu),
                          SColor(0xFFFF00FFu), nullptr);
  driver->draw2DRectangle(recti(0, 0, 6, 48), SColor(0xFF20C040u), SColor(0xFF20C040u), SColor(0xFFE0FF80u),
                          SColor(0xFFE0FF80u), nullptr);
}

void lines(video::IVideoDriver* driver, video::ITexture*) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DLine(vector2d<s32>(5, 6), vector2d<s32>(5, 40), SColor(0xFF00FFFFu));
  driver->draw2DLine(vector2d<s32>(50, 4), vector2d<s32>(50, 30), SColor(0xFFFF8000u));
  // Corners on pixel centres and a closing diagonal that never passes a pixel edge exactly, so
  // no rasterizer has a tie to break. Vertical segments run downwards: one that runs upwards
  // loses its first pixel under Wine, which renders with y flipped, so the line rule's
  // half-open ends fall the other way.
  const SColor magenta(0xFFFF00FFu);
  const video::S2DVertex loop[3] = {video::S2DVertex(20.5f, 20.5f, 0, magenta, 0, 0),
                                    video::S2DVertex(20.5f, 32.5f, 0, magenta, 0, 0),
                                    video::S2DVertex(40.5f, 32.5f, 0, magenta, 0, 0)};
  const u16 indices[3] = {0, 1, 2};
  driver->drawVertexPrimitiveList(loop, 3, indices, 3, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_LINE_LOOP);
  const video::S2DVertex strip[3] = {video::S2DVertex(10.5f, 41.5f, 0, SColor(0xFFFFFFFFu), 0, 0),
                                     video::S2DVertex(30.5f, 41.5f, 0, SColor(0xFF8080FFu), 0, 0),
                                     video::S2DVertex(30.5f, 44.5f, 0, SColor(0xFF8080FFu), 0, 0)};
  driver->drawVertexPrimitiveList(strip, 3, nullptr, 2, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_LINE_STRIP);
}

void horizontalLines(video::IVideoDriver* driver, video::ITexture*) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DLine(vector2d<s32>(2, 2), vector2d<s32>(60, 2), SColor(0xFFFFFF00u));
  driver->draw2DLine(vector2d<s32>(10, 30), vector2d<s32>(40, 30), SColor(0xFF00FF80u));
}

void clippedRectangles(video::IVideoDriver* driver, video::ITexture*) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  const recti clip(10, 8, 50, 40);
  driver->draw2DRectangle(SColor(0xFF80FF40u), recti(0, 0, 30, 20), &clip);
  driver->draw2DRectangle(SColor(0xFFC000C0u), recti(40, 30, 70, 60), &clip);
  // Wholly outside the clip: nothing.
  driver->draw2DRectangle(SColor(0xFFFFFFFFu), recti(52, 0, 60, 6), &clip);
}

void clippedImage(video::IVideoDriver* driver, video::ITexture* texture) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFF404040u), recti(0, 24, 64, 48), nullptr);
  const recti whole(0, 0, 8, 8);
  const recti clip(2, 12, 30, 40);
  // Cut on the left and at the top by the clip rectangle.
  driver->draw2DImage(texture, vector2d<s32>(-3, 10), whole, &clip, SColor(0xFFFFFFFFu), true);
  // Past the right and bottom edges of the target.
  driver->draw2DImage(texture, vector2d<s32>(60, 44), whole, nullptr, SColor(0xFFFFFFFFu), true);
  // A part of the picture, without its alpha, tinted and translucent.
  driver->draw2DImage(texture, vector2d<s32>(40, 20), recti(2, 2, 8, 6), nullptr, SColor(0x80FFFF00u), false);
  driver->draw2DImage(texture, vector2d<s32>(20, 30), whole, nullptr, SColor(0xFFFFFFFFu), false);
}

// A material layer's texture object around one driver texture (not owned).
class LayerTexture : public video::IImageTexture {
public:
  explicit LayerTexture(video::ITexture* texture) : texture(texture) {}
  IContentObject* cloneContent() override { return nullptr; }
  video::ITexture* getTexture() const override { return texture; }

private:
  video::ITexture* texture;
};

// Quads of the picture through the vertex-array draw, as the quad batch draws sprites: scaled
// up twice with point sampling, tinted, translucent, and added.
void texturedSprites(video::IVideoDriver* driver, video::ITexture* texture) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFF3060A0u), recti(0, 0, 64, 24), nullptr);
  LayerTexture layer(texture);
  video::SMaterial sprite = flatMaterial(video::EMT_SPRITE_COLOR_MODULATE);
  sprite.textureLayers[0].texture = &layer;
  const u16 indices[6] = {0, 1, 2, 0, 2, 3};
  auto quad = [&](f32 x, f32 y, f32 size, SColor color) {
    const video::S2DVertex vertices[4] = {
        video::S2DVertex(x, y, 0, color, 0, 0), video::S2DVertex(x + size, y, 0, color, 1, 0),
        video::S2DVertex(x + size, y + size, 0, color, 1, 1), video::S2DVertex(x, y + size, 0, color, 0, 1)};
    driver->drawVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD, video::EIT_16BIT,
                                    video::EPT_TRIANGLES);
  };
  driver->setMaterial(sprite);
  quad(4, 4, 16, SColor(0xFFFFFFFFu));
  quad(24, 4, 16, SColor(0xFFFF8040u));
  quad(44, 16, 16, SColor(0x80FFFFFFu));
  sprite.additiveBlending = true;
  driver->setMaterial(sprite);
  quad(8, 28, 16, SColor(0xFFFFFFFFu));
  sprite.materialType = video::EMT_SPRITE_COLOR_ADD;
  sprite.additiveBlending = false;
  driver->setMaterial(sprite);
  quad(32, 30, 8, SColor(0xFF204080u));
  // The texture leaves with the material.
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
}

// A quad of the texture at (x, y), size pixels wide, through the vertex-array draw.
void textureQuad(video::IVideoDriver* driver, f32 x, f32 y, f32 size, SColor color) {
  const u16 indices[6] = {0, 1, 2, 0, 2, 3};
  const video::S2DVertex vertices[4] = {
      video::S2DVertex(x, y, 0, color, 0, 0), video::S2DVertex(x + size, y, 0, color, 1, 0),
      video::S2DVertex(x + size, y + size, 0, color, 1, 1), video::S2DVertex(x, y + size, 0, color, 0, 1)};
  driver->drawVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD, video::EIT_16BIT, video::EPT_TRIANGLES);
}

// The texture under the translucent material types over a striped ground: added, and blended
// by its alpha channel past a low reference. (Its translucent column has alpha 0x80: Direct3D's
// middle reference 127 keeps it, OpenGL's 0.5 does not, so the middle reference is left out.)
void translucentMaterials(video::IVideoDriver* driver, video::ITexture* texture) {
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DRectangle(SColor(0xFF806020u), recti(0, 0, 64, 16), nullptr);
  driver->draw2DRectangle(SColor(0xFF204080u), recti(0, 16, 64, 32), nullptr);
  LayerTexture layer(texture);
  const struct {
    s32 type;
    f32 parameter;
    f32 x, y;
  } quads[] = {{video::EMT_TRANSPARENT_ADD_COLOR, 0.0f, 4, 4},
               // Alpha 0x80 stays, 0 goes: the reference lies between.
               {video::EMT_TRANSPARENT_ALPHA_CHANNEL, 0.25f, 44, 12},
               {video::EMT_TRANSPARENT_ADD_COLOR, 0.0f, 12, 28}};
  for (const auto& q : quads) {
    video::SMaterial material = flatMaterial(q.type);
    material.materialTypeParam = q.parameter;
    material.textureLayers[0].texture = &layer;
    driver->setMaterial(material);
    textureQuad(driver, q.x, q.y, 16, SColor(0xFFFFFFFFu));
  }
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
}

// One picture in each image format the engine knows, drawn at its size. Channels are 0 or 255
// only: every format holds them exactly, whichever a driver falls back to.
void textureFormats(video::IVideoDriver* driver, video::ITexture*) {
  const video::ColorFormat formats[] = {video::ECF_A1R5G5B5, video::ECF_A4R4G4B4, video::ECF_R5G6B5,
                                        video::ECF_R8G8B8, video::ECF_A8R8G8B8};
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  s32 x = 2;
  for (video::ColorFormat format : formats) {
    auto* image = new video::CImage(ContentKey(), format, dimension2d<u32>(8, 12));
    for (u32 py = 0; py < 12; ++py)
      for (u32 px = 0; px < 8; ++px) {
        const u32 pattern = (px + 2 * py + static_cast<u32>(format)) % 7 + 1;
        image->setPixel(px, py, SColor(0xFF, pattern & 1 ? 0xFF : 0, pattern & 2 ? 0xFF : 0, pattern & 4 ? 0xFF : 0));
      }
    video::ITexture* texture = driver->createTextureFromImage(image);
    image->drop();
    if (!texture) continue;
    driver->draw2DImage(texture, vector2d<s32>(x, 4), recti(0, 0, 8, 12), nullptr, SColor(0xFFFFFFFFu), false);
    // Twice as large, point sampled.
    driver->draw2DImage(texture, recti(x, 20, x + 8, 44), recti(0, 0, 4, 12), nullptr, nullptr, false);
    texture->drop();
    x += 12;
  }
}

// A mip-mapped picture of 4 x 4 blocks drawn a quarter of its size: every level holds the
// blocks' colours exactly, so the picture is the same whichever level a driver samples.
void mipMappedSmall(video::IVideoDriver* driver, video::ITexture*) {
  const bool mipMaps = driver->getTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS);
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, true);
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(64, 64));
  for (u32 y = 0; y < 64; ++y)
    for (u32 x = 0; x < 64; ++x)
      image->setPixel(x, y, SColor(0xFF, (x / 4) * 16, (y / 4) * 16, ((x / 4 + y / 4) % 2) * 0xFF));
  video::ITexture* texture = driver->createTextureFromImage(image);
  image->drop();
  driver->setTextureCreationFlag(video::ETCF_CREATE_MIP_MAPS, mipMaps);
  if (!texture) return;
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  driver->draw2DImage(texture, recti(4, 4, 20, 20), recti(0, 0, 64, 64), nullptr, nullptr, false);
  driver->draw2DImage(texture, recti(30, 10, 62, 42), recti(0, 0, 64, 64), nullptr, nullptr, false);
  texture->drop();
}

// A picture drawn into a render target, then drawn back: as an image, a part of it twice as
// large, and as a material's texture. Nothing in it is symmetric, so a flip shows.
void renderTargetDrawnBack(video::IVideoDriver* driver, video::ITexture* texture) {
  video::ITexture* target = driver->createRenderTargetTexture(dimension2d<u32>(32, 24), video::ECF_A8R8G8B8);
  if (!target) return;
  driver->setMaterial(flatMaterial(video::EMT_SOLID));
  if (driver->setRenderTarget(target, true, true, SColor(0xFF202020u))) {
    driver->draw2DRectangle(SColor(0xFFFF4000u), recti(0, 0, 32, 4), nullptr);
    driver->draw2DRectangle(SColor(0xFF00C0FFu), recti(20, 14, 30, 22), nullptr);
    // Only opaque texels: what alpha a target keeps of a translucent texel differs by driver,
    // and the material draw below blends by it.
    driver->draw2DImage(texture, vector2d<s32>(2, 6), recti(0, 4, 7, 8), nullptr, SColor(0xFFFFFFFFu), false);
    driver->setRenderTarget(static_cast<video::ITexture*>(nullptr), false, false, SColor(0u));
    // The material draw comes first: it gives the target point sampling, which the image
    // operations (setting their filter before binding their texture) leave as it is.
    LayerTexture layer(target);
    video::SMaterial sprite = flatMaterial(video::EMT_SPRITE_COLOR_MODULATE);
    sprite.textureLayers[0].texture = &layer;
    driver->setMaterial(sprite);
    const SColor white(0xFFFFFFFFu);
    const video::S2DVertex vertices[4] = {
        video::S2DVertex(0, 24, 0, white, 0, 0), video::S2DVertex(32, 24, 0, white, 1, 0),
        video::S2DVertex(32, 48, 0, white, 1, 1), video::S2DVertex(0, 48, 0, white, 0, 1)};
    const u16 indices[6] = {0, 1, 2, 0, 2, 3};
    driver->drawVertexPrimitiveList(vertices, 4, indices, 2, video::EVT_STANDARD, video::EIT_16BIT,
                                    video::EPT_TRIANGLES);
    driver->setMaterial(flatMaterial(video::EMT_SOLID));
    driver->draw2DImage(target, vector2d<s32>(0, 0), recti(0, 0, 32, 24), nullptr, SColor(0xFFFFFFFFu), false);
    driver->draw2DImage(target, recti(32, 0, 64, 32), recti(0, 0, 16, 16), nullptr, nullptr, false);
  }
  target->drop();
}

}  // namespace

const std::vector<ComparisonScene>& comparisonScenes() {
  static const std::vector<ComparisonScene> scenes = {{"blended_quads", &blendedQuads},
                                                      {"gouraud_quad", &gouraudQuad},
                                                      {"lines", &lines},
                                                      {"horizontal_lines", &horizontalLines, 1},
                                                      {"clipped_rectangles", &clippedRectangles},
                                                      {"clipped_image", &clippedImage},
                                                      {"textured_sprites", &texturedSprites},
                                                      {"translucent_materials", &translucentMaterials},
                                                      {"texture_formats", &textureFormats, 0, {recti(0, 20, 64, 44)}},
                                                      {"mipmapped_small", &mipMappedSmall, 0,
                                                       {recti(4, 4, 20, 20), recti(30, 10, 62, 42)}},
                                                      {"render_target_drawn_back", &renderTargetDrawnBack, 0,
                                                       {recti(32, 0, 64, 32)}}};
  return scenes;
}

video::CImage* makeSceneTextureImage() {
  auto* image = new video::CImage(ContentKey(), video::ECF_A8R8G8B8, dimension2d<u32>(8, 8));
  for (u32 y = 0; y < 8; ++y) {
    for (u32 x = 0; x < 8; ++x) {
      // Opaque except the last column (translucent) and one clear texel.
      const u32 alpha = x == 7 ? 0x80u : (x == 3 && y == 3) ? 0u : 0xFFu;
      image->setPixel(x, y, SColor(alpha << 24 | (x * 32 + 16) << 16 | (y * 32 + 16) << 8 | ((x + y) * 16)));
    }
  }
  return image;
}

bool writePicture(const std::string& path, u32 width, u32 height, const std::vector<u8>& rgb) {
  std::ofstream out(path, std::ios::binary);
  out << "P6\n" << width << ' ' << height << "\n255\n";
  out.write(reinterpret_cast<const char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<bool>(out);
}

bool readPicture(const std::string& path, u32 width, u32 height, std::vector<u8>& rgb) {
  std::ifstream in(path, std::ios::binary);
  std::string magic;
  u32 w = 0, h = 0, depth = 0;
  if (!(in >> magic >> w >> h >> depth) || magic != "P6" || w != width || h != height || depth != 255) return false;
  in.get();
  rgb.assign(static_cast<size_t>(width) * height * 3, 0);
  in.read(reinterpret_cast<char*>(rgb.data()), static_cast<std::streamsize>(rgb.size()));
  return static_cast<bool>(in);
}

u32 countDifferentPixels(const std::vector<u32>& drawn, const std::vector<u8>& expected, u32 width, u32 height,
                         u32 rowsAbove, std::string& firstDifferences, const std::vector<recti>& leftOut) {
  u32 differing = 0;
  for (u32 i = 0; i < width * height; ++i) {
    const s32 x = static_cast<s32>(i % width);
    const s32 y = static_cast<s32>(i / width);
    bool skipped = false;
    for (const recti& area : leftOut)
      skipped = skipped || (x >= area.upperLeft.x && x < area.lowerRight.x && y >= area.upperLeft.y &&
                            y < area.lowerRight.y);
    if (skipped) continue;
    const u32 j = i + rowsAbove * width;
    const u32 rgb = j >= width * height ? 0u
                                        : static_cast<u32>(expected[j * 3]) << 16 |
                                              static_cast<u32>(expected[j * 3 + 1]) << 8 | expected[j * 3 + 2];
    if ((drawn[i] & 0xFFFFFFu) == rgb) continue;
    if (differing++ < 8) {
      char text[80];
      std::snprintf(text, sizeof(text), " (%u,%u) %06X != %06X", i % width, i / width, drawn[i] & 0xFFFFFFu, rgb);
      firstDifferences += text;
    }
  }
  return differing;
}

std::vector<u8> toRGB(const std::vector<u32>& pixels) {
  std::vector<u8> rgb(pixels.size() * 3);
  for (size_t i = 0; i < pixels.size(); ++i) {
    rgb[i * 3] = static_cast<u8>(pixels[i] >> 16);
    rgb[i * 3 + 1] = static_cast<u8>(pixels[i] >> 8);
    rgb[i * 3 + 2] = static_cast<u8>(pixels[i]);
  }
  return rgb;
}

}  // namespace quarl::test
