// The shader material of the Direct3D 8 driver: a vertex and a pixel program in shader
// assembly, drawn over the fixed-function states of a base material's renderer.
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/ShaderMaterialServices.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D8Driver_internal.h"
#include "engine/video/direct3d/D3D8ShaderAssembler.h"

namespace quarl::video {

namespace {

// Lets the optional callback and base renderer be grabbed without a null check; dropIfSet undoes
// it in the destructor.
void grabIfSet(IReferenceCounted* object) {
  if (object) object->grab();
}

void dropIfSet(IReferenceCounted* object) {
  if (object) object->drop();
}

// Position, normal, colour and two coordinate pairs: the 44-byte two-coordinate vertex.
constexpr DWORD kTwoCoordinateDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(3, D3DVSDT_FLOAT2),
    D3DVSD_REG(4, D3DVSDT_FLOAT2),
    D3DVSD_END(),
};
// Position, normal, colour, coordinates, tangent and binormal.
constexpr DWORD kTangentDeclaration[] = {
    D3DVSD_STREAM(0),
    D3DVSD_REG(0, D3DVSDT_FLOAT3),
    D3DVSD_REG(1, D3DVSDT_FLOAT3),
    D3DVSD_REG(2, D3DVSDT_D3DCOLOR),
    D3DVSD_REG(3, D3DVSDT_FLOAT2),
    D3DVSD_REG(4, D3DVSDT_FLOAT3),
    D3DVSD_REG(5, D3DVSDT_FLOAT3),
    D3DVSD_END(),
};

// The assembled code of text, or null (logged by the caller from the error buffer).
struct Assembly {
  // The assembled tokens on success. errors is set when assembly reported a problem. Both buffers
  // are released by the destructor.
  ID3DXBuffer* code = nullptr;
  ID3DXBuffer* errors = nullptr;
  // A copy would release the same two buffers twice.
  Assembly(const Assembly&) = delete;
  Assembly& operator=(const Assembly&) = delete;
  // Assembling in the constructor ties both buffers' lifetime to this object.
  explicit Assembly(const char* text) {
    assembleD3D8Shader(text, static_cast<UINT>(std::strlen(text)), 0, nullptr, &code, &errors);
  }
  ~Assembly() {
    releaseShaderBuffer(code);
    releaseShaderBuffer(errors);
  }
  // The error text, or empty.
  stringc errorText() const {
    if (!errors) return stringc();
    const auto* text = static_cast<const char*>(shaderBufferData(errors));
    const u32 size = shaderBufferSize(errors);
    stringc result;
    // Copies until the buffer's size or the first NUL, whichever comes first, so a buffer without
    // a terminator is not read past its end.
    for (u32 i = 0; i < size && text[i]; ++i) result.append(text[i]);
    return result;
  }
};

class CD3D8AsmShaderRenderer : public IMaterialRenderer {
public:
  CD3D8AsmShaderRenderer(IDirect3DDevice8* device, CD3D8Driver* driver, s32& materialType, const char* vertexText,
                         const char* pixelText, IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer,
                         s32 userData)
      : device(device), driver(driver), callback(callback), baseRenderer(baseRenderer), userData(userData) {
    // The renderer holds its own references to the callback and base renderer until it is
    // destroyed.
    grabIfSet(callback);
    grabIfSet(baseRenderer);
    // Stays -1 for the caller unless both programs build and the driver registers the renderer.
    materialType = -1;
    // The pixel program is tried only after the vertex program succeeds. A null text counts as
    // success, so with both texts null the renderer registers with no shaders.
    if (createVertexProgram(vertexText, EVT_2TCOORDS) && createPixelProgram(pixelText)) {
      // After the built-in types, even while the list is shorter: the last built-in types have
      // no renderer here, and materials of those types must not reach a shader.
      u32 index = driver->getMaterialRendererCount();
      // For example, with 20 entries the index is raised to the built-in count, and
      // addMaterialRenderer pads the gap with empty entries.
      if (index < kBuiltInMaterialTypeCount) index = kBuiltInMaterialTypeCount;
      // The driver grabs the renderer here, and that reference keeps it alive after
      // createAsmShaderMaterial drops its own.
      materialType = driver->addMaterialRenderer(static_cast<s32>(index), this, nullptr);
    }
  }

  ~CD3D8AsmShaderRenderer() override {
    dropIfSet(callback);
    if (vertexShader) device->DeleteVertexShader(vertexShader);
    if (pixelShader) device->DeletePixelShader(pixelShader);
    dropIfSet(baseRenderer);
  }

  CD3D8AsmShaderRenderer(const CD3D8AsmShaderRenderer&) = delete;
  CD3D8AsmShaderRenderer& operator=(const CD3D8AsmShaderRenderer&) = delete;

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    // Shaders and the base renderer's states change only on reset or a change of material type.
    // The callback and the base states below run for every material.
    if (reset || material.materialType != lastMaterial.materialType) {
      if (vertexShader) {
        if (FAILED(device->SetVertexShader(vertexShader)))
          logLine("Could not set vertex shader.", ELL_INFORMATION);
        else
          driver->keepVertexProgram(vertexShader);
      }
      if (pixelShader && FAILED(device->SetPixelShader(pixelShader)))
        logLine("Could not set pixel shader.", ELL_INFORMATION);
      // Passing material as its own last material with reset true makes the base renderer set all
      // of its states instead of comparing them with a material of another type.
      if (baseRenderer) baseRenderer->applyMaterial(material, material, true, services);
    }
    if (callback) callback->onMaterialSet(material);
    services->applyBaseStates(material, lastMaterial, reset);
  }

  // The vertex shader stays until the driver sets the next material's layout.
  void releaseMaterial() override {
    if (pixelShader) device->SetPixelShader(0);
    if (baseRenderer) baseRenderer->releaseMaterial();
  }

  bool prepareDraw(IMaterialRendererServices* services, VertexType) override {
    // Constants are set only when at least one program exists; userData is passed through
    // unchanged.
    if (callback && (vertexShader || pixelShader)) callback->setConstants(services, userData);
    return true;
  }

  bool prepareDrawReserved(u32, u32) override { return true; }
  // Transparency follows the base renderer; without one, the material is opaque.
  bool isTransparent() const override { return baseRenderer ? baseRenderer->isTransparent() : false; }
  s32 getSupportLevel() const override { return 0; }

private:
  bool createVertexProgram(const char* text, VertexType vertexType) {
    if (!text) return true;
    const Assembly assembly(text);
    // Any error text counts as failure, even when code was also produced.
    if (assembly.errors) {
      stringc line("Vertex shader compilation failed: ");
      line += assembly.errorText();
      CLogger::getInstance()->log(line, ELL_WARNING);
      return false;
    }
    // Neither code nor errors: the assembler is missing (it said so).
    if (!assembly.code) return false;
    // The declaration maps registers 0-4 onto the 44-byte two-coordinate record: position, normal,
    // colour and both coordinate pairs.
    const DWORD* declaration = vertexType == EVT_TANGENTS ? kTangentDeclaration : kTwoCoordinateDeclaration;
    if (FAILED(device->CreateVertexShader(declaration, static_cast<const DWORD*>(shaderBufferData(assembly.code)),
                                          &vertexShader, 0))) {
      // Clearing the handle stops the destructor from deleting a shader the device never created.
      vertexShader = 0;
      logLine("Could not create vertex shader.", ELL_INFORMATION);
      return false;
    }
    return true;
  }

  bool createPixelProgram(const char* text) {
    if (!text) return true;
    const Assembly assembly(text);
    if (assembly.errors) {
      logLine("Pixel shader compilation failed:", ELL_INFORMATION);
      CLogger::getInstance()->log(assembly.errorText(), ELL_INFORMATION);
      return false;
    }
    if (!assembly.code) return false;
    if (FAILED(device->CreatePixelShader(static_cast<const DWORD*>(shaderBufferData(assembly.code)), &pixelShader))) {
      // Cleared for the same reason as the vertex handle.
      pixelShader = 0;
      logLine("Could not create pixel shader.", ELL_INFORMATION);
      return false;
    }
    return true;
  }

  IDirect3DDevice8* device;
  CD3D8Driver* driver;
  IShaderConstantCallback* callback;
  IMaterialRenderer* baseRenderer;
  DWORD vertexShader = 0;
  DWORD pixelShader = 0;
  s32 userData;
};

}  // namespace

s32 CD3D8Driver::createAsmShaderMaterial(const char* vertexProgram, const char* pixelProgram,
                                         IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  // Without a device, no renderer is created.
  if (!device) return -1;
  s32 materialType = -1;
  // A negative base gives no base renderer. An index that is out of range or has no renderer also
  // gives null, so the shader then runs without base states.
  IMaterialRenderer* base = baseMaterial >= 0 ? getMaterialRenderer(static_cast<u32>(baseMaterial)) : nullptr;
  auto* renderer = new CD3D8AsmShaderRenderer(device, this, materialType, vertexProgram, pixelProgram, callback, base,
                                              userData);
  // Releases the creation reference. On success the driver's reference remains; on failure the
  // renderer was never registered.
  renderer->drop();
  // Either -1 or the index the driver assigned, written by the constructor through the reference.
  return materialType;
}

}  // namespace quarl::video
