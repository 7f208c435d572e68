// Names of the shader targets, in the order of their numbers.
#include "engine/video/ShaderMaterialServices.h"

namespace quarl::video {

namespace {

// Each table is indexed by its enum's value, so entry order must follow VertexShaderTarget and
// PixelShaderTarget.
const char* const kVertexTargetNames[] = {"vs_1_1", "vs_2_0", "vs_2_a", "vs_3_0"};
const char* const kPixelTargetNames[] = {"ps_1_1", "ps_1_2", "ps_1_3", "ps_1_4",
                                         "ps_2_0", "ps_2_a", "ps_2_b", "ps_3_0"};

}  // namespace

const char* getVertexShaderTargetName(s32 target) {
  // The sizeof ratio counts the table's entries, 4 here, so -1 or 4 yields null rather than
  // reading outside it.
  if (target < 0 || target >= static_cast<s32>(sizeof kVertexTargetNames / sizeof kVertexTargetNames[0]))
    return nullptr;
  return kVertexTargetNames[target];
}

const char* getPixelShaderTargetName(s32 target) {
  // The same check against the eight pixel entries.
  if (target < 0 || target >= static_cast<s32>(sizeof kPixelTargetNames / sizeof kPixelTargetNames[0]))
    return nullptr;
  return kPixelTargetNames[target];
}

}  // namespace quarl::video
