// Shader material renderers. A renderer that builds registers itself with the driver, which then
// holds it; the creating function only answers the type it got. Compile and link failures are
// bad outside data: logged with GL's own words, and the material is refused with -1.
#include "engine/video/opengl/GLShaderMaterialRenderers.h"

#include <cstdio>
#include <cstring>

#include "engine/core/Logger.h"
#include "engine/video/Texture.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLHelpers_internal.h"

namespace quarl::video {

namespace {

// Shader types go after the built-in ones, even while the driver's list is shorter: the last
// built-in types have no renderer here, and materials of those types must not reach a shader.
s32 registerShaderRenderer(COpenGLDriver& driver, IMaterialRenderer* renderer) {
  // Shader types are numbered after the built-in ones. If the driver holds 10 renderers and
  // kBuiltInMaterialTypeCount is 12, the index becomes 12. If it holds 15, the index becomes 15.
  // The driver's answer is returned as the material type.
  u32 index = driver.getMaterialRendererCount();
  if (index < kBuiltInMaterialTypeCount) index = kBuiltInMaterialTypeCount;
  return driver.addMaterialRenderer(static_cast<s32>(index), renderer, nullptr);
}

// Every layer up to kMaxTextureLayers is bound on each apply, not only the layers the material
// uses, so no texture from the previous material stays on a higher stage.
void bindMaterialTextures(COpenGLDriver& driver, const SMaterial& material) {
  for (u32 i = 0; i < kMaxTextureLayers; ++i) driver.bindTexture(i, getLayerTexture(material, i));
}

void grabIfSet(IReferenceCounted* object) {
  if (object) object->grab();
}

void dropIfSet(IReferenceCounted* object) {
  if (object) object->drop();
}

}  // namespace

// The type is read before the creator's reference is dropped. A registered renderer lives on in
// the driver. An unregistered one, which has type -1, is destroyed by this drop.
s32 createOpenGLAsmShaderMaterial(COpenGLDriver& driver, const char* vertexProgram, const char* pixelProgram,
                                  IShaderConstantCallback* callback, s32 baseMaterial, s32 userData) {
  // baseMaterial is cast to unsigned, so -1 reaches the driver as a large index.
  auto* renderer = new COpenGLAsmShaderRenderer(driver, vertexProgram, pixelProgram, callback,
                                                driver.getMaterialRenderer(static_cast<u32>(baseMaterial)), userData);
  const s32 type = renderer->getMaterialType();
  renderer->drop();
  return type;
}

s32 createOpenGLHighLevelShaderMaterial(COpenGLDriver& driver, const char* vertexProgram,
                                        const char* pixelProgram, IShaderConstantCallback* callback,
                                        s32 baseMaterial, s32 userData) {
  auto* renderer = new COpenGLGLSLRenderer(driver, vertexProgram, pixelProgram, callback,
                                           driver.getMaterialRenderer(static_cast<u32>(baseMaterial)), userData);
  const s32 type = renderer->getMaterialType();
  renderer->drop();
  return type;
}

// --- assembly programs

COpenGLAsmShaderRenderer::COpenGLAsmShaderRenderer(COpenGLDriver& driver, const char* vertexText,
                                                   const char* pixelText, IShaderConstantCallback* callback,
                                                   IMaterialRenderer* baseRenderer, s32 userData)
    : driver(driver), callback(callback), baseRenderer(baseRenderer), userData(userData) {
  // Grabbing comes before any build step, so the destructor's drops stay balanced even when a
  // program fails and the renderer is destroyed unregistered.
  grabIfSet(callback);
  grabIfSet(baseRenderer);
  // Because of the short-circuit, a failed vertex program leaves the pixel program unbuilt, and
  // fragmentProgram stays 0.
  if (createProgram(vertexProgram, GL_VERTEX_PROGRAM_ARB, vertexText, "Vertex") &&
      createProgram(fragmentProgram, GL_FRAGMENT_PROGRAM_ARB, pixelText, "Pixel"))
    materialType = registerShaderRenderer(driver, this);
}

COpenGLAsmShaderRenderer::~COpenGLAsmShaderRenderer() {
  dropIfSet(callback);
  const COpenGLExtensions& gl = driver.getExtensions();
  // A name of 0 means no program was made, so there is nothing to delete.
  if (vertexProgram) gl.extGlDeletePrograms(1, &vertexProgram);
  if (fragmentProgram) gl.extGlDeletePrograms(1, &fragmentProgram);
  dropIfSet(baseRenderer);
}

// Returns false when the device lacks the program kind, or when GL rejects the text; the reason is
// logged either way.
bool COpenGLAsmShaderRenderer::createProgram(u32& program, u32 target, const char* text, const char* kind) {
  if (!text) return true;
  // The target picks the capability that is checked: vertex targets need the vertex-program
  // feature, and any other target needs the fragment-program feature.
  const s32 feature = target == GL_VERTEX_PROGRAM_ARB ? EVDF_ARB_VERTEX_PROGRAM_1 : EVDF_ARB_FRAGMENT_PROGRAM_1;
  if (!driver.hasFeature(feature)) {
    char message[128];
    std::snprintf(message, sizeof message, "%s shader not created: this device has no assembly programs of its kind.",
                  kind);
    logError(message);
    return false;
  }

  const COpenGLExtensions& gl = driver.getExtensions();
  GLuint name = 0;
  gl.extGlGenPrograms(1, &name);
  // The name is stored before the text is loaded, so a rejected program is still deleted by the
  // destructor.
  program = name;
  gl.extGlBindProgram(target, name);
  // Errors left by earlier calls would read as this program's. A bound on the loop: a lost
  // context may report an error forever.
  for (u32 i = 0; i < 64 && glGetError() != GL_NO_ERROR; ++i) {
  }
  // The length is passed explicitly; GL takes the text up to strlen and needs no terminator.
  gl.extGlProgramString(target, GL_PROGRAM_FORMAT_ASCII_ARB, static_cast<GLsizei>(std::strlen(text)), text);
  // Any error after the upload is taken as a rejected program, because earlier errors were drained
  // above.
  if (glGetError() == GL_NO_ERROR) return true;

  // -1 stays in place if GL does not report a position.
  GLint position = -1;
  glGetIntegerv(GL_PROGRAM_ERROR_POSITION_ARB, &position);
  const GLubyte* error = glGetString(GL_PROGRAM_ERROR_STRING_ARB);
  // Longer texts are cut to the buffer.
  char message[2048];
  std::snprintf(message, sizeof message, "%s shader compilation failed at position %d:\n%s", kind,
                static_cast<int>(position), error ? reinterpret_cast<const char*>(error) : "");
  // Trailing line breaks from GL's error string are cut. A message ending in two newlines loses
  // both, so the log gets no empty lines.
  for (std::size_t end = std::strlen(message); end > 0 && message[end - 1] == '\n';) message[--end] = '\0';
  logError(message);
  return false;
}

void COpenGLAsmShaderRenderer::applyMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                             bool resetAllRenderStates, IMaterialRendererServices*) {
  // Programs are bound, and the base renderer applied, only when the type changes or a reset is
  // forced. The callback, textures and base states follow on every call.
  if (material.materialType != lastMaterial.materialType || resetAllRenderStates) {
    const COpenGLExtensions& gl = driver.getExtensions();
    if (vertexProgram) {
      gl.extGlBindProgram(GL_VERTEX_PROGRAM_ARB, vertexProgram);
      glEnable(GL_VERTEX_PROGRAM_ARB);
    }
    if (fragmentProgram) {
      gl.extGlBindProgram(GL_FRAGMENT_PROGRAM_ARB, fragmentProgram);
      glEnable(GL_FRAGMENT_PROGRAM_ARB);
    }
    // The material is passed as both current and last, with reset set, so the base renderer sets
    // all of its states instead of only differences.
    if (baseRenderer) baseRenderer->applyMaterial(material, material, true, &driver);
  }
  if (callback) callback->onMaterialSet(material);
  bindMaterialTextures(driver, material);
  driver.applyBaseStates(material, lastMaterial, resetAllRenderStates);
}

void COpenGLAsmShaderRenderer::releaseMaterial() {
  // Only the kinds that were enabled in applyMaterial are disabled here.
  if (vertexProgram) glDisable(GL_VERTEX_PROGRAM_ARB);
  if (fragmentProgram) glDisable(GL_FRAGMENT_PROGRAM_ARB);
  if (baseRenderer) baseRenderer->releaseMaterial();
}

bool COpenGLAsmShaderRenderer::prepareDraw(IMaterialRendererServices* services, VertexType) {
  // Constants are set only when at least one program exists, through the services the caller
  // passes in.
  if (callback && (vertexProgram || fragmentProgram)) callback->setConstants(services, userData);
  return true;
}

bool COpenGLAsmShaderRenderer::isTransparent() const { return baseRenderer ? baseRenderer->isTransparent() : false; }

// --- GLSL programs

COpenGLGLSLRenderer::COpenGLGLSLRenderer(COpenGLDriver& driver, const char* vertexText, const char* pixelText,
                                         IShaderConstantCallback* callback, IMaterialRenderer* baseRenderer,
                                         s32 userData)
    : driver(driver), callback(callback), baseRenderer(baseRenderer), userData(userData) {
  grabIfSet(callback);
  grabIfSet(baseRenderer);
  // Without GLSL nothing is built and materialType stays -1, so the creating function's drop
  // destroys this renderer.
  if (!driver.hasFeature(EVDF_ARB_GLSL)) {
    logError("GLSL shader not created: GLSL is not available on this device.");
    return;
  }
  if (buildProgram(vertexText, pixelText)) materialType = registerShaderRenderer(driver, this);
}

COpenGLGLSLRenderer::~COpenGLGLSLRenderer() {
  dropIfSet(callback);
  // The program object exists even after a failed build, because buildProgram creates it first.
  if (program) driver.getExtensions().extGlDeleteObject(program);
  uniforms.clear();
  dropIfSet(baseRenderer);
}

bool COpenGLGLSLRenderer::buildProgram(const char* vertexText, const char* pixelText) {
  // The program is made before any shader, so compiled shaders have something to attach to.
  program = driver.getExtensions().extGlCreateProgramObject();
  // A null text skips that stage. With both texts null, an empty program is linked.
  if (vertexText && !compileShader(GL_VERTEX_SHADER_ARB, vertexText)) return false;
  if (pixelText && !compileShader(GL_FRAGMENT_SHADER_ARB, pixelText)) return false;
  return linkProgram();
}

bool COpenGLGLSLRenderer::compileShader(u32 type, const char* source) {
  const COpenGLExtensions& gl = driver.getExtensions();
  const GLhandleARB shader = gl.extGlCreateShaderObject(type);
  // Null lengths make GL read each source up to its terminator.
  gl.extGlShaderSource(shader, 1, &source, nullptr);
  gl.extGlCompileShader(shader);
  GLint compiled = 0;
  gl.extGlGetObjectParameteriv(shader, GL_OBJECT_COMPILE_STATUS_ARB, &compiled);
  if (compiled) {
    gl.extGlAttachObject(program, shader);
    // Only flagged: it goes with the program it is attached to.
    gl.extGlDeleteObject(shader);
    return true;
  }
  logFailure("GLSL shader failed to compile", shader);
  // A shader that failed was never attached, so this deletion frees it right away.
  gl.extGlDeleteObject(shader);
  return false;
}

bool COpenGLGLSLRenderer::linkProgram() {
  const COpenGLExtensions& gl = driver.getExtensions();
  gl.extGlLinkProgram(program);
  GLint linked = 0;
  gl.extGlGetObjectParameteriv(program, GL_OBJECT_LINK_STATUS_ARB, &linked);
  if (!linked) {
    logFailure("GLSL shader program failed to link", program);
    return false;
  }

  GLint count = 0;
  gl.extGlGetObjectParameteriv(program, GL_OBJECT_ACTIVE_UNIFORMS_ARB, &count);
  // Cleared before filling, so a program that is linked again keeps no stale names.
  uniforms.clear();
  // With no active uniforms the link still succeeds, but every named constant is then refused as
  // unknown.
  if (count <= 0) return true;

  GLint maxLength = 0;
  gl.extGlGetObjectParameteriv(program, GL_OBJECT_ACTIVE_UNIFORM_MAX_LENGTH_ARB, &maxLength);
  if (maxLength <= 0) {
    logError("GLSL: failed to retrieve uniform information");
    return false;
  }

  uniforms.reallocate(static_cast<u32>(count));
  array<char> name;
  // One byte beyond the longest name keeps each name terminated, even at the maximum length.
  name.setUsed(static_cast<u32>(maxLength) + 1);
  for (GLint i = 0; i < count; ++i) {
    // Zeroed before each query, so no tail of a longer earlier name survives.
    std::memset(name.pointer(), 0, name.size());
    GLint size = 0;
    GLenum type = 0;
    // The array size from GL is read but not kept; only the name and type are stored.
    gl.extGlGetActiveUniform(program, static_cast<GLuint>(i), maxLength, nullptr, &size, &type, name.pointer());
    SShaderUniform uniform;
    uniform.name = name.const_pointer();
    uniform.type = type;
    uniforms.push_back(uniform);
  }
  return true;
}

// One error line: the message, then GL's log of the object when it has one.
void COpenGLGLSLRenderer::logFailure(const char* message, u32 object) {
  const COpenGLExtensions& gl = driver.getExtensions();
  stringc text(message);
  GLint length = 0;
  // The reported length counts the terminator, so 1 or less means an empty log.
  gl.extGlGetObjectParameteriv(object, GL_OBJECT_INFO_LOG_LENGTH_ARB, &length);
  if (length > 1) {
    array<char> log;
    log.setUsed(static_cast<u32>(length) + 1);
    std::memset(log.pointer(), 0, log.size());
    gl.extGlGetInfoLog(object, length, nullptr, log.pointer());
    // The log's own last line break would leave an empty line in ours.
    u32 end = static_cast<u32>(std::strlen(log.const_pointer()));
    while (end > 0 && (log[end - 1] == '\n' || log[end - 1] == '\r')) log[--end] = '\0';
    text += "\n";
    text += log.const_pointer();
  }
  CLogger::getInstance()->log(text, ELL_ERROR);
}

void COpenGLGLSLRenderer::applyMaterial(const SMaterial& material, const SMaterial& lastMaterial,
                                        bool resetAllRenderStates, IMaterialRendererServices*) {
  if (material.materialType != lastMaterial.materialType || resetAllRenderStates) {
    driver.getExtensions().extGlUseProgramObject(program);
    // This renderer is passed as the services, so a base renderer's calls reach this class's
    // applyBaseStates and constant setters.
    if (baseRenderer) baseRenderer->applyMaterial(material, material, true, this);
  }
  if (callback) callback->onMaterialSet(material);
  bindMaterialTextures(driver, material);
  driver.applyBaseStates(material, lastMaterial, resetAllRenderStates);
}

void COpenGLGLSLRenderer::releaseMaterial() {
  // Program 0 returns GL to fixed-function drawing.
  driver.getExtensions().extGlUseProgramObject(0);
  if (baseRenderer) baseRenderer->releaseMaterial();
}

bool COpenGLGLSLRenderer::prepareDraw(IMaterialRendererServices*, VertexType) {
  // The renderer hands itself to the callback and ignores the services argument, so named
  // constants reach this program's uniforms.
  if (callback && program) callback->setConstants(this, userData);
  return true;
}

bool COpenGLGLSLRenderer::isTransparent() const { return baseRenderer ? baseRenderer->isTransparent() : false; }

void COpenGLGLSLRenderer::applyBaseStates(const SMaterial& material, const SMaterial& lastMaterial,
                                          bool resetAllRenderStates) {
  driver.applyBaseStates(material, lastMaterial, resetAllRenderStates);
}

// Register constants have no meaning for a GLSL program: they are only logged as information and
// nothing is set.
void COpenGLGLSLRenderer::setVertexShaderConstant(const f32*, s32, s32) {
  CLogger::getInstance()->log("Cannot set constant, please use high level shader call instead.", ELL_INFORMATION);
}

bool COpenGLGLSLRenderer::setVertexShaderConstant(const char* name, const f32* floats, s32 count) {
  // Vertex and pixel stages share one program's uniforms, so both named setters do the same
  // lookup.
  return setPixelShaderConstant(name, floats, count);
}

void COpenGLGLSLRenderer::setPixelShaderConstant(const f32*, s32, s32) {
  CLogger::getInstance()->log("Cannot set constant, use high level shader call.", ELL_INFORMATION);
}

bool COpenGLGLSLRenderer::setPixelShaderConstant(const char* name, const f32* floats, s32 count) {
  if (!name) return false;
  const SShaderUniform* uniform = nullptr;
  // The search is linear, and the first uniform with an exactly equal name wins.
  for (const SShaderUniform& candidate : uniforms) {
    if (candidate.name == name) {
      uniform = &candidate;
      break;
    }
  }
  if (!uniform) return false;
  // A known name with no data counts as success, but nothing is sent to GL.
  if (count <= 0 || !floats) return true;

  const COpenGLExtensions& gl = driver.getExtensions();
  // The location is looked up again on every call, and is not cached with the uniform.
  const GLint location = gl.extGlGetUniformLocation(program, name);
  switch (uniform->type) {
    case GL_FLOAT:
      // For scalars, count is the number of elements.
      gl.extGlUniform1fv(location, count, floats);
      break;
    case GL_FLOAT_VEC2_ARB:
      // Whole vectors only: count 6 sets three vec2 values, count 5 sets two and ignores the last
      // float, and count 1 sets none.
      gl.extGlUniform2fv(location, count / 2, floats);
      break;
    case GL_FLOAT_VEC3_ARB:
      gl.extGlUniform3fv(location, count / 3, floats);
      break;
    case GL_FLOAT_VEC4_ARB:
      gl.extGlUniform4fv(location, count / 4, floats);
      break;
    case GL_FLOAT_MAT2_ARB:
      // A 2x2 matrix takes 4 floats, so count 8 sets two matrices. GL_FALSE means the floats are
      // read column by column as given.
      gl.extGlUniformMatrix2fv(location, count / 4, GL_FALSE, floats);
      break;
    case GL_FLOAT_MAT3_ARB:
      // Count 9 sets one 3x3 matrix; fewer than 9 floats set none.
      gl.extGlUniformMatrix3fv(location, count / 9, GL_FALSE, floats);
      break;
    case GL_FLOAT_MAT4_ARB:
      // Count 16 sets one 4x4 matrix.
      gl.extGlUniformMatrix4fv(location, count / 16, GL_FALSE, floats);
      break;
    default: {
      // Integer and sampler uniforms: the caller passes integers in the float array's bits.
      array<GLint> integers;
      integers.setUsed(static_cast<u32>(count));
      // The bytes are copied unchanged, so a float array whose bits hold the integer 3 sets 3, not
      // the float value 3.0 converted.
      std::memcpy(integers.pointer(), floats, sizeof(GLint) * static_cast<u32>(count));
      gl.extGlUniform1iv(location, count, integers.const_pointer());
      break;
    }
  }
  return true;
}

// The renderer's own services answer with the driver that built it.
IVideoDriver* COpenGLGLSLRenderer::getVideoDriver() { return &driver; }

}  // namespace quarl::video
