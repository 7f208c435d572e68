// Creating material types from shader programs at run time. Every driver offers these services
// (reached through IVideoDriver::getShaderMaterialServices); drivers without shader support
// refuse with -1.
#pragma once

#include "engine/core/ReferenceCounted.h"
#include "engine/core/Types.h"

namespace quarl::io {
class IReadFile;
}  // namespace quarl::io

namespace quarl::video {

class IMaterialRendererServices;
struct SMaterial;

enum VertexShaderTarget : s32 {
  EVST_VS_1_1 = 0,
  EVST_VS_2_0 = 1,
  EVST_VS_2_A = 2,
  EVST_VS_3_0 = 3,
};

enum PixelShaderTarget : s32 {
  EPST_PS_1_1 = 0,
  EPST_PS_1_2 = 1,
  EPST_PS_1_3 = 2,
  EPST_PS_1_4 = 3,
  EPST_PS_2_0 = 4,
  EPST_PS_2_A = 5,
  EPST_PS_2_B = 6,
  EPST_PS_3_0 = 7,
};

// "vs_1_1" .. "vs_3_0" and "ps_1_1" .. "ps_3_0"; null outside the tables.
const char* getVertexShaderTargetName(s32 target);
const char* getPixelShaderTargetName(s32 target);

// Supplied by whoever creates a shader material; the renderer keeps a reference.
class IShaderConstantCallback : public virtual IReferenceCounted {
public:
  ~IShaderConstantCallback() override {}

  // When the renderer's material is applied.
  virtual void onMaterialSet(const SMaterial& material) = 0;
  // Before every draw: set the constants through the services.
  virtual void setConstants(IMaterialRendererServices* services, s32 userData) = 0;
};

// Every variant answers the new material type, or -1. A null program means no program of that
// kind; the file-name variants open files through the driver's file system.
class IShaderMaterialServices {
public:
  virtual ~IShaderMaterialServices() {}

  virtual s32 createHighLevelShaderMaterial(const char* vertexProgram, const char* vertexEntryName,
                                            VertexShaderTarget vertexTarget, const char* pixelProgram,
                                            const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                            IShaderConstantCallback* callback, s32 baseMaterial,
                                            s32 userData) = 0;
  // Reads each file whole (rewinding a file given for both) and calls the text variant.
  virtual s32 createHighLevelShaderMaterialFromFiles(io::IReadFile* vertexProgram, const char* vertexEntryName,
                                                     VertexShaderTarget vertexTarget, io::IReadFile* pixelProgram,
                                                     const char* pixelEntryName, PixelShaderTarget pixelTarget,
                                                     IShaderConstantCallback* callback, s32 baseMaterial,
                                                     s32 userData) = 0;
  virtual s32 createHighLevelShaderMaterialFromFiles(const wchar* vertexProgramFileName,
                                                     const char* vertexEntryName, VertexShaderTarget vertexTarget,
                                                     const wchar* pixelProgramFileName, const char* pixelEntryName,
                                                     PixelShaderTarget pixelTarget, IShaderConstantCallback* callback,
                                                     s32 baseMaterial, s32 userData) = 0;
  virtual s32 createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                      IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) = 0;
  virtual s32 createAsmShaderMaterialFromFiles(const wchar* vertexProgramFileName, const wchar* pixelProgramFileName,
                                               IShaderConstantCallback* callback, s32 baseMaterial,
                                               s32 userData) = 0;
  virtual s32 createAsmShaderMaterialFromFiles(io::IReadFile* vertexProgram, io::IReadFile* pixelProgram,
                                               IShaderConstantCallback* callback, s32 baseMaterial,
                                               s32 userData) = 0;
};

}  // namespace quarl::video
