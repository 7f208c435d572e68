// The shader materials of the Direct3D 9 driver: vertex and pixel programs in shader assembly or
// HLSL, drawn over the fixed-function states of a base material's renderer. D3DX 9 is not
// linked: its two entry points are looked up once, and a missing one disables its kind.
#include "engine/video/direct3d/D3D9ShaderRenderers.h"

#include <d3dx9shader.h>

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/video/VideoLog_internal.h"
#include "engine/video/direct3d/D3D9Driver_internal.h"

namespace quarl::video {

namespace {

// The callback and the base renderer are optional, so every grab and drop on them is guarded
// against null.
void grabIfSet(IReferenceCounted* object) {
  if (object) object->grab();
}

void dropIfSet(IReferenceCounted* object) {
  if (object) object->drop();
}

// Setting the pointer to null as well lets a later call on the same field do nothing. The
// destructors rely on this for shaders that a failed build already released.
template <typename T>
void releaseIfSet(T*& object) {
  if (object) object->Release();
  object = nullptr;
}

// --- the D3DX 9 entry points

const char* libraryName = nullptr;

using AssembleFunction = HRESULT(WINAPI*)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, DWORD, ID3DXBuffer**,
                                          ID3DXBuffer**);
using CompileFunction = HRESULT(WINAPI*)(const char*, UINT, const D3DXMACRO*, ID3DXInclude*, const char*, const char*,
                                         DWORD, ID3DXBuffer**, ID3DXBuffer**, ID3DXConstantTable**);

// One entry point: found once for the rest of the run, or disabled once its search failed.
struct EntryPoint {
  // The export name that GetProcAddress looks for in the library.
  const char* name;
  void (*address)() = nullptr;
  bool disabled = false;

  // The address, or null (logged on the failed search only).
  void (*find())() {
    // Each entry point searches only once, and a failed search is never retried.
    // setD3D9ShaderLibrary therefore changes nothing for an entry that has already been looked up.
    // The two entry points also search independently, so losing one does not disable the other.
    if (address || disabled) return address;
    char defaultName[16];
    // The name formats to "d3dx9_30.dll", which is 12 characters and fits the 16-byte buffer with
    // its terminator.
    std::snprintf(defaultName, sizeof(defaultName), "d3dx9_%d.dll", 30);
    const char* file = libraryName ? libraryName : defaultName;
    // From the system folder only: a library planted in the working folder is never loaded.
    if (HMODULE library = LoadLibraryExA(file, nullptr, LOAD_LIBRARY_SEARCH_SYSTEM32))
      address = reinterpret_cast<void (*)()>(GetProcAddress(library, name));
    // This one branch covers both failures: a library that did not load, and a library without the
    // export.
    if (!address) {
      disabled = true;
      stringc text("Could not load shader function ");
      text += name;
      text += " from dll, shaders disabled: ";
      text += file;
      logLine(text.c_str(), ELL_ERROR);
    }
    return address;
  }
};

EntryPoint assembleEntry{"D3DXAssembleShader"};
EntryPoint compileEntry{"D3DXCompileShader"};

// A missing entry point answers 0 without output.
HRESULT callD3DXAssembleShader(const char* text, UINT length, ID3DXBuffer** code, ID3DXBuffer** errors) {
  *code = nullptr;
  *errors = nullptr;
  // A missing entry point answers 0, which is S_OK, and leaves code and errors null.
  // createVertexProgram then sees no errors, so createShader gets null code and fails with its own
  // "Could not create" message.
  const auto assemble = reinterpret_cast<AssembleFunction>(assembleEntry.find());
  return assemble ? assemble(text, length, nullptr, nullptr, 0, code, errors) : 0;
}

HRESULT callD3DXCompileShader(const char* text, UINT length, const char* entryPoint, const char* profile,
                              ID3DXBuffer** code, ID3DXBuffer** errors, ID3DXConstantTable** table) {
  *code = nullptr;
  *errors = nullptr;
  *table = nullptr;
  // A missing compiler answers 0 as well. The result is not FAILED, so compileProgram gets past
  // its failure branch and then stops at the null code, with no message beyond the entry point's
  // one-time log.
  const auto compile = reinterpret_cast<CompileFunction>(compileEntry.find());
  return compile ? compile(text, length, nullptr, nullptr, entryPoint, profile, 0, code, errors, table) : 0;
}

// The loop stops at the buffer's size or at its first NUL, whichever comes first. This way a
// message that is not terminated inside the buffer never reads past it.
stringc bufferText(ID3DXBuffer* buffer) {
  stringc result;
  const auto* text = static_cast<const char*>(buffer->GetBufferPointer());
  const DWORD size = buffer->GetBufferSize();
  for (DWORD i = 0; i < size && text[i]; ++i) result.append(text[i]);
  return result;
}

// --- the assembly renderer

class CD3D9AsmShaderRenderer : public CD3D9MaterialRenderer {
public:
  // The device pointer is taken once at construction. The callback and base renderer are grabbed
  // for the renderer's whole life, while the driver and device get no reference from it.
  CD3D9AsmShaderRenderer(CD3D9Driver* driver, IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer,
                         s32 userData)
      : device(driver->getDevice()), driver(driver), callback(callback), baseRenderer(baseRenderer), userData(userData) {
    grabIfSet(callback);
    grabIfSet(baseRenderer);
  }

  // The callback, all three shaders and the base renderer are let go here. releaseIfSet makes the
  // shader releases harmless for programs that were never made.
  ~CD3D9AsmShaderRenderer() override {
    dropIfSet(callback);
    releaseIfSet(vertexShader);
    releaseIfSet(previousVertexShader);
    releaseIfSet(pixelShader);
    dropIfSet(baseRenderer);
  }

  CD3D9AsmShaderRenderer(const CD3D9AsmShaderRenderer&) = delete;
  CD3D9AsmShaderRenderer& operator=(const CD3D9AsmShaderRenderer&) = delete;

  // Translates the programs; on success registers the renderer and answers its material type.
  s32 build(const char* vertexText, const char* pixelText) {
    // The vertex program goes first. If it fails, the pixel program is never translated, and
    // anything already made is released by the destructor when the factory drops the renderer.
    if (!createVertexProgram(vertexText) || !createPixelProgram(pixelText)) return -1;
    return registerSelf();
  }

  void applyMaterial(const SMaterial& material, const SMaterial& lastMaterial, bool reset,
                     IMaterialRendererServices* services) override {
    // The shaders and base states are set only on a reset or a change of material type. The
    // callback and the base states below run on every call.
    if (reset || material.materialType != lastMaterial.materialType) {
      if (vertexShader) {
        // Put back by releaseMaterial: null for the fixed-function pipeline. Applied again while
        // current (a reset of the states, a change of mode), the device holds this renderer's
        // own shader, and what was there before it is kept.
        IDirect3DVertexShader9* current = nullptr;
        // GetVertexShader hands back a counted reference. If that is this renderer's own shader,
        // the extra count is released at once. Otherwise the earlier shader replaces any old saved
        // one, and its count is kept for releaseMaterial.
        device->GetVertexShader(&current);
        if (current == vertexShader) {
          releaseIfSet(current);
        } else {
          releaseIfSet(previousVertexShader);
          previousVertexShader = current;
        }
        if (FAILED(device->SetVertexShader(vertexShader))) logLine("Could not set vertex shader.", ELL_INFORMATION);
      }
      if (pixelShader && FAILED(device->SetPixelShader(pixelShader)))
        logLine("Could not set pixel shader.", ELL_INFORMATION);
      // Passing the material as its own last one, with reset set, makes the base renderer set all
      // of its states whatever was drawn before.
      if (baseRenderer) baseRenderer->applyMaterial(material, material, true, services);
    }
    if (callback) callback->onMaterialSet(material);
    services->applyBaseStates(material, lastMaterial, reset);
  }

  void releaseMaterial() override {
    if (vertexShader) {
      // The saved shader is restored first, which is null for the fixed-function pipeline. Only
      // then is the reference held on it released.
      device->SetVertexShader(previousVertexShader);
      releaseIfSet(previousVertexShader);
    }
    if (pixelShader) device->SetPixelShader(nullptr);
    if (baseRenderer) baseRenderer->releaseMaterial();
  }

  bool prepareDraw(IMaterialRendererServices* services, VertexType) override {
    // Constants are asked for only when a shader exists. The answer is always true, so this
    // renderer never refuses a draw.
    if (callback && (vertexShader || pixelShader)) callback->setConstants(services, userData);
    return true;
  }

  bool isTransparent() const override { return baseRenderer ? baseRenderer->isTransparent() : false; }

protected:
  s32 registerSelf() {
    // After the built-in types, even while the list is shorter: the last built-in types have
    // no renderer here, and materials of those types must not reach a shader.
    u32 index = driver->getMaterialRendererCount();
    if (index < kBuiltInMaterialTypeCount) index = kBuiltInMaterialTypeCount;
    // The factory drops its own reference right after build. From then on, the renderer lives only
    // through whatever reference the driver's list keeps.
    return driver->addMaterialRenderer(static_cast<s32>(index), this, nullptr);
  }

  // A shader from translated code; false (logged as message) when there is none or the device
  // refuses it.
  template <typename Shader, typename Create>
  bool createShader(ID3DXBuffer* code, Shader*& shader, Create create, const char* message) {
    // The translated code buffer is released on both paths, so callers must not use it after this
    // call. Null code, as from a missing D3DX entry point, counts as failure.
    const bool made = code && SUCCEEDED((device->*create)(static_cast<const DWORD*>(code->GetBufferPointer()), &shader));
    releaseIfSet(code);
    if (!made) {
      shader = nullptr;
      logLine(message, ELL_INFORMATION);
    }
    return made;
  }

  IDirect3DDevice9* device;
  CD3D9Driver* driver;
  IShaderConstantCallback* callback;
  IMaterialRenderer* baseRenderer;
  IDirect3DVertexShader9* vertexShader = nullptr;
  IDirect3DVertexShader9* previousVertexShader = nullptr;
  IDirect3DPixelShader9* pixelShader = nullptr;
  s32 userData;

private:
  // A null text means no program of this kind, and the device's current stage is left as it is.
  // Any error buffer counts as failure, whatever the call answered, because the result code is not
  // read.
  bool createVertexProgram(const char* text) {
    if (!text) return true;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    callD3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), &code, &errors);
    if (errors) {
      stringc line("Vertex shader compilation failed: ");
      line += bufferText(errors);
      logLine(line.c_str(), ELL_WARNING);
      releaseIfSet(code);
      releaseIfSet(errors);
      return false;
    }
    return createShader(code, vertexShader, &IDirect3DDevice9::CreateVertexShader, "Could not create vertex shader.");
  }

  bool createPixelProgram(const char* text) {
    if (!text) return true;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    callD3DXAssembleShader(text, static_cast<UINT>(std::strlen(text)), &code, &errors);
    if (errors) {
      logLine("Pixel shader compilation failed:", ELL_INFORMATION);
      logLine(bufferText(errors).c_str(), ELL_INFORMATION);
      releaseIfSet(code);
      releaseIfSet(errors);
      return false;
    }
    return createShader(code, pixelShader, &IDirect3DDevice9::CreatePixelShader, "Could not create pixel shader.");
  }
};

// --- the HLSL renderer

class CD3D9HLSLRenderer : public CD3D9AsmShaderRenderer {
public:
  using CD3D9AsmShaderRenderer::CD3D9AsmShaderRenderer;

  // This destructor runs before the base one: the constant tables go first, then the base releases
  // the shaders and drops the callback and base renderer.
  ~CD3D9HLSLRenderer() override {
    releaseIfSet(vertexTable);
    releaseIfSet(pixelTable);
  }

  // Both targets are checked before either program is compiled. A bad pixel target therefore
  // leaves no vertex shader behind.
  s32 build(const char* vertexText, const char* vertexEntry, s32 vertexTarget, const char* pixelText,
            const char* pixelEntry, s32 pixelTarget) {
    // A missing profile name would reach the compiler, which crashes on it.
    const char* vertexProfile = getVertexShaderTargetName(vertexTarget);
    if (!vertexProfile) {
      logLine("Invalid HLSL vertex shader compilation target", ELL_INFORMATION);
      return -1;
    }
    const char* pixelProfile = getPixelShaderTargetName(pixelTarget);
    if (!pixelProfile) {
      logLine("Invalid HLSL pixel shader compilation target", ELL_INFORMATION);
      return -1;
    }
    if (!compileProgram(vertexText, vertexEntry, vertexProfile, true) ||
        !compileProgram(pixelText, pixelEntry, pixelProfile, false))
      return -1;
    return registerSelf();
  }

  bool prepareDraw(IMaterialRendererServices* services, VertexType vertexType) override {
    // The vertex table's declared defaults are written to the device before the callback runs.
    // Values the callback then sets through setVariable override them.
    if (vertexTable) vertexTable->SetDefaults(device);
    return CD3D9AsmShaderRenderer::prepareDraw(services, vertexType);
  }

  bool setVariable(bool vertex, const char* name, const f32* floats, s32 count) override {
    // A table is null when that program was not given or its compile failed. In that case the call
    // fails without a log line.
    ID3DXConstantTable* table = vertex ? vertexTable : pixelTable;
    if (!table) return false;
    D3DXHANDLE constant = table->GetConstantByName(nullptr, name);
    if (!constant) {
      stringc line("HLSL Variable to set not found: '");
      line += name;
      line += "'. Available variables are:";
      logLine(line.c_str(), ELL_WARNING);
      logConstantTable(table);
      return false;
    }
    // count is a number of floats, not of constants. For example, a float4x4 variable takes 16.
    if (FAILED(table->SetFloatArray(device, constant, floats, static_cast<UINT>(count)))) {
      logLine("Error setting float array for HLSL variable", ELL_WARNING);
      return false;
    }
    return true;
  }

private:
  bool compileProgram(const char* text, const char* entry, const char* profile, bool vertex) {
    if (!text) return true;
    ID3DXBuffer* code = nullptr;
    ID3DXBuffer* errors = nullptr;
    // This is a reference to the member, so the compiler writes the table straight into the
    // renderer. A table made alongside a failed compile stays there for the destructor to release.
    ID3DXConstantTable*& table = vertex ? vertexTable : pixelTable;
    const HRESULT result = callD3DXCompileShader(text, static_cast<UINT>(std::strlen(text)), entry, profile, &code,
                                                 &errors, &table);
    if (FAILED(result)) {
      logLine(vertex ? "HLSL vertex shader compilation failed:" : "HLSL pixel shader compilation failed:",
              ELL_INFORMATION);
      if (errors) logLine(bufferText(errors).c_str(), ELL_INFORMATION);
      releaseIfSet(errors);
      releaseIfSet(code);
      return false;
    }
    releaseIfSet(errors);
    // A missing compiler ends here: result 0 with null code. Only the entry point's one-time
    // message has been logged.
    if (!code) return false;
    if (vertex)
      return createShader(code, vertexShader, &IDirect3DDevice9::CreateVertexShader,
                          "Could not create hlsl vertex shader.");
    return createShader(code, pixelShader, &IDirect3DDevice9::CreatePixelShader, "Could not create hlsl pixel shader.");
  }

  // Each constant is listed with its first register and register count. A constant whose
  // description cannot be read is skipped, not reported.
  static void logConstantTable(ID3DXConstantTable* table) {
    D3DXCONSTANTTABLE_DESC description{};
    if (FAILED(table->GetDesc(&description))) return;
    for (UINT i = 0; i < description.Constants; ++i) {
      D3DXHANDLE constant = table->GetConstant(nullptr, i);
      D3DXCONSTANT_DESC constantDescription{};
      UINT count = 1;
      if (FAILED(table->GetConstantDesc(constant, &constantDescription, &count))) continue;
      stringc line("  '");
      line += constantDescription.Name;
      line += "' Registers:[begin:";
      line += static_cast<s32>(constantDescription.RegisterIndex);
      line += ", count:";
      line += static_cast<s32>(constantDescription.RegisterCount);
      line += "]";
      logLine(line.c_str(), ELL_INFORMATION);
    }
  }

  ID3DXConstantTable* vertexTable = nullptr;
  ID3DXConstantTable* pixelTable = nullptr;
};

}  // namespace

// The renderer's creation reference is dropped whatever build answered. A failed build never
// registered it with the driver.
s32 addD3D9AsmShaderMaterial(CD3D9Driver* driver, const char* vertexProgram, const char* pixelProgram,
                             IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer, s32 userData) {
  auto* renderer = new CD3D9AsmShaderRenderer(driver, callback, baseRenderer, userData);
  const s32 materialType = renderer->build(vertexProgram, pixelProgram);
  renderer->drop();
  return materialType;
}

s32 addD3D9HLSLShaderMaterial(CD3D9Driver* driver, const char* vertexProgram, const char* vertexEntryName,
                              s32 vertexTarget, const char* pixelProgram, const char* pixelEntryName,
                              s32 pixelTarget, IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer,
                              s32 userData) {
  auto* renderer = new CD3D9HLSLRenderer(driver, callback, baseRenderer, userData);
  const s32 materialType =
      renderer->build(vertexProgram, vertexEntryName, vertexTarget, pixelProgram, pixelEntryName, pixelTarget);
  renderer->drop();
  return materialType;
}

// Only the pointer is stored, so the string must stay alive until both entry points have searched.
// After that it is never read.
void setD3D9ShaderLibrary(const char* name) { libraryName = name; }

}  // namespace quarl::video
