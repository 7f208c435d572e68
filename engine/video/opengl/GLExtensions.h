// What the GL implementation under the OpenGL driver offers: its version, which of a fixed
// list of extensions it names, the extension entry points, the limits the driver obeys and the
// shading-language version. Filled once while the driver's new context is current; read by
// every part of the driver.
#pragma once

#include <GL/gl.h>
#include <GL/glext.h>

#include "engine/core/Types.h"

namespace quarl::video {

// The known extensions, in list order; the value is the flag's index.
enum EOpenGLExtension : u32 {
  // Positions are fixed: each value is an index into extensionFlags, so QGL_3DFX_multisample is 0
  // and hasExtension(0) reads extensionFlags[0]. Inserting a name anywhere shifts every later
  // index, so the name table behind getOpenGLExtensionName and the count asserted below must
  // change with it.
  QGL_3DFX_multisample,
  QGL_3DFX_tbuffer,
  QGL_3DFX_texture_compression_FXT1,
  QGL_AMD_draw_buffers_blend,
  QGL_AMD_performance_monitor,
  QGL_AMD_texture_texture4,
  QGL_AMD_vertex_shader_tesselator,
  QGL_APPLE_aux_depth_stencil,
  QGL_APPLE_client_storage,
  QGL_APPLE_element_array,
  QGL_APPLE_fence,
  QGL_APPLE_float_pixels,
  QGL_APPLE_flush_buffer_range,
  QGL_APPLE_object_purgeable,
  QGL_APPLE_row_bytes,
  QGL_APPLE_specular_vector,
  QGL_APPLE_texture_range,
  QGL_APPLE_transform_hint,
  QGL_APPLE_vertex_array_object,
  QGL_APPLE_vertex_array_range,
  QGL_APPLE_vertex_program_evaluators,
  QGL_APPLE_ycbcr_422,
  QGL_ARB_color_buffer_float,
  QGL_ARB_compatibility,
  QGL_ARB_copy_buffer,
  QGL_ARB_depth_buffer_float,
  QGL_ARB_depth_clamp,
  QGL_ARB_depth_texture,
  QGL_ARB_draw_buffers,
  QGL_ARB_draw_buffers_blend,
  QGL_ARB_draw_elements_base_vertex,
  QGL_ARB_draw_instanced,
  QGL_ARB_fragment_coord_conventions,
  QGL_ARB_fragment_program,
  QGL_ARB_fragment_program_shadow,
  QGL_ARB_fragment_shader,
  QGL_ARB_framebuffer_object,
  QGL_ARB_framebuffer_sRGB,
  QGL_ARB_geometry_shader4,
  QGL_ARB_half_float_pixel,
  QGL_ARB_half_float_vertex,
  QGL_ARB_imaging,
  QGL_ARB_instanced_arrays,
  QGL_ARB_map_buffer_range,
  QGL_ARB_matrix_palette,
  QGL_ARB_multisample,
  QGL_ARB_multitexture,
  QGL_ARB_occlusion_query,
  QGL_ARB_pixel_buffer_object,
  QGL_ARB_point_parameters,
  QGL_ARB_point_sprite,
  QGL_ARB_provoking_vertex,
  QGL_ARB_sample_shading,
  QGL_ARB_seamless_cube_map,
  QGL_ARB_shader_objects,
  QGL_ARB_shader_texture_lod,
  QGL_ARB_shading_language_100,
  QGL_ARB_shadow,
  QGL_ARB_shadow_ambient,
  QGL_ARB_sync,
  QGL_ARB_texture_border_clamp,
  QGL_ARB_texture_buffer_object,
  QGL_ARB_texture_compression,
  QGL_ARB_texture_compression_rgtc,
  QGL_ARB_texture_cube_map,
  QGL_ARB_texture_cube_map_array,
  QGL_ARB_texture_env_add,
  QGL_ARB_texture_env_combine,
  QGL_ARB_texture_env_crossbar,
  QGL_ARB_texture_env_dot3,
  QGL_ARB_texture_float,
  QGL_ARB_texture_gather,
  QGL_ARB_texture_mirrored_repeat,
  QGL_ARB_texture_multisample,
  QGL_ARB_texture_non_power_of_two,
  QGL_ARB_texture_query_lod,
  QGL_ARB_texture_rectangle,
  QGL_ARB_texture_rg,
  QGL_ARB_transpose_matrix,
  QGL_ARB_uniform_buffer_object,
  QGL_ARB_vertex_array_bgra,
  QGL_ARB_vertex_array_object,
  QGL_ARB_vertex_blend,
  QGL_ARB_vertex_buffer_object,
  QGL_ARB_vertex_program,
  QGL_ARB_vertex_shader,
  QGL_ARB_window_pos,
  QGL_ATI_draw_buffers,
  QGL_ATI_element_array,
  QGL_ATI_envmap_bumpmap,
  QGL_ATI_fragment_shader,
  QGL_ATI_map_object_buffer,
  QGL_ATI_meminfo,
  QGL_ATI_pixel_format_float,
  QGL_ATI_pn_triangles,
  QGL_ATI_separate_stencil,
  QGL_ATI_text_fragment_shader,
  QGL_ATI_texture_env_combine3,
  QGL_ATI_texture_float,
  QGL_ATI_texture_mirror_once,
  QGL_ATI_vertex_array_object,
  QGL_ATI_vertex_attrib_array_object,
  QGL_ATI_vertex_streams,
  QGL_EXT_422_pixels,
  QGL_EXT_abgr,
  QGL_EXT_bgra,
  QGL_EXT_bindable_uniform,
  QGL_EXT_blend_color,
  QGL_EXT_blend_equation_separate,
  QGL_EXT_blend_func_separate,
  QGL_EXT_blend_logic_op,
  QGL_EXT_blend_minmax,
  QGL_EXT_blend_subtract,
  QGL_EXT_clip_volume_hint,
  QGL_EXT_cmyka,
  QGL_EXT_color_subtable,
  QGL_EXT_compiled_vertex_array,
  QGL_EXT_convolution,
  QGL_EXT_coordinate_frame,
  QGL_EXT_copy_texture,
  QGL_EXT_cull_vertex,
  QGL_EXT_depth_bounds_test,
  QGL_EXT_direct_state_access,
  QGL_EXT_draw_buffers2,
  QGL_EXT_draw_instanced,
  QGL_EXT_draw_range_elements,
  QGL_EXT_fog_coord,
  QGL_EXT_framebuffer_blit,
  QGL_EXT_framebuffer_multisample,
  QGL_EXT_framebuffer_object,
  QGL_EXT_framebuffer_sRGB,
  QGL_EXT_geometry_shader4,
  QGL_EXT_gpu_program_parameters,
  QGL_EXT_gpu_shader4,
  QGL_EXT_histogram,
  QGL_EXT_index_array_formats,
  QGL_EXT_index_func,
  QGL_EXT_index_material,
  QGL_EXT_index_texture,
  QGL_EXT_light_texture,
  QGL_EXT_misc_attribute,
  QGL_EXT_multi_draw_arrays,
  QGL_EXT_multisample,
  QGL_EXT_packed_depth_stencil,
  QGL_EXT_packed_float,
  QGL_EXT_packed_pixels,
  QGL_EXT_paletted_texture,
  QGL_EXT_pixel_buffer_object,
  QGL_EXT_pixel_transform,
  QGL_EXT_pixel_transform_color_table,
  QGL_EXT_point_parameters,
  QGL_EXT_polygon_offset,
  QGL_EXT_provoking_vertex,
  QGL_EXT_rescale_normal,
  QGL_EXT_secondary_color,
  QGL_EXT_separate_specular_color,
  QGL_EXT_shadow_funcs,
  QGL_EXT_shared_texture_palette,
  QGL_EXT_stencil_clear_tag,
  QGL_EXT_stencil_two_side,
  QGL_EXT_stencil_wrap,
  QGL_EXT_subtexture,
  QGL_EXT_texture,
  QGL_EXT_texture3D,
  QGL_EXT_texture_array,
  QGL_EXT_texture_buffer_object,
  QGL_EXT_texture_compression_latc,
  QGL_EXT_texture_compression_rgtc,
  QGL_EXT_texture_compression_s3tc,
  QGL_EXT_texture_cube_map,
  QGL_EXT_texture_env_add,
  QGL_EXT_texture_env_combine,
  QGL_EXT_texture_env_dot3,
  QGL_EXT_texture_filter_anisotropic,
  QGL_EXT_texture_integer,
  QGL_EXT_texture_lod_bias,
  QGL_EXT_texture_mirror_clamp,
  QGL_EXT_texture_object,
  QGL_EXT_texture_perturb_normal,
  QGL_EXT_texture_shared_exponent,
  QGL_EXT_texture_snorm,
  QGL_EXT_texture_sRGB,
  QGL_EXT_texture_swizzle,
  QGL_EXT_timer_query,
  QGL_EXT_transform_feedback,
  QGL_EXT_vertex_array,
  QGL_EXT_vertex_array_bgra,
  QGL_EXT_vertex_shader,
  QGL_EXT_vertex_weighting,
  // The odd capitalisation of this name is kept as it stands, since it belongs to the same index
  // sequence as its neighbours.
  QGL_FfdMaskSGIX,
  QGL_GREMEDY_frame_terminator,
  QGL_GREMEDY_string_marker,
  QGL_HP_convolution_border_modes,
  QGL_HP_image_transform,
  QGL_HP_occlusion_test,
  QGL_HP_texture_lighting,
  QGL_IBM_cull_vertex,
  QGL_IBM_multimode_draw_arrays,
  QGL_IBM_rasterpos_clip,
  QGL_IBM_texture_mirrored_repeat,
  QGL_IBM_vertex_array_lists,
  QGL_INGR_blend_func_separate,
  QGL_INGR_color_clamp,
  QGL_INGR_interlace_read,
  QGL_INGR_palette_buffer,
  QGL_INTEL_parallel_arrays,
  QGL_INTEL_texture_scissor,
  QGL_MESA_pack_invert,
  QGL_MESA_resize_buffers,
  QGL_MESA_window_pos,
  QGL_MESAX_texture_stack,
  QGL_MESA_ycbcr_texture,
  QGL_NV_blend_square,
  QGL_NV_conditional_render,
  QGL_NV_copy_depth_to_color,
  QGL_NV_depth_buffer_float,
  QGL_NV_depth_clamp,
  QGL_NV_evaluators,
  QGL_NV_explicit_multisample,
  QGL_NV_fence,
  QGL_NV_float_buffer,
  QGL_NV_fog_distance,
  QGL_NV_fragment_program,
  QGL_NV_fragment_program2,
  QGL_NV_fragment_program4,
  QGL_NV_fragment_program_option,
  QGL_NV_framebuffer_multisample_coverage,
  QGL_NV_geometry_program4,
  QGL_NV_geometry_shader4,
  QGL_NV_gpu_program4,
  QGL_NV_half_float,
  QGL_NV_light_max_exponent,
  QGL_NV_multisample_filter_hint,
  QGL_NV_occlusion_query,
  QGL_NV_packed_depth_stencil,
  QGL_NV_parameter_buffer_object,
  QGL_NV_pixel_data_range,
  QGL_NV_point_sprite,
  QGL_NV_present_video,
  QGL_NV_primitive_restart,
  QGL_NV_register_combiners,
  QGL_NV_register_combiners2,
  QGL_NV_texgen_emboss,
  QGL_NV_texgen_reflection,
  QGL_NV_texture_compression_vtc,
  QGL_NV_texture_env_combine4,
  QGL_NV_texture_expand_normal,
  QGL_NV_texture_rectangle,
  QGL_NV_texture_shader,
  QGL_NV_texture_shader2,
  QGL_NV_texture_shader3,
  QGL_NV_transform_feedback,
  QGL_NV_transform_feedback2,
  QGL_NV_vertex_array_range,
  QGL_NV_vertex_array_range2,
  QGL_NV_vertex_program,
  QGL_NV_vertex_program1_1,
  QGL_NV_vertex_program2,
  QGL_NV_vertex_program2_option,
  QGL_NV_vertex_program3,
  QGL_NV_vertex_program4,
  QGL_OES_read_format,
  QGL_OML_interlace,
  QGL_OML_resample,
  QGL_OML_subsample,
  QGL_PGI_misc_hints,
  QGL_PGI_vertex_hints,
  QGL_REND_screen_coordinates,
  QGL_S3_s3tc,
  QGL_SGI_color_matrix,
  QGL_SGI_color_table,
  QGL_SGI_depth_pass_instrument,
  QGL_SGIS_detail_texture,
  QGL_SGIS_fog_function,
  QGL_SGIS_generate_mipmap,
  QGL_SGIS_multisample,
  QGL_SGIS_pixel_texture,
  QGL_SGIS_point_line_texgen,
  QGL_SGIS_point_parameters,
  QGL_SGIS_sharpen_texture,
  QGL_SGIS_texture4D,
  QGL_SGIS_texture_border_clamp,
  QGL_SGIS_texture_color_mask,
  QGL_SGIS_texture_edge_clamp,
  QGL_SGIS_texture_filter4,
  QGL_SGIS_texture_lod,
  QGL_SGIS_texture_select,
  QGL_SGI_texture_color_table,
  QGL_SGIX_async,
  QGL_SGIX_async_histogram,
  QGL_SGIX_async_pixel,
  QGL_SGIX_blend_alpha_minmax,
  QGL_SGIX_calligraphic_fragment,
  QGL_SGIX_clipmap,
  QGL_SGIX_convolution_accuracy,
  QGL_SGIX_depth_pass_instrument,
  QGL_SGIX_depth_texture,
  QGL_SGIX_flush_raster,
  QGL_SGIX_fog_offset,
  QGL_SGIX_fog_scale,
  QGL_SGIX_fragment_lighting,
  QGL_SGIX_framezoom,
  QGL_SGIX_igloo_interface,
  QGL_SGIX_impact_pixel_texture,
  QGL_SGIX_instruments,
  QGL_SGIX_interlace,
  QGL_SGIX_ir_instrument1,
  QGL_SGIX_list_priority,
  QGL_SGIX_pixel_texture,
  QGL_SGIX_pixel_tiles,
  QGL_SGIX_polynomial_ffd,
  QGL_SGIX_reference_plane,
  QGL_SGIX_resample,
  QGL_SGIX_scalebias_hint,
  QGL_SGIX_shadow,
  QGL_SGIX_shadow_ambient,
  QGL_SGIX_sprite,
  QGL_SGIX_subsample,
  QGL_SGIX_tag_sample_buffer,
  QGL_SGIX_texture_add_env,
  QGL_SGIX_texture_coordinate_clamp,
  QGL_SGIX_texture_lod_bias,
  QGL_SGIX_texture_multi_buffer,
  QGL_SGIX_texture_scale_bias,
  QGL_SGIX_texture_select,
  QGL_SGIX_vertex_preclip,
  QGL_SGIX_ycrcb,
  QGL_SGIX_ycrcba,
  QGL_SGIX_ycrcb_subsample,
  QGL_SUN_convolution_border_modes,
  QGL_SUN_global_alpha,
  QGL_SUN_mesh_array,
  QGL_SUN_slice_accum,
  QGL_SUN_triangle_list,
  QGL_SUN_vertex,
  QGL_SUNX_constant_data,
  QGL_WIN_phong_shading,
  QGL_WIN_specular_fog,
  // This is not an extension but the number of entries before it, 338 here. It sizes
  // extensionFlags and bounds hasExtension, so it must stay the last enumerator.
  QGL_EXTENSION_COUNT
};
// This checks only the count (indices 0 to 337). Adding or removing a name fails the build until
// the number here is updated too, which keeps the enum and the name list the same length.
static_assert(QGL_EXTENSION_COUNT == 338, "the known-extension list has 338 names");

// "GL_3DFX_multisample" .. "GL_WIN_specular_fog"; null out of range.
const char* getOpenGLExtensionName(u32 index);

// The extension entry points, in loading order.
enum EOpenGLEntryPoint : u32 {
  // Each value indexes entryPoints, so QGLF_ActiveTextureARB reads entryPoints[0]. The 59 entries
  // run from 0 to 58.
  QGLF_ActiveTextureARB,
  QGLF_ClientActiveTextureARB,
  QGLF_GenProgramsARB,
  QGLF_BindProgramARB,
  QGLF_ProgramStringARB,
  QGLF_DeleteProgramsARB,
  QGLF_ProgramLocalParameter4fvARB,
  QGLF_CreateShaderObjectARB,
  QGLF_ShaderSourceARB,
  QGLF_CompileShaderARB,
  QGLF_CreateProgramObjectARB,
  QGLF_AttachObjectARB,
  QGLF_LinkProgramARB,
  QGLF_UseProgramObjectARB,
  QGLF_DeleteObjectARB,
  QGLF_GetInfoLogARB,
  QGLF_GetObjectParameterivARB,
  QGLF_GetUniformLocationARB,
  QGLF_Uniform4fvARB,
  QGLF_Uniform1ivARB,
  QGLF_Uniform1fvARB,
  QGLF_Uniform2fvARB,
  QGLF_Uniform3fvARB,
  QGLF_UniformMatrix2fvARB,
  QGLF_UniformMatrix3fvARB,
  QGLF_UniformMatrix4fvARB,
  QGLF_GetActiveUniformARB,
  QGLF_PointParameterfARB,
  QGLF_PointParameterfvARB,
  // The core stencil-separate pair is followed by the ATI pair. extGlStencilOpSeparate below tries
  // the core entry first and then the ATI one.
  QGLF_StencilFuncSeparate,
  QGLF_StencilOpSeparate,
  QGLF_StencilFuncSeparateATI,
  QGLF_StencilOpSeparateATI,
  QGLF_CompressedTexImage2D,
  QGLF_BindFramebufferEXT,
  QGLF_DeleteFramebuffersEXT,
  QGLF_GenFramebuffersEXT,
  QGLF_CheckFramebufferStatusEXT,
  QGLF_FramebufferTexture2DEXT,
  QGLF_BindRenderbufferEXT,
  QGLF_DeleteRenderbuffersEXT,
  QGLF_GenRenderbuffersEXT,
  QGLF_RenderbufferStorageEXT,
  QGLF_FramebufferRenderbufferEXT,
  // The ARB and ATI draw-buffer entries are alternatives; extGlDrawBuffers uses whichever is
  // loaded, ARB first.
  QGLF_DrawBuffersARB,
  QGLF_DrawBuffersATI,
  QGLF_GenBuffersARB,
  QGLF_BindBufferARB,
  QGLF_BufferDataARB,
  QGLF_DeleteBuffersARB,
  QGLF_BufferSubDataARB,
  QGLF_GetBufferSubDataARB,
  QGLF_MapBufferARB,
  QGLF_UnmapBufferARB,
  QGLF_IsBufferARB,
  QGLF_GetBufferParameterivARB,
  QGLF_GetBufferPointervARB,
  // The core and EXT forms of the same call; extGlProvokingVertex prefers the core one.
  QGLF_ProvokingVertex,
  QGLF_ProvokingVertexEXT,
  // This is the count of entry points (59), which sizes entryPoints and bounds hasEntryPoint. It
  // must stay last.
  QGLF_ENTRY_POINT_COUNT
};

// "glActiveTextureARB" .. "glProvokingVertexEXT"; null out of range.
const char* getOpenGLEntryPointName(u32 index);

// What loading asks of GL. The driver's own answers from the current context; tests answer
// for implementations they cannot run.
class IGLQueries {
public:
  // The destructor is virtual so that deleting a test's implementation through an IGLQueries
  // pointer runs the derived destructor.
  virtual ~IGLQueries() {}
  // Null when GL has no text for the name.
  virtual const char* getString(GLenum name) = 0;
  // This returns one value per name. getFloats writes as many values as GL defines for the name,
  // so the caller's array must have room for all of them (two for a range).
  virtual GLint getInteger(GLenum name) = 0;
  // The caller owns values and must size it for the queried name; nothing here checks the length.
  virtual void getFloats(GLenum name, GLfloat* values) = 0;
  // This takes GL's pending error code, which GL then clears, so a check reads errors raised since
  // the previous call.
  virtual GLenum getError() = 0;
  // Null when the implementation has no such function.
  virtual void* getProcAddress(const char* name) = 0;
};

// Holds one context's capabilities. The flags, limits and addresses are read by the getters and
// wrappers below after a loadExtensions call has filled them.
class COpenGLExtensions {
public:
  COpenGLExtensions();

  // From the current context (through the platform layer's entry-point lookup).
  void loadExtensions(bool stencilBuffer);
  // The same loading as the other overload, but through the given queries, so a test's answers
  // decide the version, flags, limits and addresses stored here.
  void loadExtensions(bool stencilBuffer, IGLQueries& gl);

  // The capability behind a driver feature id (the driver's hasFeature also needs the id's
  // enable switch).
  bool supportsFeature(s32 feature) const;
  // The bound is checked before indexing, so an index of QGL_EXTENSION_COUNT or more, such as 338,
  // gives false instead of reading past extensionFlags.
  bool hasExtension(u32 index) const { return index < QGL_EXTENSION_COUNT && extensionFlags[index]; }
  // This is true only for an index below the count whose address is not null, and the wrappers
  // below use it to choose between alternative entries.
  bool hasEntryPoint(u32 index) const { return index < QGLF_ENTRY_POINT_COUNT && entryPoints[index] != nullptr; }
  // Every known extension with ": true" or ": false", at information level.
  void logExtensions() const;

  // A version text read as major x 100 + minor ("1.2.1" gives 102, "4.5 Mesa" 405); 0 for null.
  static u16 parseVersion(const char* text);
  // Sets the flag of every known name in a space-separated list (exact, case-sensitive
  // matches); a null list sets none.
  void setExtensionFlags(const char* list);

  // GL version as major x 100 + minor.
  u16 getVersion() const { return version; }
  // Like the other getters, this only returns the stored field, so its value is whatever the last
  // load stored.
  u16 getShadingLanguageVersion() const { return shadingLanguageVersion; }
  bool hasStencilBuffer() const { return stencilBuffer; }
  // Several texture units are in use (the unit-selection entry points are there).
  bool isMultitextureEnabled() const { return multiTexture; }
  // At most 4: the texture layers of a material.
  u8 getTextureUnitCount() const { return textureUnits; }
  // The field is a u8, so the stored count lies in 0..255.
  u8 getLightCount() const { return maxLights; }
  u8 getMaxAnisotropy() const { return maxAnisotropy; }
  u8 getClipPlaneCount() const { return clipPlanes; }
  u8 getAuxBufferCount() const { return auxBuffers; }
  // pointSizeRange holds the minimum at index 0 and the maximum at index 1.
  f32 getMinPointSize() const { return pointSizeRange[0]; }
  f32 getMaxPointSize() const { return pointSizeRange[1]; }

  // Extension calls: each goes through its loaded address and does nothing (answering 0)
  // when the implementation has none.
  void extGlActiveTexture(GLenum texture) const { call<PFNGLACTIVETEXTUREARBPROC>(QGLF_ActiveTextureARB, texture); }
  // This selects the unit that client-side array state, such as texture coordinate arrays, applies
  // to; extGlActiveTexture selects the unit for server-side texture state.
  void extGlClientActiveTexture(GLenum texture) const {
    call<PFNGLCLIENTACTIVETEXTUREARBPROC>(QGLF_ClientActiveTextureARB, texture);
  }

  // When the entry point is absent nothing is written, so the caller's programs array keeps its
  // earlier contents; initialise it if it is read afterwards.
  void extGlGenPrograms(GLsizei n, GLuint* programs) const {
    call<PFNGLGENPROGRAMSARBPROC>(QGLF_GenProgramsARB, n, programs);
  }
  void extGlBindProgram(GLenum target, GLuint program) const {
    call<PFNGLBINDPROGRAMARBPROC>(QGLF_BindProgramARB, target, program);
  }
  // In the GL call, length is the byte count of text, which need not be null-terminated.
  void extGlProgramString(GLenum target, GLenum format, GLsizei length, const void* text) const {
    call<PFNGLPROGRAMSTRINGARBPROC>(QGLF_ProgramStringARB, target, format, length, text);
  }
  void extGlDeletePrograms(GLsizei n, const GLuint* programs) const {
    call<PFNGLDELETEPROGRAMSARBPROC>(QGLF_DeleteProgramsARB, n, programs);
  }
  // params points at four floats for the local parameter at index.
  void extGlProgramLocalParameter4fv(GLenum target, GLuint index, const GLfloat* params) const {
    call<PFNGLPROGRAMLOCALPARAMETER4FVARBPROC>(QGLF_ProgramLocalParameter4fvARB, target, index, params);
  }

  // When the entry point is absent the answer is 0, the same value GL gives when creation fails,
  // so one check on 0 covers both cases.
  GLhandleARB extGlCreateShaderObject(GLenum shaderType) const {
    return callResult<PFNGLCREATESHADEROBJECTARBPROC>(QGLF_CreateShaderObjectARB, shaderType);
  }
  // Under GL's rules a null lengths array means every string in strings is null-terminated.
  void extGlShaderSource(GLhandleARB shader, GLsizei count, const GLcharARB** strings, const GLint* lengths) const {
    call<PFNGLSHADERSOURCEARBPROC>(QGLF_ShaderSourceARB, shader, count, strings, lengths);
  }
  void extGlCompileShader(GLhandleARB shader) const { call<PFNGLCOMPILESHADERARBPROC>(QGLF_CompileShaderARB, shader); }
  // The result is 0 both when the entry point is absent and when GL fails to create the object.
  GLhandleARB extGlCreateProgramObject() const {
    return callResult<PFNGLCREATEPROGRAMOBJECTARBPROC>(QGLF_CreateProgramObjectARB);
  }
  void extGlAttachObject(GLhandleARB program, GLhandleARB shader) const {
    call<PFNGLATTACHOBJECTARBPROC>(QGLF_AttachObjectARB, program, shader);
  }
  void extGlLinkProgram(GLhandleARB program) const { call<PFNGLLINKPROGRAMARBPROC>(QGLF_LinkProgramARB, program); }
  void extGlUseProgramObject(GLhandleARB program) const {
    call<PFNGLUSEPROGRAMOBJECTARBPROC>(QGLF_UseProgramObjectARB, program);
  }
  void extGlDeleteObject(GLhandleARB object) const { call<PFNGLDELETEOBJECTARBPROC>(QGLF_DeleteObjectARB, object); }
  // With the entry point absent, neither length nor infoLog is written, so callers should give
  // both starting values before reading them.
  void extGlGetInfoLog(GLhandleARB object, GLsizei maxLength, GLsizei* length, GLcharARB* infoLog) const {
    call<PFNGLGETINFOLOGARBPROC>(QGLF_GetInfoLogARB, object, maxLength, length, infoLog);
  }
  // With the entry point absent, params is not written; a status check that reads it must
  // initialise it first, for example to 0.
  void extGlGetObjectParameteriv(GLhandleARB object, GLenum name, GLint* params) const {
    call<PFNGLGETOBJECTPARAMETERIVARBPROC>(QGLF_GetObjectParameterivARB, object, name, params);
  }
  // When the entry point is absent this answers 0, which GL also gives for a found uniform, while
  // GL marks a missing name with -1; hasEntryPoint tells the two cases apart.
  GLint extGlGetUniformLocation(GLhandleARB program, const GLcharARB* name) const {
    return callResult<PFNGLGETUNIFORMLOCATIONARBPROC>(QGLF_GetUniformLocationARB, program, name);
  }
  // count is a number of vec4 elements, so values holds 4 x count floats; for example, count 2
  // reads 8 floats.
  void extGlUniform4fv(GLint location, GLsizei count, const GLfloat* values) const {
    call<PFNGLUNIFORM4FVARBPROC>(QGLF_Uniform4fvARB, location, count, values);
  }
  // values holds count integers, one per element of the uniform at location.
  void extGlUniform1iv(GLint location, GLsizei count, const GLint* values) const {
    call<PFNGLUNIFORM1IVARBPROC>(QGLF_Uniform1ivARB, location, count, values);
  }
  void extGlUniform1fv(GLint location, GLsizei count, const GLfloat* values) const {
    call<PFNGLUNIFORM1FVARBPROC>(QGLF_Uniform1fvARB, location, count, values);
  }
  void extGlUniform2fv(GLint location, GLsizei count, const GLfloat* values) const {
    call<PFNGLUNIFORM2FVARBPROC>(QGLF_Uniform2fvARB, location, count, values);
  }
  void extGlUniform3fv(GLint location, GLsizei count, const GLfloat* values) const {
    call<PFNGLUNIFORM3FVARBPROC>(QGLF_Uniform3fvARB, location, count, values);
  }
  // With transpose set to GL_TRUE, GL reads each matrix in row-major order, and values holds 4 x
  // count floats.
  void extGlUniformMatrix2fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const {
    call<PFNGLUNIFORMMATRIX2FVARBPROC>(QGLF_UniformMatrix2fvARB, location, count, transpose, values);
  }
  void extGlUniformMatrix3fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const {
    call<PFNGLUNIFORMMATRIX3FVARBPROC>(QGLF_UniformMatrix3fvARB, location, count, transpose, values);
  }
  void extGlUniformMatrix4fv(GLint location, GLsizei count, GLboolean transpose, const GLfloat* values) const {
    call<PFNGLUNIFORMMATRIX4FVARBPROC>(QGLF_UniformMatrix4fvARB, location, count, transpose, values);
  }
  // For the active uniform at index, GL writes its name (at most maxLength characters including
  // the terminator), the written length, the array size and the type; with the entry point absent
  // nothing is written.
  void extGlGetActiveUniform(GLhandleARB program, GLuint index, GLsizei maxLength, GLsizei* length, GLint* size,
                             GLenum* type, GLcharARB* name) const {
    call<PFNGLGETACTIVEUNIFORMARBPROC>(QGLF_GetActiveUniformARB, program, index, maxLength, length, size, type, name);
  }

  // GL applies these point parameters to point rendering, for example distance attenuation or a
  // size bound.
  void extGlPointParameterf(GLenum name, GLfloat value) const {
    call<PFNGLPOINTPARAMETERFARBPROC>(QGLF_PointParameterfARB, name, value);
  }
  void extGlPointParameterfv(GLenum name, const GLfloat* values) const {
    call<PFNGLPOINTPARAMETERFVARBPROC>(QGLF_PointParameterfvARB, name, values);
  }

  // This calls only the core entry point and does nothing when it is absent. The ATI form below
  // takes front and back functions instead of a face.
  void extGlStencilFuncSeparate(GLenum face, GLenum func, GLint ref, GLuint mask) const {
    call<PFNGLSTENCILFUNCSEPARATEPROC>(QGLF_StencilFuncSeparate, face, func, ref, mask);
  }
  // frontFunc and backFunc set the two faces at once with a shared ref and mask.
  void extGlStencilFuncSeparateATI(GLenum frontFunc, GLenum backFunc, GLint ref, GLuint mask) const {
    call<PFNGLSTENCILFUNCSEPARATEATIPROC>(QGLF_StencilFuncSeparateATI, frontFunc, backFunc, ref, mask);
  }
  // The core function, else the ATI one (both take the same arguments).
  void extGlStencilOpSeparate(GLenum face, GLenum fail, GLenum depthFail, GLenum depthPass) const {
    // The core entry is tried first. If neither entry is loaded, the ATI call does nothing.
    if (hasEntryPoint(QGLF_StencilOpSeparate))
      call<PFNGLSTENCILOPSEPARATEPROC>(QGLF_StencilOpSeparate, face, fail, depthFail, depthPass);
    else
      call<PFNGLSTENCILOPSEPARATEATIPROC>(QGLF_StencilOpSeparateATI, face, fail, depthFail, depthPass);
  }

  // imageSize is the byte size of data in the compressed format given by internalFormat.
  void extGlCompressedTexImage2D(GLenum target, GLint level, GLenum internalFormat, GLsizei width, GLsizei height,
                                 GLint border, GLsizei imageSize, const void* data) const {
    call<PFNGLCOMPRESSEDTEXIMAGE2DPROC>(QGLF_CompressedTexImage2D, target, level, internalFormat, width, height,
                                        border, imageSize, data);
  }

  // These framebuffer-object calls all go through the EXT entry points loaded at the indices named
  // in each call.
  void extGlBindFramebuffer(GLenum target, GLuint framebuffer) const {
    call<PFNGLBINDFRAMEBUFFEREXTPROC>(QGLF_BindFramebufferEXT, target, framebuffer);
  }
  void extGlDeleteFramebuffers(GLsizei n, const GLuint* framebuffers) const {
    call<PFNGLDELETEFRAMEBUFFERSEXTPROC>(QGLF_DeleteFramebuffersEXT, n, framebuffers);
  }
  void extGlGenFramebuffers(GLsizei n, GLuint* framebuffers) const {
    call<PFNGLGENFRAMEBUFFERSEXTPROC>(QGLF_GenFramebuffersEXT, n, framebuffers);
  }
  // With the entry point absent the answer is 0, which is not GL_FRAMEBUFFER_COMPLETE_EXT, so the
  // framebuffer reads as incomplete.
  GLenum extGlCheckFramebufferStatus(GLenum target) const {
    return callResult<PFNGLCHECKFRAMEBUFFERSTATUSEXTPROC>(QGLF_CheckFramebufferStatusEXT, target);
  }
  void extGlFramebufferTexture2D(GLenum target, GLenum attachment, GLenum textureTarget, GLuint texture,
                                 GLint level) const {
    call<PFNGLFRAMEBUFFERTEXTURE2DEXTPROC>(QGLF_FramebufferTexture2DEXT, target, attachment, textureTarget, texture,
                                           level);
  }
  void extGlBindRenderbuffer(GLenum target, GLuint renderbuffer) const {
    call<PFNGLBINDRENDERBUFFEREXTPROC>(QGLF_BindRenderbufferEXT, target, renderbuffer);
  }
  void extGlDeleteRenderbuffers(GLsizei n, const GLuint* renderbuffers) const {
    call<PFNGLDELETERENDERBUFFERSEXTPROC>(QGLF_DeleteRenderbuffersEXT, n, renderbuffers);
  }
  void extGlGenRenderbuffers(GLsizei n, GLuint* renderbuffers) const {
    call<PFNGLGENRENDERBUFFERSEXTPROC>(QGLF_GenRenderbuffersEXT, n, renderbuffers);
  }
  // This allocates storage for the renderbuffer currently bound to target, so a bind must come
  // first.
  void extGlRenderbufferStorage(GLenum target, GLenum internalFormat, GLsizei width, GLsizei height) const {
    call<PFNGLRENDERBUFFERSTORAGEEXTPROC>(QGLF_RenderbufferStorageEXT, target, internalFormat, width, height);
  }
  void extGlFramebufferRenderbuffer(GLenum target, GLenum attachment, GLenum renderbufferTarget,
                                    GLuint renderbuffer) const {
    call<PFNGLFRAMEBUFFERRENDERBUFFEREXTPROC>(QGLF_FramebufferRenderbufferEXT, target, attachment,
                                              renderbufferTarget, renderbuffer);
  }

  // The ARB function, else the ATI one.
  void extGlDrawBuffers(GLsizei n, const GLenum* buffers) const {
    // Both entries take the same count and buffer list, so the arguments pass through unchanged.
    if (hasEntryPoint(QGLF_DrawBuffersARB))
      call<PFNGLDRAWBUFFERSARBPROC>(QGLF_DrawBuffersARB, n, buffers);
    else
      call<PFNGLDRAWBUFFERSATIPROC>(QGLF_DrawBuffersATI, n, buffers);
  }

  void extGlGenBuffers(GLsizei n, GLuint* buffers) const {
    call<PFNGLGENBUFFERSARBPROC>(QGLF_GenBuffersARB, n, buffers);
  }
  void extGlBindBuffer(GLenum target, GLuint buffer) const {
    call<PFNGLBINDBUFFERARBPROC>(QGLF_BindBufferARB, target, buffer);
  }
  // size is in bytes. Under GL's rules, a null data pointer reserves storage without copying
  // anything into it.
  void extGlBufferData(GLenum target, GLsizeiptrARB size, const void* data, GLenum usage) const {
    call<PFNGLBUFFERDATAARBPROC>(QGLF_BufferDataARB, target, size, data, usage);
  }
  void extGlDeleteBuffers(GLsizei n, const GLuint* buffers) const {
    call<PFNGLDELETEBUFFERSARBPROC>(QGLF_DeleteBuffersARB, n, buffers);
  }
  void extGlBufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, const void* data) const {
    call<PFNGLBUFFERSUBDATAARBPROC>(QGLF_BufferSubDataARB, target, offset, size, data);
  }
  void extGlGetBufferSubData(GLenum target, GLintptrARB offset, GLsizeiptrARB size, void* data) const {
    call<PFNGLGETBUFFERSUBDATAARBPROC>(QGLF_GetBufferSubDataARB, target, offset, size, data);
  }
  // The result is null both when the entry point is absent and when GL cannot map the buffer; the
  // pointer is usable only until extGlUnmapBuffer.
  void* extGlMapBuffer(GLenum target, GLenum access) const {
    return callResult<PFNGLMAPBUFFERARBPROC>(QGLF_MapBufferARB, target, access);
  }
  // The result is GL_FALSE when the entry point is absent. From GL, GL_FALSE also reports that the
  // mapped contents were lost and must be uploaded again.
  GLboolean extGlUnmapBuffer(GLenum target) const {
    return callResult<PFNGLUNMAPBUFFERARBPROC>(QGLF_UnmapBufferARB, target);
  }
  // The result is GL_FALSE when the entry point is absent, so every name then reads as not a
  // buffer.
  GLboolean extGlIsBuffer(GLuint buffer) const { return callResult<PFNGLISBUFFERARBPROC>(QGLF_IsBufferARB, buffer); }
  void extGlGetBufferParameteriv(GLenum target, GLenum name, GLint* params) const {
    call<PFNGLGETBUFFERPARAMETERIVARBPROC>(QGLF_GetBufferParameterivARB, target, name, params);
  }
  void extGlGetBufferPointerv(GLenum target, GLenum name, void** params) const {
    call<PFNGLGETBUFFERPOINTERVARBPROC>(QGLF_GetBufferPointervARB, target, name, params);
  }

  // The core function, else the EXT one.
  void extGlProvokingVertex(GLenum mode) const {
    // Both forms take the same mode. If neither is loaded, the EXT call does nothing.
    if (hasEntryPoint(QGLF_ProvokingVertex))
      call<PFNGLPROVOKINGVERTEXPROC>(QGLF_ProvokingVertex, mode);
    else
      call<PFNGLPROVOKINGVERTEXEXTPROC>(QGLF_ProvokingVertexEXT, mode);
  }

private:
  // F is the function-pointer type, and the arguments are forwarded by value. Every caller in this
  // class passes an EOpenGLEntryPoint constant, so the index is not bounds-checked here.
  template <typename F, typename... A>
  void call(u32 index, A... arguments) const {
    if (void* address = entryPoints[index]) reinterpret_cast<F>(address)(arguments...);
  }
  // The return type comes from calling a default-constructed, null F inside decltype, which is
  // never evaluated. For PFNGLMAPBUFFERARBPROC this deduces void*, and for
  // PFNGLGETUNIFORMLOCATIONARBPROC it deduces GLint.
  template <typename F, typename... A>
  auto callResult(u32 index, A... arguments) const -> decltype(F()(arguments...)) {
    if (void* address = entryPoints[index]) return reinterpret_cast<F>(address)(arguments...);
    // With no address, the 0 converts to the deduced type: a null pointer, GL_FALSE, handle 0 or
    // enum 0, depending on the wrapper.
    return 0;
  }

  // The table every wrapper reads is filled from addresses the given queries hand back, so test
  // answers decide which wrappers act.
  void loadEntryPoints(IGLQueries& gl);

  // This is the value getter hasStencilBuffer returns.
  bool stencilBuffer;
  // This is the value getter isMultitextureEnabled returns; the unit-selection wrappers act only
  // when their entry points are loaded.
  bool multiTexture;
  // The field is a u8 for the same reason as the other counts: its value lies in 0..255.
  u8 textureUnits;
  u8 maxLights;
  u8 maxAnisotropy;
  u8 clipPlanes;
  u8 auxBuffers;
  f32 pointSizeRange[2];
  // GL version encoded as major x 100 + minor: GL 3.3 is stored as 303, so 2.0 and later means a
  // value of at least 200.
  u16 version;
  // This is the value getShadingLanguageVersion returns.
  u16 shadingLanguageVersion;
  // One flag per known extension, indexed by EOpenGLExtension; hasExtension reads it after the
  // bound check.
  bool extensionFlags[QGL_EXTENSION_COUNT];
  // One address per EOpenGLEntryPoint. A null entry means the implementation has no such function,
  // and the wrapper for it then does nothing.
  void* entryPoints[QGLF_ENTRY_POINT_COUNT];
};

}  // namespace quarl::video
