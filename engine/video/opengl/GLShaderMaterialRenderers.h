// Material renderers made at run time from shader programs: ARB assembly vertex and fragment
// programs, or GLSL sources linked into one program object. Each binds its programs, hands its
// constants to the creator's callback before every draw, may borrow the states of a base
// material type, and leaves everything else to the driver's base states.
#pragma once

#include "engine/core/Array.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/video/Material.h"
#include "engine/video/ShaderMaterialServices.h"

namespace quarl::video {

class COpenGLDriver;

// What the driver's IShaderMaterialServices do: build the renderer, register it, and answer its
// material type, or -1 when a program did not compile or link (the log says why) or the driver
// cannot run such programs. A null program text means no program of that kind. baseMaterial
// names a material type whose renderer supplies the remaining states; any other value (an index
// without renderer, -1) means none.
s32 createOpenGLAsmShaderMaterial(COpenGLDriver& driver, const char* vertexProgram, const char* pixelProgram,
                                  IShaderConstantCallback* callback, s32 baseMaterial, s32 userData);
s32 createOpenGLHighLevelShaderMaterial(COpenGLDriver& driver, const char* vertexProgram,
                                        const char* pixelProgram, IShaderConstantCallback* callback,
                                        s32 baseMaterial, s32 userData);

class COpenGLAsmShaderRenderer : public CMaterialRenderer {
public:
  // Grabs callback and baseRenderer (either may be null) and builds the programs; on success it
  // registers itself with the driver (see getMaterialType).
  COpenGLAsmShaderRenderer(COpenGLDriver& driver, const char* vertexProgram, const char* pixelProgram,
                           IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);
  ~COpenGLAsmShaderRenderer() override;

  COpenGLAsmShaderRenderer(const COpenGLAsmShaderRenderer&) = delete;
  COpenGLAsmShaderRenderer& operator=(const COpenGLAsmShaderRenderer&) = delete;

  // The type it was registered under; -1 when its programs did not build.
  s32 getMaterialType() const { return materialType; }

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                     IMaterialRendererServices* services) override;
  void releaseMaterial() override;
  bool prepareDraw(IMaterialRendererServices* services, VertexType vertexType) override;
  bool isTransparent() const override;

private:
  // Null text succeeds without a program.
  bool createProgram(u32& program, u32 target, const char* text, const char* kind);

  COpenGLDriver& driver;
  IShaderConstantCallback* callback;
  IMaterialRenderer* baseRenderer;
  u32 vertexProgram = 0;
  u32 fragmentProgram = 0;
  s32 userData;
  s32 materialType = -1;
};

struct SShaderUniform {
  stringc name;
  u32 type = 0;
};

// Its own renderer services carry named constants to the program's uniforms; register constants
// belong to assembly programs and are refused with a notice.
class COpenGLGLSLRenderer : public CMaterialRenderer, public IMaterialRendererServices {
public:
  // Grabs callback and baseRenderer; builds and links the program only when the driver runs
  // GLSL, and registers itself on success.
  COpenGLGLSLRenderer(COpenGLDriver& driver, const char* vertexProgram, const char* pixelProgram,
                      IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer, s32 userData);
  ~COpenGLGLSLRenderer() override;

  COpenGLGLSLRenderer(const COpenGLGLSLRenderer&) = delete;
  COpenGLGLSLRenderer& operator=(const COpenGLGLSLRenderer&) = delete;

  s32 getMaterialType() const { return materialType; }
  // The program's active uniforms, as the link reported them.
  const array<SShaderUniform>& getUniforms() const { return uniforms; }

  // --- IMaterialRenderer
  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates,
                     IMaterialRendererServices* services) override;
  void releaseMaterial() override;
  bool prepareDraw(IMaterialRendererServices* services, VertexType vertexType) override;
  bool isTransparent() const override;

  // --- IMaterialRendererServices
  void applyBaseStates(const SMaterial& material, const SMaterial& lastMaterial, bool resetAllRenderStates) override;
  void setVertexShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  bool setVertexShaderConstant(const char* name, const f32* floats, s32 count) override;
  void setPixelShaderConstant(const f32* data, s32 startRegister, s32 constantCount) override;
  // The first uniform of that exact name, set from count floats (whole values of its type);
  // integer and sampler uniforms take the floats' bits as integers. False for an unknown name.
  bool setPixelShaderConstant(const char* name, const f32* floats, s32 count) override;
  IVideoDriver* getVideoDriver() override;

private:
  bool buildProgram(const char* vertexProgram, const char* pixelProgram);
  bool compileShader(u32 type, const char* source);
  bool linkProgram();
  void logFailure(const char* message, u32 object);

  COpenGLDriver& driver;
  IShaderConstantCallback* callback;
  IMaterialRenderer* baseRenderer;
  u32 program = 0;
  array<SShaderUniform> uniforms;
  s32 userData;
  s32 materialType = -1;
};

}  // namespace quarl::video
