// Fixed 2D scenes that every video driver must draw alike: the OpenGL driver draws them
// natively and writes what it drew as reference pictures; the Direct3D drivers draw them under
// Wine and are compared with those pictures, and with each other, pixel by pixel.
#pragma once

#include <string>
#include <vector>

#include "engine/core/Rect.h"
#include "engine/core/Types.h"

namespace quarl::video {
class IVideoDriver;
class ITexture;
class CImage;
struct SMaterial;
}  // namespace quarl::video

namespace quarl::test {

inline constexpr u32 kSceneWidth = 64;
inline constexpr u32 kSceneHeight = 48;

struct ComparisonScene {
  const char* name;
  // Draws into a frame cleared to black; texture is the driver's texture of sceneTextureImage.
  void (*draw)(video::IVideoDriver* driver, video::ITexture* texture);
  // Rows the Direct3D picture lies above the OpenGL one, as a whole. A horizontal line at a
  // whole-number height lies exactly on the edge between two pixel rows; under Wine (which
  // renders with y flipped) Mesa takes the row above, natively the row below. Vertical lines
  // agree. Such a scene must match exactly once moved by this many rows.
  u32 rowsAbove = 0;
  // Where the scene draws stretched images. The Direct3D 9 driver draws them with its fixed 2D
  // state set, which filters linearly, where the others sample points: its comparison leaves
  // these areas out.
  std::vector<recti> stretchedImages = {};
};

const std::vector<ComparisonScene>& comparisonScenes();

// Unlit and unculled, so vertex colours reach the screen as they are.
video::SMaterial flatMaterial(s32 type);

// The 8 x 8 A8R8G8B8 picture the image scenes draw: every texel different, some translucent.
video::CImage* makeSceneTextureImage();

// Red, green and blue bytes of width x height pixels, rows from the top, as a binary PPM.
bool writePicture(const std::string& path, u32 width, u32 height, const std::vector<u8>& rgb);
// False when the file is missing or not a picture of that size.
bool readPicture(const std::string& path, u32 width, u32 height, std::vector<u8>& rgb);

// Pixels of drawn (ARGB words, alpha ignored) that differ from expected (red, green and blue
// bytes) taken rowsAbove rows further down (black beyond the bottom); the first few are
// described in firstDifferences. Pixels inside the areas left out are not compared.
u32 countDifferentPixels(const std::vector<u32>& drawn, const std::vector<u8>& expected, u32 width, u32 height,
                         u32 rowsAbove, std::string& firstDifferences, const std::vector<recti>& leftOut = {});
// ARGB words as red, green and blue bytes.
std::vector<u8> toRGB(const std::vector<u32>& pixels);

}  // namespace quarl::test
