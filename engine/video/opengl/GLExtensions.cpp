// Reading the GL implementation's version, extensions, entry points and limits.
#include "engine/video/opengl/GLExtensions.h"

#include <cmath>

#include "engine/core/Logger.h"
#include "engine/core/String.h"
#include "engine/platform/os/GLContext.h"
#include "engine/video/VideoDriver.h"
#include "engine/video/opengl/GLHelpers_internal.h"

namespace quarl::video {

namespace {

// Entry i is the exact name GL reports for the extension whose QGL_ constant equals i.
// setExtensionFlags matches whole names against it, so spelling and case must agree with the
// driver's list, and the order must track the QGL_ constants.
const char* const kExtensionNames[QGL_EXTENSION_COUNT] = {
    "GL_3DFX_multisample",
    "GL_3DFX_tbuffer",
    "GL_3DFX_texture_compression_FXT1",
    "GL_AMD_draw_buffers_blend",
    "GL_AMD_performance_monitor",
    "GL_AMD_texture_texture4",
    "GL_AMD_vertex_shader_tesselator",
    "GL_APPLE_aux_depth_stencil",
    "GL_APPLE_client_storage",
    "GL_APPLE_element_array",
    "GL_APPLE_fence",
    "GL_APPLE_float_pixels",
    "GL_APPLE_flush_buffer_range",
    "GL_APPLE_object_purgeable",
    "GL_APPLE_row_bytes",
    "GL_APPLE_specular_vector",
    "GL_APPLE_texture_range",
    "GL_APPLE_transform_hint",
    "GL_APPLE_vertex_array_object",
    "GL_APPLE_vertex_array_range",
    "GL_APPLE_vertex_program_evaluators",
    "GL_APPLE_ycbcr_422",
    "GL_ARB_color_buffer_float",
    "GL_ARB_compatibility",
    "GL_ARB_copy_buffer",
    "GL_ARB_depth_buffer_float",
    "GL_ARB_depth_clamp",
    "GL_ARB_depth_texture",
    "GL_ARB_draw_buffers",
    "GL_ARB_draw_buffers_blend",
    "GL_ARB_draw_elements_base_vertex",
    "GL_ARB_draw_instanced",
    "GL_ARB_fragment_coord_conventions",
    "GL_ARB_fragment_program",
    "GL_ARB_fragment_program_shadow",
    "GL_ARB_fragment_shader",
    "GL_ARB_framebuffer_object",
    "GL_ARB_framebuffer_sRGB",
    "GL_ARB_geometry_shader4",
    "GL_ARB_half_float_pixel",
    "GL_ARB_half_float_vertex",
    "GL_ARB_imaging",
    "GL_ARB_instanced_arrays",
    "GL_ARB_map_buffer_range",
    "GL_ARB_matrix_palette",
    "GL_ARB_multisample",
    "GL_ARB_multitexture",
    "GL_ARB_occlusion_query",
    "GL_ARB_pixel_buffer_object",
    "GL_ARB_point_parameters",
    "GL_ARB_point_sprite",
    "GL_ARB_provoking_vertex",
    "GL_ARB_sample_shading",
    "GL_ARB_seamless_cube_map",
    "GL_ARB_shader_objects",
    "GL_ARB_shader_texture_lod",
    "GL_ARB_shading_language_100",
    "GL_ARB_shadow",
    "GL_ARB_shadow_ambient",
    "GL_ARB_sync",
    "GL_ARB_texture_border_clamp",
    "GL_ARB_texture_buffer_object",
    "GL_ARB_texture_compression",
    "GL_ARB_texture_compression_rgtc",
    "GL_ARB_texture_cube_map",
    "GL_ARB_texture_cube_map_array",
    "GL_ARB_texture_env_add",
    "GL_ARB_texture_env_combine",
    "GL_ARB_texture_env_crossbar",
    "GL_ARB_texture_env_dot3",
    "GL_ARB_texture_float",
    "GL_ARB_texture_gather",
    "GL_ARB_texture_mirrored_repeat",
    "GL_ARB_texture_multisample",
    "GL_ARB_texture_non_power_of_two",
    "GL_ARB_texture_query_lod",
    "GL_ARB_texture_rectangle",
    "GL_ARB_texture_rg",
    "GL_ARB_transpose_matrix",
    "GL_ARB_uniform_buffer_object",
    "GL_ARB_vertex_array_bgra",
    "GL_ARB_vertex_array_object",
    "GL_ARB_vertex_blend",
    "GL_ARB_vertex_buffer_object",
    "GL_ARB_vertex_program",
    "GL_ARB_vertex_shader",
    "GL_ARB_window_pos",
    "GL_ATI_draw_buffers",
    "GL_ATI_element_array",
    "GL_ATI_envmap_bumpmap",
    "GL_ATI_fragment_shader",
    "GL_ATI_map_object_buffer",
    "GL_ATI_meminfo",
    "GL_ATI_pixel_format_float",
    "GL_ATI_pn_triangles",
    "GL_ATI_separate_stencil",
    "GL_ATI_text_fragment_shader",
    "GL_ATI_texture_env_combine3",
    "GL_ATI_texture_float",
    "GL_ATI_texture_mirror_once",
    "GL_ATI_vertex_array_object",
    "GL_ATI_vertex_attrib_array_object",
    "GL_ATI_vertex_streams",
    "GL_EXT_422_pixels",
    "GL_EXT_abgr",
    "GL_EXT_bgra",
    "GL_EXT_bindable_uniform",
    "GL_EXT_blend_color",
    "GL_EXT_blend_equation_separate",
    "GL_EXT_blend_func_separate",
    "GL_EXT_blend_logic_op",
    "GL_EXT_blend_minmax",
    "GL_EXT_blend_subtract",
    "GL_EXT_clip_volume_hint",
    "GL_EXT_cmyka",
    "GL_EXT_color_subtable",
    "GL_EXT_compiled_vertex_array",
    "GL_EXT_convolution",
    "GL_EXT_coordinate_frame",
    "GL_EXT_copy_texture",
    "GL_EXT_cull_vertex",
    "GL_EXT_depth_bounds_test",
    "GL_EXT_direct_state_access",
    "GL_EXT_draw_buffers2",
    "GL_EXT_draw_instanced",
    "GL_EXT_draw_range_elements",
    "GL_EXT_fog_coord",
    "GL_EXT_framebuffer_blit",
    "GL_EXT_framebuffer_multisample",
    "GL_EXT_framebuffer_object",
    "GL_EXT_framebuffer_sRGB",
    "GL_EXT_geometry_shader4",
    "GL_EXT_gpu_program_parameters",
    "GL_EXT_gpu_shader4",
    "GL_EXT_histogram",
    "GL_EXT_index_array_formats",
    "GL_EXT_index_func",
    "GL_EXT_index_material",
    "GL_EXT_index_texture",
    "GL_EXT_light_texture",
    "GL_EXT_misc_attribute",
    "GL_EXT_multi_draw_arrays",
    "GL_EXT_multisample",
    "GL_EXT_packed_depth_stencil",
    "GL_EXT_packed_float",
    "GL_EXT_packed_pixels",
    "GL_EXT_paletted_texture",
    "GL_EXT_pixel_buffer_object",
    "GL_EXT_pixel_transform",
    "GL_EXT_pixel_transform_color_table",
    "GL_EXT_point_parameters",
    "GL_EXT_polygon_offset",
    "GL_EXT_provoking_vertex",
    "GL_EXT_rescale_normal",
    "GL_EXT_secondary_color",
    "GL_EXT_separate_specular_color",
    "GL_EXT_shadow_funcs",
    "GL_EXT_shared_texture_palette",
    "GL_EXT_stencil_clear_tag",
    "GL_EXT_stencil_two_side",
    "GL_EXT_stencil_wrap",
    "GL_EXT_subtexture",
    "GL_EXT_texture",
    "GL_EXT_texture3D",
    "GL_EXT_texture_array",
    "GL_EXT_texture_buffer_object",
    "GL_EXT_texture_compression_latc",
    "GL_EXT_texture_compression_rgtc",
    "GL_EXT_texture_compression_s3tc",
    "GL_EXT_texture_cube_map",
    "GL_EXT_texture_env_add",
    "GL_EXT_texture_env_combine",
    "GL_EXT_texture_env_dot3",
    "GL_EXT_texture_filter_anisotropic",
    "GL_EXT_texture_integer",
    "GL_EXT_texture_lod_bias",
    "GL_EXT_texture_mirror_clamp",
    "GL_EXT_texture_object",
    "GL_EXT_texture_perturb_normal",
    "GL_EXT_texture_shared_exponent",
    "GL_EXT_texture_snorm",
    "GL_EXT_texture_sRGB",
    "GL_EXT_texture_swizzle",
    "GL_EXT_timer_query",
    "GL_EXT_transform_feedback",
    "GL_EXT_vertex_array",
    "GL_EXT_vertex_array_bgra",
    "GL_EXT_vertex_shader",
    "GL_EXT_vertex_weighting",
    "GL_FfdMaskSGIX",
    "GL_GREMEDY_frame_terminator",
    "GL_GREMEDY_string_marker",
    "GL_HP_convolution_border_modes",
    "GL_HP_image_transform",
    "GL_HP_occlusion_test",
    "GL_HP_texture_lighting",
    "GL_IBM_cull_vertex",
    "GL_IBM_multimode_draw_arrays",
    "GL_IBM_rasterpos_clip",
    "GL_IBM_texture_mirrored_repeat",
    "GL_IBM_vertex_array_lists",
    "GL_INGR_blend_func_separate",
    "GL_INGR_color_clamp",
    "GL_INGR_interlace_read",
    "GL_INGR_palette_buffer",
    "GL_INTEL_parallel_arrays",
    "GL_INTEL_texture_scissor",
    "GL_MESA_pack_invert",
    "GL_MESA_resize_buffers",
    "GL_MESA_window_pos",
    "GL_MESAX_texture_stack",
    "GL_MESA_ycbcr_texture",
    "GL_NV_blend_square",
    "GL_NV_conditional_render",
    "GL_NV_copy_depth_to_color",
    "GL_NV_depth_buffer_float",
    "GL_NV_depth_clamp",
    "GL_NV_evaluators",
    "GL_NV_explicit_multisample",
    "GL_NV_fence",
    "GL_NV_float_buffer",
    "GL_NV_fog_distance",
    "GL_NV_fragment_program",
    "GL_NV_fragment_program2",
    "GL_NV_fragment_program4",
    "GL_NV_fragment_program_option",
    "GL_NV_framebuffer_multisample_coverage",
    "GL_NV_geometry_program4",
    "GL_NV_geometry_shader4",
    "GL_NV_gpu_program4",
    "GL_NV_half_float",
    "GL_NV_light_max_exponent",
    "GL_NV_multisample_filter_hint",
    "GL_NV_occlusion_query",
    "GL_NV_packed_depth_stencil",
    "GL_NV_parameter_buffer_object",
    "GL_NV_pixel_data_range",
    "GL_NV_point_sprite",
    "GL_NV_present_video",
    "GL_NV_primitive_restart",
    "GL_NV_register_combiners",
    "GL_NV_register_combiners2",
    "GL_NV_texgen_emboss",
    "GL_NV_texgen_reflection",
    "GL_NV_texture_compression_vtc",
    "GL_NV_texture_env_combine4",
    "GL_NV_texture_expand_normal",
    "GL_NV_texture_rectangle",
    "GL_NV_texture_shader",
    "GL_NV_texture_shader2",
    "GL_NV_texture_shader3",
    "GL_NV_transform_feedback",
    "GL_NV_transform_feedback2",
    "GL_NV_vertex_array_range",
    "GL_NV_vertex_array_range2",
    "GL_NV_vertex_program",
    "GL_NV_vertex_program1_1",
    "GL_NV_vertex_program2",
    "GL_NV_vertex_program2_option",
    "GL_NV_vertex_program3",
    "GL_NV_vertex_program4",
    "GL_OES_read_format",
    "GL_OML_interlace",
    "GL_OML_resample",
    "GL_OML_subsample",
    "GL_PGI_misc_hints",
    "GL_PGI_vertex_hints",
    "GL_REND_screen_coordinates",
    "GL_S3_s3tc",
    "GL_SGI_color_matrix",
    "GL_SGI_color_table",
    "GL_SGI_depth_pass_instrument",
    "GL_SGIS_detail_texture",
    "GL_SGIS_fog_function",
    "GL_SGIS_generate_mipmap",
    "GL_SGIS_multisample",
    "GL_SGIS_pixel_texture",
    "GL_SGIS_point_line_texgen",
    "GL_SGIS_point_parameters",
    "GL_SGIS_sharpen_texture",
    "GL_SGIS_texture4D",
    "GL_SGIS_texture_border_clamp",
    "GL_SGIS_texture_color_mask",
    "GL_SGIS_texture_edge_clamp",
    "GL_SGIS_texture_filter4",
    "GL_SGIS_texture_lod",
    "GL_SGIS_texture_select",
    "GL_SGI_texture_color_table",
    "GL_SGIX_async",
    "GL_SGIX_async_histogram",
    "GL_SGIX_async_pixel",
    "GL_SGIX_blend_alpha_minmax",
    "GL_SGIX_calligraphic_fragment",
    "GL_SGIX_clipmap",
    "GL_SGIX_convolution_accuracy",
    "GL_SGIX_depth_pass_instrument",
    "GL_SGIX_depth_texture",
    "GL_SGIX_flush_raster",
    "GL_SGIX_fog_offset",
    "GL_SGIX_fog_scale",
    "GL_SGIX_fragment_lighting",
    "GL_SGIX_framezoom",
    "GL_SGIX_igloo_interface",
    "GL_SGIX_impact_pixel_texture",
    "GL_SGIX_instruments",
    "GL_SGIX_interlace",
    "GL_SGIX_ir_instrument1",
    "GL_SGIX_list_priority",
    "GL_SGIX_pixel_texture",
    "GL_SGIX_pixel_tiles",
    "GL_SGIX_polynomial_ffd",
    "GL_SGIX_reference_plane",
    "GL_SGIX_resample",
    "GL_SGIX_scalebias_hint",
    "GL_SGIX_shadow",
    "GL_SGIX_shadow_ambient",
    "GL_SGIX_sprite",
    "GL_SGIX_subsample",
    "GL_SGIX_tag_sample_buffer",
    "GL_SGIX_texture_add_env",
    "GL_SGIX_texture_coordinate_clamp",
    "GL_SGIX_texture_lod_bias",
    "GL_SGIX_texture_multi_buffer",
    "GL_SGIX_texture_scale_bias",
    "GL_SGIX_texture_select",
    "GL_SGIX_vertex_preclip",
    "GL_SGIX_ycrcb",
    "GL_SGIX_ycrcba",
    "GL_SGIX_ycrcb_subsample",
    "GL_SUN_convolution_border_modes",
    "GL_SUN_global_alpha",
    "GL_SUN_mesh_array",
    "GL_SUN_slice_accum",
    "GL_SUN_triangle_list",
    "GL_SUN_vertex",
    "GL_SUNX_constant_data",
    "GL_WIN_phong_shading",
    "GL_WIN_specular_fog",
};

// Entry i is the function name looked up for the QGLF_ constant equal to i. loadEntryPoints groups
// these by position, so consecutive names that share a providing extension must stay together and
// in the order of the QGLF_ constants.
const char* const kEntryPointNames[QGLF_ENTRY_POINT_COUNT] = {
    "glActiveTextureARB",
    "glClientActiveTextureARB",
    "glGenProgramsARB",
    "glBindProgramARB",
    "glProgramStringARB",
    "glDeleteProgramsARB",
    "glProgramLocalParameter4fvARB",
    "glCreateShaderObjectARB",
    "glShaderSourceARB",
    "glCompileShaderARB",
    "glCreateProgramObjectARB",
    "glAttachObjectARB",
    "glLinkProgramARB",
    "glUseProgramObjectARB",
    "glDeleteObjectARB",
    "glGetInfoLogARB",
    "glGetObjectParameterivARB",
    "glGetUniformLocationARB",
    "glUniform4fvARB",
    "glUniform1ivARB",
    "glUniform1fvARB",
    "glUniform2fvARB",
    "glUniform3fvARB",
    "glUniformMatrix2fvARB",
    "glUniformMatrix3fvARB",
    "glUniformMatrix4fvARB",
    "glGetActiveUniformARB",
    "glPointParameterfARB",
    "glPointParameterfvARB",
    "glStencilFuncSeparate",
    "glStencilOpSeparate",
    "glStencilFuncSeparateATI",
    "glStencilOpSeparateATI",
    "glCompressedTexImage2D",
    "glBindFramebufferEXT",
    "glDeleteFramebuffersEXT",
    "glGenFramebuffersEXT",
    "glCheckFramebufferStatusEXT",
    "glFramebufferTexture2DEXT",
    "glBindRenderbufferEXT",
    "glDeleteRenderbuffersEXT",
    "glGenRenderbuffersEXT",
    "glRenderbufferStorageEXT",
    "glFramebufferRenderbufferEXT",
    "glDrawBuffersARB",
    "glDrawBuffersATI",
    "glGenBuffersARB",
    "glBindBufferARB",
    "glBufferDataARB",
    "glDeleteBuffersARB",
    "glBufferSubDataARB",
    "glGetBufferSubDataARB",
    "glMapBufferARB",
    "glUnmapBufferARB",
    "glIsBufferARB",
    "glGetBufferParameterivARB",
    "glGetBufferPointervARB",
    "glProvokingVertex",
    "glProvokingVertexEXT",
};

// The context the driver just made current.
class CurrentContextQueries : public IGLQueries {
public:
  // glGetString returns unsigned bytes, so the pointer is reinterpreted to read as text. It can be
  // null when the name is not recognised or no context is current.
  const char* getString(GLenum name) override { return reinterpret_cast<const char*>(glGetString(name)); }
  // Returns the first value glGetIntegerv writes for the name.
  GLint getInteger(GLenum name) override {
    // Starting at 0 means a query that GL rejects, which leaves the output untouched, reads back
    // as 0 instead of an indeterminate value.
    GLint value = 0;
    glGetIntegerv(name, &value);
    return value;
  }
  // The caller must pass room for as many floats as the queried name yields, for example two for
  // GL_ALIASED_POINT_SIZE_RANGE.
  void getFloats(GLenum name, GLfloat* values) override { glGetFloatv(name, values); }
  // Returns and clears one pending error flag, which lets loadExtensions isolate the error raised
  // by a single query.
  GLenum getError() override { return glGetError(); }
  // Lookup is delegated to the platform context layer, since function addresses come from the
  // windowing system rather than from GL itself.
  void* getProcAddress(const char* name) override { return os::GLContext::getProcAddress(name); }
};

}  // namespace

// Out-of-range indices give nullptr instead of reading past the table, so callers can iterate
// until they get null or stop at QGL_EXTENSION_COUNT.
const char* getOpenGLExtensionName(u32 index) { return index < QGL_EXTENSION_COUNT ? kExtensionNames[index] : nullptr; }

// Same bounds rule as getOpenGLExtensionName, applied to the entry-point table.
const char* getOpenGLEntryPointName(u32 index) {
  return index < QGLF_ENTRY_POINT_COUNT ? kEntryPointNames[index] : nullptr;
}

// These defaults describe a bare implementation with one texture unit and one light. They are what
// remains whenever loadExtensions skips a query, for example when anisotropic filtering is not
// listed and maxAnisotropy stays 1.
COpenGLExtensions::COpenGLExtensions()
    : stencilBuffer(false),
      multiTexture(false),
      textureUnits(1),
      maxLights(1),
      maxAnisotropy(1),
      clipPlanes(0),
      auxBuffers(0),
      pointSizeRange{1.0f, 1.0f},
      version(0),
      shadingLanguageVersion(0) {
  // Every extension starts unsupported. setExtensionFlags only ever sets flags to true and never
  // clears them.
  for (bool& flag : extensionFlags) flag = false;
  // A null address means the function was either not offered or could not be found, and callers
  // test for null before using it.
  for (void*& address : entryPoints) address = nullptr;
}

// Packs a "major.minor" version text into major*100 + minor, so "1.5" gives 105 and "3.0" gives
// 300. Only the first decimal digit counts, so "4.60" gives 406.
u16 COpenGLExtensions::parseVersion(const char* text) {
  // A null text, such as glGetString failing without a current context, is treated as version 0.
  // That makes every version >= N test in loadExtensions fail.
  if (!text) return 0;
  f32 value = 0.0f;
  // parseFloat takes whatever number it reads at the start of the text. The 0.0f start value stays
  // if nothing is read.
  parseFloat(text, value);
  // The negated comparison also rejects NaN. The 655 cap keeps major*100 plus a one-digit minor
  // inside u16: 654.9 gives 65409, while 656 would need 65600.
  if (!(value >= 0.0f) || value >= 655.0f) return 0;
  // Single precision, like the version texts were always read: 2.1 is 2.0999999 here.
  const f32 major = std::floor(value);
  // The 0.5 rounds the scaled fraction to the nearest digit. Worked through for 2.1: 0.0999999*10
  // + 0.5 = 1.4999999, which floors to 1, so the result is 201 and not 200.
  const f32 minor = std::floor((value - major) * 10.0f + 0.5f);
  // Both floors are non-negative and below the cap, so the conversions through u32 to u16 cannot
  // wrap.
  return static_cast<u16>(static_cast<u32>(major) * 100u + static_cast<u32>(minor));
}

// Walks the space-separated extension string from GL and sets the flag of every name that matches
// a known entry. Names not in kExtensionNames are ignored, and a name listed twice simply sets its
// flag again.
void COpenGLExtensions::setExtensionFlags(const char* list) {
  if (!list) return;
  // name always points at the start of the current token. end scans forward to the next space or
  // the terminator.
  const char* name = list;
  while (*name) {
    const char* end = name;
    while (*end && *end != ' ') ++end;
    const size_t length = static_cast<size_t>(end - name);
    // Consecutive, leading or trailing spaces produce empty tokens, which are skipped here.
    if (length > 0) {
      // This is a linear search over the whole table for each token, stopping at the first match.
      for (u32 i = 0; i < QGL_EXTENSION_COUNT; ++i) {
        const char* known = kExtensionNames[i];
        // Counts the leading characters that agree. A table name shorter than the token stops
        // early because its '\0' differs from the token's non-space character.
        size_t k = 0;
        while (k < length && known[k] == name[k]) ++k;
        // Requiring known[k] == '\0' makes the match whole-word. The token "GL_ARB_shadow" sets
        // only GL_ARB_shadow and not GL_ARB_shadow_ambient, and "GL_EXT_texture" does not match
        // GL_EXT_texture3D.
        if (k == length && known[k] == '\0') {
          extensionFlags[i] = true;
          break;
        }
      }
    }
    // Steps past the separating space. At the terminator, end is kept so the loop condition ends
    // the walk.
    name = *end ? end + 1 : end;
  }
}

// Convenience overload that reads from whatever context is current on this thread. It must run
// after the driver has created and bound its context.
void COpenGLExtensions::loadExtensions(bool stencil) {
  CurrentContextQueries gl;
  loadExtensions(stencil, gl);
}

// The order matters here. The version and extension flags are read first because loadEntryPoints
// and the limit queries below branch on them, and multiTexture is only settled once the entry
// points and unit count are known.
void COpenGLExtensions::loadExtensions(bool stencil, IGLQueries& gl) {
  version = parseVersion(gl.getString(GL_VERSION));
  // 102 is version 1.2 in parseVersion's packing. The result is only logged; nothing is refused
  // for an older version.
  if (version < 102)
    logLine("OpenGL driver version is not 1.2 or better.", ELL_WARNING);
  else
    logLine("OpenGL driver version is 1.2 or better.", ELL_INFORMATION);

  const char* list = gl.getString(GL_EXTENSIONS);
  // With a null list every flag stays false. Only the version-gated entry points and limits can
  // then be loaded.
  if (!list) logLine("OpenGL names no extensions; proceeding without any.", ELL_WARNING);
  setExtensionFlags(list);

  stencilBuffer = stencil;
  // This is a first guess from the extension list. It can still be cleared below if the functions
  // are missing or there are too few units.
  multiTexture = extensionFlags[QGL_ARB_multitexture];

  loadEntryPoints(gl);

  // Without 1.3 or the extension, the unit count is not queried and stays at its constructor value
  // of 1.
  if (version >= 103 || extensionFlags[QGL_ARB_multitexture])
    textureUnits = static_cast<u8>(gl.getInteger(GL_MAX_TEXTURE_UNITS_ARB));
  maxLights = static_cast<u8>(gl.getInteger(GL_MAX_LIGHTS));
  // The anisotropy limit is queried only when the extension is listed, because the enum would be
  // rejected otherwise.
  if (extensionFlags[QGL_EXT_texture_filter_anisotropic])
    maxAnisotropy = static_cast<u8>(gl.getInteger(GL_MAX_TEXTURE_MAX_ANISOTROPY_EXT));
  clipPlanes = static_cast<u8>(gl.getInteger(GL_MAX_CLIP_PLANES));
  auxBuffers = static_cast<u8>(gl.getInteger(GL_AUX_BUFFERS));
  // GL writes a minimum and a maximum here, filling both elements of pointSizeRange.
  gl.getFloats(GL_ALIASED_POINT_SIZE_RANGE, pointSizeRange);

  if (extensionFlags[QGL_ARB_shading_language_100] || version >= 200) {
    // Clears any earlier error so the check two lines down sees only the result of this query.
    gl.getError();
    const char* text = gl.getString(GL_SHADING_LANGUAGE_VERSION);
    // When the enum is rejected the GLSL version is assumed to be 1.00 (100). Otherwise the text
    // is packed the same way, so "1.20" gives 102.
    shadingLanguageVersion = gl.getError() == GL_INVALID_ENUM ? 100 : parseVersion(text);
  }

  // Both functions are needed to switch server and client texture units. Missing either one
  // disables multitexturing even when the extension was listed.
  if (!entryPoints[QGLF_ActiveTextureARB] || !entryPoints[QGLF_ClientActiveTextureARB]) {
    logLine("Failed to load OpenGL's multitexture extension, proceeding without.", ELL_WARNING);
    multiTexture = false;
  } else if (textureUnits < 2) {
    logLine("Warning: OpenGL device only has one texture unit. Disabling multitexturing.", ELL_WARNING);
    multiTexture = false;
  }

  // Unit 0 always exists, whatever the low byte of the reported count says.
  if (textureUnits == 0) textureUnits = 1;
  // Caps the unit count to the engine's layer limit. For example, 32 reported units become
  // kMaxTextureLayers when that limit is smaller.
  if (textureUnits > kMaxTextureLayers) textureUnits = static_cast<u8>(kMaxTextureLayers);
}

// Fills entryPoints, giving every slot either an address or nullptr, so a second call overwrites
// earlier results. It relies on the version and extension flags already being set.
void COpenGLExtensions::loadEntryPoints(IGLQueries& gl) {
  // Some systems hand out an address for any name, so a function is only looked up where the
  // version or an extension the implementation names offers it.
  const bool programs = extensionFlags[QGL_ARB_vertex_program] || extensionFlags[QGL_ARB_fragment_program];
  // Each branch covers a contiguous run of indices ending at the named QGLF_ constant, so the
  // chain depends on the QGLF_ order matching kEntryPointNames. A new name must go into the right
  // group, and the group's bound must be kept correct.
  for (u32 i = 0; i < QGLF_ENTRY_POINT_COUNT; ++i) {
    bool offered = false;
    // The chain is tested top to bottom. For example, index 29 (glStencilFuncSeparate) fails the
    // earlier bounds, falls into the QGLF_StencilOpSeparate group, and is fetched only when
    // version >= 200.
    if (i <= QGLF_ClientActiveTextureARB)
      offered = extensionFlags[QGL_ARB_multitexture];
    else if (i <= QGLF_ProgramLocalParameter4fvARB)
      offered = programs;
    else if (i <= QGLF_GetActiveUniformARB)
      offered = extensionFlags[QGL_ARB_shader_objects];
    else if (i <= QGLF_PointParameterfvARB)
      offered = extensionFlags[QGL_ARB_point_parameters];
    else if (i <= QGLF_StencilOpSeparate)
      offered = version >= 200;
    else if (i <= QGLF_StencilOpSeparateATI)
      offered = extensionFlags[QGL_ATI_separate_stencil];
    else if (i == QGLF_CompressedTexImage2D)
      offered = version >= 103 || extensionFlags[QGL_ARB_texture_compression];
    else if (i <= QGLF_FramebufferRenderbufferEXT)
      offered = extensionFlags[QGL_EXT_framebuffer_object];
    else if (i == QGLF_DrawBuffersARB)
      offered = extensionFlags[QGL_ARB_draw_buffers];
    else if (i == QGLF_DrawBuffersATI)
      offered = extensionFlags[QGL_ATI_draw_buffers];
    else if (i <= QGLF_GetBufferPointervARB)
      offered = extensionFlags[QGL_ARB_vertex_buffer_object];
    else if (i == QGLF_ProvokingVertex)
      offered = version >= 302 || extensionFlags[QGL_ARB_provoking_vertex];
    else
      offered = extensionFlags[QGL_EXT_provoking_vertex];
    // The name is looked up only when offered. A lookup that fails still stores whatever the
    // platform returns, which can be null.
    entryPoints[i] = offered ? gl.getProcAddress(kEntryPointNames[i]) : nullptr;
  }
}

// Answers capability questions from the state that loadExtensions stored, so it returns the
// constructor defaults until loadExtensions has run.
bool COpenGLExtensions::supportsFeature(s32 feature) const {
  switch (feature) {
    // These feature codes, given by number here, are reported as supported together with
    // EVDF_TEXTURE_NSQUARE, whatever was loaded.
    case 0:
    case 3:
    case 4:
    case EVDF_TEXTURE_NSQUARE:
    case 25:
      return true;
    // This reflects the final value after the entry-point and unit-count checks, not just the
    // extension flag.
    case EVDF_MULTITEXTURE: return multiTexture;
    case EVDF_MIP_MAP_AUTO_UPDATE: return extensionFlags[QGL_SGIS_generate_mipmap];
    case EVDF_STENCIL_BUFFER: return stencilBuffer;
    case EVDF_ARB_VERTEX_PROGRAM_1: return extensionFlags[QGL_ARB_vertex_program];
    case EVDF_ARB_FRAGMENT_PROGRAM_1: return extensionFlags[QGL_ARB_fragment_program];
    // This uses the same test that decides whether loadExtensions reads the shading language
    // version.
    case EVDF_ARB_GLSL: return extensionFlags[QGL_ARB_shading_language_100] || version >= 200;
    case EVDF_TEXTURE_NPOT: return extensionFlags[QGL_ARB_texture_non_power_of_two];
    case EVDF_FRAMEBUFFER_OBJECT: return extensionFlags[QGL_EXT_framebuffer_object];
    case EVDF_VERTEX_BUFFER_OBJECT: return extensionFlags[QGL_ARB_vertex_buffer_object];
    case EVDF_MULTISAMPLE: return extensionFlags[QGL_ARB_multisample];
    // Any feature not listed, including out-of-range codes, is reported as unsupported.
    default: return false;
  }
}

// Writes one information line per known extension, whether supported or not. Each line looks like
// "GL_ARB_multitexture: true", in table order.
void COpenGLExtensions::logExtensions() const {
  for (u32 i = 0; i < QGL_EXTENSION_COUNT; ++i) {
    // Each line is built as an owned string so the suffix can be appended without touching the
    // constant table.
    stringc line(kExtensionNames[i]);
    line += extensionFlags[i] ? ": true" : ": false";
    CLogger::getInstance()->log(line, ELL_INFORMATION);
  }
}

}  // namespace quarl::video
