// How the OpenGL driver draws: vertex and index lists through buffer objects (client arrays
// where GL has none), the 2D image, rectangle, line and pixel operations in immediate mode,
// transforms, dynamic and ambient light, fog, the viewport, user clip planes, the scissor and
// the stencil shadows.
#include <GL/gl.h>
#include <GL/glext.h>

#include <cstdint>

#include "engine/video/ColorFormat.h"
#include "engine/video/opengl/GLDriver.h"
#include "engine/video/opengl/GLTexture.h"

namespace quarl::video {

namespace {

// Sends the colour as four unsigned bytes in red, green, blue, alpha order; each channel is cast
// to GLubyte, so values are expected in 0..255.
void setColor(SColor color) {
  glColor4ub(static_cast<GLubyte>(color.getRed()), static_cast<GLubyte>(color.getGreen()),
             static_cast<GLubyte>(color.getBlue()), static_cast<GLubyte>(color.getAlpha()));
}

// Integer pixel positions become floats here so the 2D quads and lines can share one vertex helper
// with immediate mode.
void vertex(s32 x, s32 y) { glVertex2f(static_cast<GLfloat>(x), static_cast<GLfloat>(y)); }

// The engine keeps a 2D texture transform in a 4x4 matrix with its translation in elements 8
// and 9; GL wants it where a 4x4 translation goes.
void loadTextureMatrix(const matrix4& m) {
  // The 2D scale and rotation terms (elements 0, 1, 4, 5) stay in the upper-left 2x2 block, and
  // the engine's translation in elements 8 and 9 moves to 12 and 13. The remaining slots form an
  // identity, so the third coordinate passes through.
  const GLfloat values[16] = {m[0], m[1], 0.0f, 0.0f, m[4], m[5], 0.0f, 0.0f,
                              0.0f, 0.0f, 1.0f, 0.0f, m[8], m[9], 0.0f, 1.0f};
  glLoadMatrixf(values);
}

// Only a negative extent counts as inverted. A rectangle of zero width or height passes this test
// and is left to later checks.
bool isInverted(const recti& r) { return r.lowerRight.x < r.upperLeft.x || r.lowerRight.y < r.upperLeft.y; }

// Texture coordinates of a pixel rectangle of an image (scaled by the inverse size, so the
// results match the per-pixel arithmetic of the common driver).
struct TexCoordRect {
  // Normalised coordinates in 0..1 of the image. For render targets, top and bottom are already
  // turned to GL's bottom-up order.
  f32 left, top, right, bottom;
};

// Render targets hold their picture bottom row first (GL's window order), so their v runs
// upwards from the bottom edge.
TexCoordRect texCoordsOf(const ITexture& texture, s32 x1, s32 y1, s32 x2, s32 y2) {
  // Divides by the image size rather than the texture's allocated size, so padding added to a
  // texture does not shift the coordinates.
  const dimension2d<u32> imageSize = texture.getImageSize();
  const f32 invWidth = 1.0f / static_cast<f32>(imageSize.width);
  const f32 invHeight = 1.0f / static_cast<f32>(imageSize.height);
  // Example: in a 256x128 image, pixels x 64..128 map to u 0.25..0.5, and y 32..64 map to v
  // 0.25..0.5.
  TexCoordRect r{static_cast<f32>(x1) * invWidth, static_cast<f32>(y1) * invHeight, static_cast<f32>(x2) * invWidth,
                 static_cast<f32>(y2) * invHeight};
  // For a render target the same rows become v 0.75..0.5, so top is greater than bottom. The quads
  // still pair top with the upper edge.
  if (texture.isRenderTarget()) {
    r.top = 1.0f - r.top;
    r.bottom = 1.0f - r.bottom;
  }
  return r;
}

// Turns on the scissor for a clip rectangle given top-down in target pixels; false for an
// inverted rectangle, which clips everything away.
bool beginClip(const recti& clip, const dimension2d<u32>& targetSize) {
  // The scissor is left untouched in this case, so callers must not disable it afterwards when
  // this returns false.
  if (isInverted(clip)) return false;
  glEnable(GL_SCISSOR_TEST);
  // GL counts scissor rows from the bottom edge. With a 600-pixel-high target and a clip from y
  // 100 to 500, the box starts at row 600 - 500 = 100 and is 400 rows high.
  glScissor(clip.upperLeft.x, static_cast<GLint>(targetSize.height) - clip.lowerRight.y, clip.getWidth(),
            clip.getHeight());
  return true;
}

// Byte offsets of the fields the driver reads, by vertex type (types outside the table are
// read as standard vertices, whose pitch they have).
struct VertexLayout {
  // Distance in bytes from one vertex to the next. It is used as the stride of every interleaved
  // array.
  u32 pitch;
  // Offset of the packed 32-bit colour, which fillColorBuffer reads.
  u32 color;
  // Offset of the first pair of float texture coordinates.
  u32 textureCoords;
  s32 normal;  // -1: none
};

// Every layout starts with three floats of position at offset 0. With a normal, the 12 bytes at
// 12..24 push the colour to 24 and the coordinates to 28. The standard vertex has position 0..12,
// colour 12..16 and coordinates 16..24, giving pitch 24.
VertexLayout getVertexLayout(VertexType type) {
  switch (type) {
    case EVT_STANDARD_2T:
      // Standard layout plus a second coordinate pair at 24..32, so pitch 32 and no normal.
      return {32, 12, 16, -1};
    case EVT_NORMALS:
      return {36, 24, 28, 12};
    case EVT_2TCOORDS:
      // The second coordinate pair follows the first at 36..44.
      return {44, 24, 28, 12};
    case EVT_TANGENTS:
      // Tangent and binormal follow the coordinates as two float triples, at 36..48 and 48..60.
      return {60, 24, 28, 12};
    default:
      return {24, 12, 16, -1};
  }
}

// GL mode and vertex (or index) count of n primitives of an area or line type; count 0 for
// points and unknown types.
GLenum glModeOf(PrimitiveType type) {
  // Unknown primitive types fall through to GL_POINTS. submitPrimitives handles real points before
  // it ever calls this.
  switch (type) {
    case EPT_LINE_STRIP:
      return GL_LINE_STRIP;
    case EPT_LINE_LOOP:
      return GL_LINE_LOOP;
    case EPT_LINES:
      return GL_LINES;
    case EPT_TRIANGLE_STRIP:
      return GL_TRIANGLE_STRIP;
    case EPT_TRIANGLE_FAN:
      return GL_TRIANGLE_FAN;
    case EPT_TRIANGLES:
      return GL_TRIANGLES;
    case EPT_QUAD_STRIP:
      return GL_QUAD_STRIP;
    case EPT_QUADS:
      return GL_QUADS;
    case EPT_POLYGON:
      return GL_POLYGON;
    default:
      return GL_POINTS;
  }
}

// Bytes per index; 0 for index types the driver has no layout for.
u32 indexSizeOf(IndexType type) {
  // Any other type yields 0, which makes the index upload empty. submitPrimitives then draws
  // nothing for such a type.
  return type == EIT_16BIT ? 2 : type == EIT_32BIT ? 4 : 0;
}

void setLightColor(GLenum light, GLenum which, const SColorf& color) {
  // Copies the float colour into the four-float array glLightfv expects, in red, green, blue,
  // alpha order.
  const GLfloat values[4] = {color.r, color.g, color.b, color.a};
  glLightfv(light, which, values);
}

// The attribute groups the shadow passes change: enables, colour and depth masks, blending, depth
// function, polygon offset, culling and stencil. Pushing and popping them restores the caller's
// state; the shade model is the one change they leave.
constexpr GLbitfield kShadowAttributes =
    GL_ENABLE_BIT | GL_COLOR_BUFFER_BIT | GL_DEPTH_BUFFER_BIT | GL_POLYGON_BIT | GL_STENCIL_BUFFER_BIT;

}  // namespace

// --- transforms

void COpenGLDriver::setTransform(TransformState state, const matrix4& matrix) {
  // Out-of-range states change nothing, not even transformationChanged.
  if (state < 0 || state >= ETS_COUNT) return;
  transforms[state] = matrix;
  transformationChanged = true;

  // The stored matrix is always updated. Which GL matrix gets loaded depends on the state.
  switch (state) {
    case ETS_VIEW:
    case ETS_WORLD: {
      glMatrixMode(GL_MODELVIEW);
      // In 2D mode the view transform is ignored and only the world matrix reaches GL.
      if (renderMode == ERM_2D) {
        glLoadMatrixf(transforms[ETS_WORLD].pointer());
      } else {
        // View times world, so world transforms a vertex first and view second.
        const matrix4 modelView = transforms[ETS_VIEW] * transforms[ETS_WORLD];
        glLoadMatrixf(modelView.pointer());
      }
      // GL keeps planes in eye space: they follow the new model-view only when given again.
      for (u32 i = 0; i < userClipPlanes.size(); ++i)
        if (userClipPlanes[i].enabled) loadClipPlane(i);
      // Planes are reloaded only for the view and world cases, because only the model-view changes
      // here.
      break;
    }
    case ETS_PROJECTION: {
      // Works on a copy, so the stored projection keeps the caller's element 12 while GL gets it
      // negated.
      matrix4 projection = matrix;
      projection[12] = -projection[12];
      glMatrixMode(GL_PROJECTION);
      glLoadMatrixf(projection.pointer());
      // Leaves the model-view matrix selected, which the rest of the driver relies on.
      glMatrixMode(GL_MODELVIEW);
      break;
    }
    case ETS_TEXTURE_0:
    case ETS_TEXTURE_1:
    case ETS_TEXTURE_2:
    case ETS_TEXTURE_3: {
      // ETS_TEXTURE_0..3 give layer 0..3, which is also the texture unit whose matrix is set.
      const u32 layer = static_cast<u32>(state - ETS_TEXTURE_0);
      const ITexture* texture = nullptr;
      // A layer beyond those the material uses counts as having no texture, so its matrix is never
      // flipped.
      if (layer < material.getLayersInUse() && material.textureLayers[layer].texture)
        texture = material.textureLayers[layer].texture->getTexture();
      // Render targets are stored bottom row first.
      const bool flip = texture && texture->isRenderTarget();
      const bool multiTexture = extensions.isMultitextureEnabled();
      if (multiTexture) extensions.extGlActiveTexture(GL_TEXTURE0 + layer);
      glMatrixMode(GL_TEXTURE);
      // With an identity matrix on a render target, the flip matrix alone is loaded; on any other
      // texture GL gets a true identity.
      if (matrix.isIdentity()) {
        if (flip)
          loadTextureMatrix(textureFlipMatrix);
        else
          glLoadIdentity();
      } else {
        // The caller's matrix multiplied by the flip matrix, converted to GL's layout by
        // loadTextureMatrix.
        loadTextureMatrix(flip ? matrix * textureFlipMatrix : matrix);
      }
      // The 2D modes compare against what unit 0's matrix really holds now.
      if (layer == 0) texture2DFlipped = flip && matrix.isIdentity();
      glMatrixMode(GL_MODELVIEW);
      // bindTexture may skip selecting a unit, so everything else expects unit 0 selected.
      if (multiTexture) extensions.extGlActiveTexture(GL_TEXTURE0);
      break;
    }
    default:
      break;
  }
}

// --- vertex lists

void COpenGLDriver::fillColorBuffer(const void* vertices, u32 vertexCount, VertexType vertexType) {
  // Only the colour offset and pitch are used here.
  const VertexLayout layout = getVertexLayout(vertexType);
  // Grows only: later draws reuse the memory.
  colorBuffer.setUsed(vertexCount * 4);
  // The source pointer starts at the first vertex's colour field and then steps a whole vertex at
  // a time.
  const u8* source = static_cast<const u8*>(vertices) + layout.color;
  u8* target = colorBuffer.pointer();
  // Example: with standard vertices, colours are read at bytes 12, 36, 60 and so on, and written
  // to 0, 4, 8.
  for (u32 i = 0; i < vertexCount; ++i, source += layout.pitch, target += 4) {
    // Each packed 32-bit colour is split into channels, and the bytes are written in red, green,
    // blue, alpha order, which is what the GL_UNSIGNED_BYTE colour array reads.
    const SColor color(loadU32(source));
    target[0] = static_cast<u8>(color.getRed());
    target[1] = static_cast<u8>(color.getGreen());
    target[2] = static_cast<u8>(color.getBlue());
    target[3] = static_cast<u8>(color.getAlpha());
  }
}

void COpenGLDriver::drawVertexPrimitiveList(const void* vertices, u32 vertexCount, const void* indices,
                                            u32 primitiveCount, VertexType vertexType, IndexType indexType,
                                            PrimitiveType primitiveType) {
  // Every caller hands its vertices over: without them there is nothing to read.
  if (!vertices || primitiveCount == 0 || vertexCount == 0) return;
  // A count that checkPrimitiveCount rejects draws nothing and skips the base driver as well.
  if (!checkPrimitiveCount(primitiveCount)) return;
  // The base driver sees each draw that passes the checks, before any GL state changes.
  CNullVideoDriver::drawVertexPrimitiveList(vertices, vertexCount, indices, primitiveCount, vertexType, indexType,
                                            primitiveType);

  // Must run before uploadDraw, which copies the colour buffer at the size set here.
  fillColorBuffer(vertices, vertexCount, vertexType);

  // Any other render mode keeps whatever states are already applied.
  if (renderMode == ERM_2D)
    set2DRenderStates();
  else if (renderMode == ERM_3D)
    set3DRenderStates();

  const bool multiTexture = extensions.isMultitextureEnabled();
  // The main arrays below go to client unit 0. The extra units are selected only inside
  // enableUnit.
  if (multiTexture) extensions.extGlClientActiveTexture(GL_TEXTURE0);

  const bool points = primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES;
  const VertexLayout layout = getVertexLayout(vertexType);
  const u32 vertexBytes = vertexCount * layout.pitch;
  // Points are always drawn unindexed, so their indices are never uploaded.
  const bool indexed = indices && !points;
  // The index bytes are the vertex count the primitives need times the index size. For example,
  // 300 indices of 16 bits make 600 bytes.
  const u32 indexBytes = indexed ? getPrimitiveVertexCount(primitiveType, primitiveCount) * indexSizeOf(indexType) : 0;
  // Drawn from the buffer objects, the arrays are offsets into them; otherwise client memory.
  const bool buffered = uploadDraw(vertices, vertexBytes, indices, indexBytes);
  // When the buffer objects are used, the vertices sit at offset 0 of the bound array buffer.
  const uintptr_t base = buffered ? 0 : reinterpret_cast<uintptr_t>(vertices);
  // The colours sit right after the vertices in the same buffer. Otherwise they come from the
  // separate colorBuffer in client memory.
  const uintptr_t colors = buffered ? vertexBytes : reinterpret_cast<uintptr_t>(colorBuffer.const_pointer());
  // Turns an origin and a byte offset into the pointer argument GL expects, whether that is an
  // address or a buffer offset.
  auto at = [](uintptr_t origin, u32 offset) { return reinterpret_cast<const void*>(origin + offset); };

  glEnableClientState(GL_COLOR_ARRAY);
  glEnableClientState(GL_VERTEX_ARRAY);
  // Points get only positions and colours; no texture coordinate or normal array is enabled for
  // them.
  if (!points) {
    glEnableClientState(GL_TEXTURE_COORD_ARRAY);
    if (layout.normal >= 0) glEnableClientState(GL_NORMAL_ARRAY);
  }

  const GLsizei stride = static_cast<GLsizei>(layout.pitch);
  // Stride 0 means tightly packed, which matches the 4 bytes per vertex written by
  // fillColorBuffer.
  glColorPointer(4, GL_UNSIGNED_BYTE, 0, at(colors, 0));
  glTexCoordPointer(2, GL_FLOAT, stride, at(base, layout.textureCoords));
  glVertexPointer(3, GL_FLOAT, stride, at(base, 0));
  if (layout.normal >= 0) glNormalPointer(GL_FLOAT, stride, at(base, static_cast<u32>(layout.normal)));

  // Coordinates for the further units: a second set where the vertex has one, the first set
  // again for a second texture of a one-set vertex, tangent and binormal for tangent vertices.
  bool unit1Array = false;
  bool unit2Array = false;
  if (multiTexture) {
    // Leaves the chosen client unit selected; the cleanup afterwards selects unit 0 again.
    auto enableUnit = [&](u32 unit, GLint size, u32 offset) {
      extensions.extGlClientActiveTexture(GL_TEXTURE0 + unit);
      glEnableClientState(GL_TEXTURE_COORD_ARRAY);
      glTexCoordPointer(size, GL_FLOAT, stride, at(base, offset));
    };
    switch (vertexType) {
      case EVT_STANDARD_2T:
        // Standard vertex with two sets: the second pair begins where the standard layout ends, at
        // 24.
        enableUnit(1, 2, 24);
        unit1Array = true;
        break;
      case EVT_2TCOORDS:
        enableUnit(1, 2, 36);
        unit1Array = true;
        break;
      case EVT_TANGENTS:
        // Units 1 and 2 receive the tangent at 36 and the binormal at 48 as three-component
        // coordinates.
        enableUnit(1, 3, 36);
        enableUnit(2, 3, 48);
        unit1Array = true;
        unit2Array = true;
        break;
      default:
        // A one-set vertex feeds unit 1 its only coordinates again, but only when a second texture
        // is bound.
        if (currentTexture[1]) {
          enableUnit(1, 2, layout.textureCoords);
          unit1Array = true;
        }
        break;
    }
  }

  // With buffer objects the index pointer is passed as null, which GL reads as offset 0 of the
  // bound element buffer.
  submitPrimitives(primitiveType, primitiveCount, indexed, buffered ? nullptr : indices, indexType);

  if (multiTexture) {
    // Each array that was enabled on units 2 and 1 is disabled on that unit; unit 0 is selected
    // last.
    if (unit2Array) {
      extensions.extGlClientActiveTexture(GL_TEXTURE2);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    if (unit1Array) {
      extensions.extGlClientActiveTexture(GL_TEXTURE1);
      glDisableClientState(GL_TEXTURE_COORD_ARRAY);
    }
    extensions.extGlClientActiveTexture(GL_TEXTURE0);
  }
  glDisableClientState(GL_COLOR_ARRAY);
  glDisableClientState(GL_VERTEX_ARRAY);
  // The normal array is disabled even when it was never enabled, which leaves the same state for
  // every vertex type.
  glDisableClientState(GL_NORMAL_ARRAY);
  // This acts on unit 0 because it was selected just above.
  glDisableClientState(GL_TEXTURE_COORD_ARRAY);
  // The driver's other operations, and anyone drawing beside it, pass client memory.
  if (buffered) {
    extensions.extGlBindBuffer(GL_ARRAY_BUFFER_ARB, 0);
    if (indexed) extensions.extGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, 0);
  }
}

// Rewritten in place, not orphaned: a new store per draw is the fresh memory this avoids. GL
// keeps an earlier draw's data as that draw read it.
bool COpenGLDriver::uploadDraw(const void* vertices, u32 vertexBytes, const void* indices, u32 indexBytes) {
  // Without both buffer objects, the caller falls back to client arrays.
  if (!vertexBufferObject || !indexBufferObject) return false;
  // The colour byte count comes from the colour buffer as fillColorBuffer last sized it.
  const u32 colorBytes = colorBuffer.size();
  extensions.extGlBindBuffer(GL_ARRAY_BUFFER_ARB, vertexBufferObject);
  // The store is reallocated only when it must grow. Example: 100 standard vertices take 2400 +
  // 400 = 2800 bytes; a later draw of 50 vertices reuses that store.
  if (vertexBytes + colorBytes > vertexBufferSize) {
    vertexBufferSize = vertexBytes + colorBytes;
    extensions.extGlBufferData(GL_ARRAY_BUFFER_ARB, vertexBufferSize, nullptr, GL_STREAM_DRAW_ARB);
  }
  extensions.extGlBufferSubData(GL_ARRAY_BUFFER_ARB, 0, vertexBytes, vertices);
  // The colours are written right after the vertex bytes. This is the offset
  // drawVertexPrimitiveList gives glColorPointer.
  extensions.extGlBufferSubData(GL_ARRAY_BUFFER_ARB, vertexBytes, colorBytes, colorBuffer.const_pointer());
  // An unindexed draw leaves the element buffer unbound, so drawVertexPrimitiveList unbinds it
  // only when indexed.
  if (indexBytes == 0) return true;
  extensions.extGlBindBuffer(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferObject);
  // The index store follows the same grow-only rule as the vertex store.
  if (indexBytes > indexBufferSize) {
    indexBufferSize = indexBytes;
    extensions.extGlBufferData(GL_ELEMENT_ARRAY_BUFFER_ARB, indexBufferSize, nullptr, GL_STREAM_DRAW_ARB);
  }
  extensions.extGlBufferSubData(GL_ELEMENT_ARRAY_BUFFER_ARB, 0, indexBytes, indices);
  return true;
}

void COpenGLDriver::submitPrimitives(PrimitiveType primitiveType, u32 primitiveCount, bool indexed,
                                     const void* indices, IndexType indexType) {
  const u32 n = primitiveCount;

  if (primitiveType == EPT_POINTS || primitiveType == EPT_POINT_SPRITES) {
    // The material's thickness is clamped to the range the hardware supports. For example, a
    // thickness of 0 with a minimum of 1 draws 1-pixel points.
    f32 size = material.thickness;
    if (size < extensions.getMinPointSize()) size = extensions.getMinPointSize();
    if (size > extensions.getMaxPointSize()) size = extensions.getMaxPointSize();
    // Constant and linear terms of 1 and no quadratic term. The size is capped at the clamped
    // value, and the fade threshold is 1.
    const GLfloat attenuation[3] = {1.0f, 1.0f, 0.0f};
    extensions.extGlPointParameterfv(GL_POINT_DISTANCE_ATTENUATION_ARB, attenuation);
    extensions.extGlPointParameterf(GL_POINT_SIZE_MAX_ARB, size);
    extensions.extGlPointParameterf(GL_POINT_FADE_THRESHOLD_SIZE_ARB, 1.0f);
    glPointSize(size);
    // Without the point-sprite extension, sprites are drawn as plain points.
    const bool sprites = primitiveType == EPT_POINT_SPRITES && extensions.hasExtension(QGL_ARB_point_sprite);
    if (sprites) {
      glEnable(GL_POINT_SPRITE_ARB);
      // Replaces texture coordinates across each sprite. The point-sprite enable and the
      // coordinate replacement are both undone after the draw so later primitives are unaffected.
      glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 1.0f);
    }
    // Points never use the indices.
    glDrawArrays(GL_POINTS, 0, static_cast<GLsizei>(n));
    if (sprites) {
      glDisable(GL_POINT_SPRITE_ARB);
      glTexEnvf(GL_POINT_SPRITE_ARB, GL_COORD_REPLACE_ARB, 0.0f);
    }
    return;
  }

  const GLenum mode = glModeOf(primitiveType);
  const u32 count = getPrimitiveVertexCount(primitiveType, n);
  // Nothing is drawn when the count works out to 0.
  if (count == 0) return;

  if (!indexed) {
    glDrawArrays(mode, 0, static_cast<GLsizei>(count));
    return;
  }
  // Index types beyond the two there are name no layout to read.
  if (indexType == EIT_16BIT)
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_SHORT, indices);
  else if (indexType == EIT_32BIT)
    glDrawElements(mode, static_cast<GLsizei>(count), GL_UNSIGNED_INT, indices);
}

// --- 2D images

void COpenGLDriver::draw2DImage(ITexture* texture, const vector2d<s32>& destPos, const recti& sourceRect,
                                const recti* clipRect, SColor color, bool useAlphaChannelOfTexture) {
  // A null texture or an inverted source draws nothing. The image is drawn at the source
  // rectangle's own size.
  if (!texture || isInverted(sourceRect)) return;

  vector2d<s32> target = destPos;
  vector2d<s32> source = sourceRect.upperLeft;
  s32 width = sourceRect.getWidth();
  s32 height = sourceRect.getHeight();

  // Clipping moves the start of target and source together, so the texture never stretches.
  auto clipTo = [&](const recti& clip) {
    // Example: with target.x = -5 and width 20 against a clip starting at 0, the overhang is 5, so
    // width becomes 15, target.x becomes 0 and source.x moves 5 pixels right.
    if (target.x < clip.upperLeft.x) {
      const s32 overhang = clip.upperLeft.x - target.x;
      width -= overhang;
      target.x = clip.upperLeft.x;
      source.x += overhang;
    }
    // The right and bottom edges only shorten the size; the source start stays where it is.
    if (target.x + width > clip.lowerRight.x) width -= target.x + width - clip.lowerRight.x;
    if (target.y < clip.upperLeft.y) {
      const s32 overhang = clip.upperLeft.y - target.y;
      height -= overhang;
      target.y = clip.upperLeft.y;
      source.y += overhang;
    }
    if (target.y + height > clip.lowerRight.y) height -= target.y + height - clip.lowerRight.y;
    // Returns false once nothing of the image is left inside the clip.
    return width >= 1 && height >= 1;
  };
  // The optional clip is applied first and the whole target second, so the image ends up inside
  // both.
  if (clipRect && !clipTo(*clipRect)) return;
  const dimension2d<u32> targetSize = getCurrentRenderTargetSize();
  if (!clipTo(recti(0, 0, static_cast<s32>(targetSize.width), static_cast<s32>(targetSize.height)))) return;

  begin2DMode();
  // Blending follows the colour's alpha.
  set2DImageRenderStates(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
  // The image states replace what the material's renderer set up.
  resetRenderStates = true;
  // Only unit 0 keeps a texture.
  unbindTexturesFrom(1);
  // A texture that cannot be bound draws nothing.
  if (!bindTexture(0, texture)) return;

  const auto [left, top, right, bottom] =
      texCoordsOf(*texture, source.x, source.y, source.x + width, source.y + height);

  setColor(color);
  glBegin(GL_QUADS);
  glTexCoord2f(left, top);
  vertex(target.x, target.y);
  glTexCoord2f(right, top);
  vertex(target.x + width, target.y);
  glTexCoord2f(right, bottom);
  vertex(target.x + width, target.y + height);
  glTexCoord2f(left, bottom);
  vertex(target.x, target.y + height);
  glEnd();
}

void COpenGLDriver::draw2DImage(ITexture* texture, const recti& destRect, const recti& sourceRect,
                                const recti* clipRect, const SColor* colors, bool useAlphaChannelOfTexture) {
  // This overload stretches the source rectangle over destRect and clips with the scissor instead
  // of cutting the rectangles.
  if (!texture) return;
  static const SColor kWhite[4] = {SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu), SColor(0xFFFFFFFFu),
                                   SColor(0xFFFFFFFFu)};
  // Without colours, all four corners are opaque white, which draws the texture unchanged.
  const SColor* corners = colors ? colors : kWhite;
  // Blending turns on when any corner is translucent.
  const bool alpha = corners[0].getAlpha() < 255 || corners[1].getAlpha() < 255 || corners[2].getAlpha() < 255 ||
                     corners[3].getAlpha() < 255;

  begin2DMode();
  set2DImageRenderStates(alpha, true, useAlphaChannelOfTexture);
  resetRenderStates = true;
  unbindTexturesFrom(1);
  bindTexture(0, texture);

  // An inverted clip rectangle returns here, after the states and texture have already been set.
  if (clipRect && !beginClip(*clipRect, getCurrentRenderTargetSize())) return;

  const auto [left, top, right, bottom] = texCoordsOf(*texture, sourceRect.upperLeft.x,
                                                      sourceRect.upperLeft.y, sourceRect.lowerRight.x,
                                                      sourceRect.lowerRight.y);

  // colors run upper left, lower left, lower right, upper right.
  glBegin(GL_QUADS);
  setColor(corners[0]);
  glTexCoord2f(left, top);
  vertex(destRect.upperLeft.x, destRect.upperLeft.y);
  setColor(corners[3]);
  glTexCoord2f(right, top);
  vertex(destRect.lowerRight.x, destRect.upperLeft.y);
  setColor(corners[2]);
  glTexCoord2f(right, bottom);
  vertex(destRect.lowerRight.x, destRect.lowerRight.y);
  setColor(corners[1]);
  glTexCoord2f(left, bottom);
  vertex(destRect.upperLeft.x, destRect.lowerRight.y);
  glEnd();

  // Only switched off when beginClip switched it on.
  if (clipRect) glDisable(GL_SCISSOR_TEST);
}

void COpenGLDriver::draw2DImageStrip(ITexture* texture, const vector2d<s32>& position, const array<recti>& sourceRects,
                                     const array<s32>& indices, const recti* clipRect, SColor color,
                                     bool useAlphaChannelOfTexture) {
  if (!texture) return;

  begin2DMode();
  set2DImageRenderStates(color.getAlpha() < 255, true, useAlphaChannelOfTexture);
  resetRenderStates = true;
  unbindTexturesFrom(1);
  // Every image in the strip uses the texture and the single colour set here.
  if (!bindTexture(0, texture)) return;
  setColor(color);

  if (clipRect && !beginClip(*clipRect, getCurrentRenderTargetSize())) return;

  vector2d<s32> target = position;

  glBegin(GL_QUADS);
  // Images follow each other left to right from position, each one moved along by the previous
  // image's width; y never changes.
  for (u32 i = 0; i < indices.size(); ++i) {
    const s32 index = indices[i];
    // An index that names no rectangle draws nothing, like the common row.
    if (index < 0 || static_cast<u32>(index) >= sourceRects.size()) continue;
    const recti& source = sourceRects[static_cast<u32>(index)];
    // An inverted source rectangle ends the strip. Images already in the quad batch are still
    // drawn by glEnd.
    if (isInverted(source)) break;
    const auto [left, top, right, bottom] =
        texCoordsOf(*texture, source.upperLeft.x, source.upperLeft.y, source.lowerRight.x, source.lowerRight.y);
    const s32 width = source.getWidth();
    const s32 height = source.getHeight();
    glTexCoord2f(left, top);
    vertex(target.x, target.y);
    glTexCoord2f(right, top);
    vertex(target.x + width, target.y);
    glTexCoord2f(right, bottom);
    vertex(target.x + width, target.y + height);
    glTexCoord2f(left, bottom);
    vertex(target.x, target.y + height);
    target.x += width;
  }
  glEnd();

  if (clipRect) glDisable(GL_SCISSOR_TEST);
}

// --- 2D shapes: the current material in 2D mode, without textures

namespace {

// False when nothing of the rectangle is left.
bool clipRectangle(recti& area, const recti* clipRect) {
  // Without a clip rectangle, only an inverted area is rejected.
  if (!clipRect) return !isInverted(area);
  if (area.lowerRight.x > clipRect->lowerRight.x) area.lowerRight.x = clipRect->lowerRight.x;
  if (area.lowerRight.y > clipRect->lowerRight.y) area.lowerRight.y = clipRect->lowerRight.y;
  if (area.upperLeft.x < clipRect->upperLeft.x) area.upperLeft.x = clipRect->upperLeft.x;
  if (area.upperLeft.y < clipRect->upperLeft.y) area.upperLeft.y = clipRect->upperLeft.y;
  // A rectangle lying wholly outside the clip collapses to zero width or height rather than
  // becoming inverted.
  if (area.upperLeft.x > area.lowerRight.x) area.upperLeft.x = area.lowerRight.x;
  if (area.upperLeft.y > area.lowerRight.y) area.upperLeft.y = area.lowerRight.y;
  return true;
}

}  // namespace

void COpenGLDriver::draw2DRectangle(SColor color, const recti& area, const recti* clipRect) {
  recti clipped = area;
  if (!clipRectangle(clipped, clipRect)) return;

  set2DRenderStates();
  // Shapes are drawn untextured, so every unit is unbound.
  unbindTexturesFrom(0);
  // The material's textures come back with its next application.
  resetRenderStates = true;

  setColor(color);
  // glRectf fills the clipped rectangle with the single colour, using integer corners converted to
  // floats.
  glRectf(static_cast<GLfloat>(clipped.upperLeft.x), static_cast<GLfloat>(clipped.upperLeft.y),
          static_cast<GLfloat>(clipped.lowerRight.x), static_cast<GLfloat>(clipped.lowerRight.y));
}

void COpenGLDriver::draw2DRectangle(const recti& area, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                    SColor lowerRight, const recti* clipRect) {
  recti clipped = area;
  if (!clipRectangle(clipped, clipRect)) return;

  set2DRenderStates();
  unbindTexturesFrom(0);
  resetRenderStates = true;

  // Corners go clockwise from the upper left, each with its own colour, so GL blends the colours
  // across the quad.
  glBegin(GL_QUADS);
  setColor(upperLeft);
  vertex(clipped.upperLeft.x, clipped.upperLeft.y);
  setColor(upperRight);
  vertex(clipped.lowerRight.x, clipped.upperLeft.y);
  setColor(lowerRight);
  vertex(clipped.lowerRight.x, clipped.lowerRight.y);
  setColor(lowerLeft);
  vertex(clipped.upperLeft.x, clipped.lowerRight.y);
  glEnd();
}

void COpenGLDriver::draw2DLine(const vector2d<s32>& start, const vector2d<s32>& end, SColor color) {
  // Lines are not clipped; they go straight to GL in the 2D states.
  set2DRenderStates();
  unbindTexturesFrom(0);
  resetRenderStates = true;

  glBegin(GL_LINES);
  setColor(color);
  vertex(start.x, start.y);
  vertex(end.x, end.y);
  glEnd();
}

void COpenGLDriver::drawPixel(u32 x, u32 y, SColor color) {
  const dimension2d<u32> targetSize = getCurrentRenderTargetSize();
  // Coordinates beyond the target size are dropped before any state changes.
  if (x > targetSize.width || y > targetSize.height) return;

  set2DRenderStates();
  unbindTexturesFrom(0);
  resetRenderStates = true;

  glBegin(GL_POINTS);
  setColor(color);
  // Drawn as a single point in the 2D states, at integer coordinates.
  glVertex2i(static_cast<GLint>(x), static_cast<GLint>(y));
  glEnd();
}

// --- lights

s32 COpenGLDriver::addLight(const SLight& light) {
  // The base driver records the light too; this driver keeps its own list to track which GL light
  // each entry holds.
  CNullVideoDriver::addLight(light);
  SDynamicLight entry;
  entry.light = light;
  // -1 means no GL light has been assigned yet. The light is always counted as wanted on and
  // returns its list index, even if no GL light was free.
  entry.glLight = -1;
  entry.wantedOn = true;
  dynamicLights.push_back(entry);
  const u32 index = dynamicLights.size() - 1;
  assignGLLight(index);
  return static_cast<s32>(index);
}

void COpenGLDriver::assignGLLight(u32 index) {
  // Positions go through the model-view as it is when they are given: without a world
  // transform they are in the view's space.
  setTransform(ETS_WORLD, getIdentityMatrix());

  GLenum light = 0;
  // Takes the lowest GL light that is currently disabled. When all are in use, the entry keeps -1
  // and stays unlit until setLightEnabled frees one.
  for (u32 i = 0; i < extensions.getLightCount(); ++i) {
    if (!glIsEnabled(GL_LIGHT0 + i)) {
      light = GL_LIGHT0 + i;
      break;
    }
  }
  if (light == 0) return;

  SDynamicLight& entry = dynamicLights[index];
  entry.glLight = static_cast<s32>(light);
  const SLight& data = entry.light;

  switch (data.type) {
    case ELT_SPOT: {
      // The direction's fourth component is 0, so it is a vector; the spot position's 1 makes it a
      // point.
      const GLfloat direction[4] = {data.direction.x, data.direction.y, data.direction.z, 0.0f};
      glLightfv(light, GL_SPOT_DIRECTION, direction);
      const GLfloat position[4] = {data.position.x, data.position.y, data.position.z, 1.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_SPOT_EXPONENT, data.falloff);
      glLightf(light, GL_SPOT_CUTOFF, data.outerCone);
      break;
    }
    case ELT_DIRECTIONAL: {
      // A fourth component of 0 makes GL treat this as a direction toward the light, hence the
      // negated light direction.
      const GLfloat position[4] = {-data.direction.x, -data.direction.y, -data.direction.z, 0.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_SPOT_EXPONENT, 0.0f);
      // A cutoff of 180 turns off the spot cone for directional and point lights.
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      break;
    }
    default: {
      const GLfloat position[4] = {data.position.x, data.position.y, data.position.z, 1.0f};
      glLightfv(light, GL_POSITION, position);
      glLightf(light, GL_SPOT_EXPONENT, 0.0f);
      glLightf(light, GL_SPOT_CUTOFF, 180.0f);
      break;
    }
  }

  setLightColor(light, GL_DIFFUSE, data.diffuseColor);
  setLightColor(light, GL_SPECULAR, data.specularColor);
  setLightColor(light, GL_AMBIENT, data.ambientColor);
  // The three attenuation factors are the constant, linear and quadratic terms, in that order.
  glLightf(light, GL_CONSTANT_ATTENUATION, data.attenuation.x);
  glLightf(light, GL_LINEAR_ATTENUATION, data.attenuation.y);
  glLightf(light, GL_QUADRATIC_ATTENUATION, data.attenuation.z);
  glEnable(light);
}

void COpenGLDriver::setLightEnabled(u32 index, bool enabled) {
  // Indices beyond the list are ignored.
  if (index >= dynamicLights.size()) return;
  SDynamicLight& entry = dynamicLights[index];
  entry.wantedOn = enabled;
  if (enabled) {
    // Turning on an entry that already has a GL light changes nothing in GL.
    if (entry.glLight == -1) assignGLLight(index);
    return;
  }
  if (entry.glLight == -1) return;
  // The GL light is disabled first, so the search in assignGLLight finds it free.
  glDisable(static_cast<GLenum>(entry.glLight));
  entry.glLight = -1;
  // The freed GL light goes to the first light still waiting for one.
  for (u32 i = 0; i < dynamicLights.size(); ++i) {
    // Example: entries 0..8 on 8 GL lights leave entry 8 waiting. Turning entry 3 off frees its
    // light, and entry 8 takes it.
    if (dynamicLights[i].wantedOn && dynamicLights[i].glLight == -1) {
      assignGLLight(i);
      break;
    }
  }
}

void COpenGLDriver::removeAllLights() {
  // Every GL light the hardware reports is disabled, including ones this list never assigned.
  for (u32 i = 0; i < extensions.getLightCount(); ++i) glDisable(GL_LIGHT0 + i);
  dynamicLights.clear();
  CNullVideoDriver::removeAllLights();
}

void COpenGLDriver::setAmbientLight(const SColorf& color) {
  const GLfloat values[4] = {color.r, color.g, color.b, color.a};
  // Sets only GL's global ambient term; the per-light ambient colours are unaffected.
  glLightModelfv(GL_LIGHT_MODEL_AMBIENT, values);
}

// --- fog

void COpenGLDriver::setFog(SColor color, bool linearFog, f32 start, f32 end, f32 density, bool pixelFog,
                           bool rangeFog) {
  // The base driver keeps the settings; GL fog is updated on every call.
  CNullVideoDriver::setFog(color, linearFog, start, end, density, pixelFog, rangeFog);

  glFogi(GL_FOG_MODE, linearFog ? GL_LINEAR : GL_EXP);
  // With the extension, fog depends on fragment depth rather than on a separate coordinate.
  if (extensions.hasExtension(QGL_EXT_fog_coord)) glFogi(GL_FOG_COORDINATE_SOURCE_EXT, GL_FRAGMENT_DEPTH_EXT);
  // Only the parameters of the chosen mode are set; the others keep their earlier values.
  if (linearFog) {
    glFogf(GL_FOG_START, start);
    glFogf(GL_FOG_END, end);
  } else {
    glFogf(GL_FOG_DENSITY, density);
  }
  glHint(GL_FOG_HINT, pixelFog ? GL_NICEST : GL_FASTEST);
  // The fog colour is converted to floats for glFogfv.
  const SColorf fog(color);
  const GLfloat values[4] = {fog.r, fog.g, fog.b, fog.a};
  glFogfv(GL_FOG_COLOR, values);
}

// --- viewport, clip planes, scissor

void COpenGLDriver::setViewPort(const recti& area) {
  const dimension2d<u32> targetSize = getCurrentRenderTargetSize();
  recti clipped = area;
  const s32 targetWidth = static_cast<s32>(targetSize.width);
  const s32 targetHeight = static_cast<s32>(targetSize.height);
  // Example: (-10,-10)-(900,700) on an 800x600 target becomes (0,0)-(800,600).
  if (clipped.lowerRight.x > targetWidth) clipped.lowerRight.x = targetWidth;
  if (clipped.lowerRight.y > targetHeight) clipped.lowerRight.y = targetHeight;
  if (clipped.upperLeft.x < 0) clipped.upperLeft.x = 0;
  if (clipped.upperLeft.y < 0) clipped.upperLeft.y = 0;
  // A viewport outside the target collapses to zero size instead of becoming inverted.
  if (clipped.upperLeft.y > clipped.lowerRight.y) clipped.upperLeft.y = clipped.lowerRight.y;
  if (clipped.upperLeft.x > clipped.lowerRight.x) clipped.upperLeft.x = clipped.lowerRight.x;

  // The GL viewport changes only for a non-empty area, with rows counted from the bottom. The
  // stored viewPort takes the clamped area either way.
  if (clipped.getWidth() > 0 && clipped.getHeight() > 0)
    glViewport(clipped.upperLeft.x, targetHeight - clipped.lowerRight.y, clipped.getWidth(), clipped.getHeight());
  viewPort = clipped;
}

bool COpenGLDriver::setClipPlane(u32 index, const SPlane& plane, bool enable) {
  // Returns false, with nothing stored, for an index beyond the planes the driver keeps.
  if (index >= userClipPlanes.size()) return false;
  userClipPlanes[index].plane = plane;
  enableClipPlane(index, enable);
  return true;
}

void COpenGLDriver::enableClipPlane(u32 index, bool enable) {
  if (index >= userClipPlanes.size()) return;
  // The equation reaches GL only when a plane goes from off to on; setTransform reloads enabled
  // planes when the model-view changes.
  if (!enable) {
    glDisable(GL_CLIP_PLANE0 + index);
  } else if (!userClipPlanes[index].enabled) {
    loadClipPlane(index);
    glEnable(GL_CLIP_PLANE0 + index);
  }
  userClipPlanes[index].enabled = enable;
}

void COpenGLDriver::loadClipPlane(u32 index) {
  const SPlane& plane = userClipPlanes[index].plane;
  // GL's plane is ax+by+cz+d with d as the plane's distance. It is transformed by the current
  // model-view when given.
  const GLdouble equation[4] = {plane.normal.x, plane.normal.y, plane.normal.z, plane.distance};
  glClipPlane(GL_CLIP_PLANE0 + index, equation);
}

void COpenGLDriver::setScissorRect(const recti& area) {
  // Counts rows from the bottom of the screen size, not of the current render target.
  glScissor(area.upperLeft.x, static_cast<GLint>(screenSize.height) - area.lowerRight.y, area.getWidth(),
            area.getHeight());
}

void COpenGLDriver::enableScissor(bool enable) {
  if (enable)
    glEnable(GL_SCISSOR_TEST);
  else
    glDisable(GL_SCISSOR_TEST);
}

// --- stencil shadows

void COpenGLDriver::drawShadowVolume(const vector3df* triangles, s32 vertexCount, bool zFail) {
  // Without a stencil buffer, triangles or a positive count, nothing is drawn.
  if (!extensions.hasStencilBuffer() || !triangles || vertexCount <= 0) return;

  // Releases the renderer of the current material, but only if its type indexes a registered
  // renderer.
  if (renderMode == ERM_3D) {
    const s32 type = material.materialType;
    if (type >= 0 && static_cast<u32>(type) < materialRenderers.size() &&
        materialRenderers[static_cast<u32>(type)].renderer)
      materialRenderers[static_cast<u32>(type)].renderer->releaseMaterial();
  }
  // Lighting, fog and culling change behind the material's back.
  resetRenderStates = true;

  glPushAttrib(kShadowAttributes);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  // Depth is tested but not written, and colour writes are off, so the volume changes only the
  // stencil.
  glDepthFunc(GL_LEQUAL);
  glDepthMask(GL_FALSE);
  glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
  glEnable(GL_STENCIL_TEST);
  glEnable(GL_POLYGON_OFFSET_FILL);
  // A 1-unit offset pushes the volume faces slightly back in depth.
  glPolygonOffset(0.0f, 1.0f);

  static_assert(sizeof(vector3df) == 12, "shadow triangles are read as packed float triples");
  glEnableClientState(GL_VERTEX_ARRAY);
  // The triangles are read as a plain array of float triples, three vertices per triangle.
  glVertexPointer(3, GL_FLOAT, sizeof(vector3df), triangles);
  glStencilMask(~0u);
  // The stencil test always passes; only the stencil operations below decide what is counted.
  glStencilFunc(GL_ALWAYS, 0, ~0u);

  const bool wrap = extensions.hasExtension(QGL_EXT_stencil_wrap);
  // The wrap operations let counts pass below 0 and above the maximum and come back, where plain
  // increment and decrement clamp.
  const GLenum increment = wrap ? GL_INCR_WRAP_EXT : GL_INCR;
  const GLenum decrement = wrap ? GL_DECR_WRAP_EXT : GL_DECR;

  glEnable(GL_CULL_FACE);
  // Z-fail counts where the depth test fails: back faces increment and front faces decrement.
  if (zFail) {
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, increment, GL_KEEP);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, decrement, GL_KEEP);
  } else {
    // Z-pass counts where the depth test passes: front faces increment and back faces decrement.
    glCullFace(GL_BACK);
    glStencilOp(GL_KEEP, GL_KEEP, increment);
    glDrawArrays(GL_TRIANGLES, 0, vertexCount);
    glCullFace(GL_FRONT);
    glStencilOp(GL_KEEP, GL_KEEP, decrement);
  }
  // The second pass of both branches draws the same triangles with the other face culled.
  glDrawArrays(GL_TRIANGLES, 0, vertexCount);

  glDisableClientState(GL_VERTEX_ARRAY);
  // Restores the caller's enables, masks, depth, culling and stencil state.
  glPopAttrib();
}

void COpenGLDriver::drawShadowOverlay(bool clearStencilBuffer, SColor upperLeft, SColor upperRight, SColor lowerLeft,
                                      SColor lowerRight) {
  if (!extensions.hasStencilBuffer()) return;

  unbindTexturesFrom(0);
  // Flat shading is not among the saved attributes; the next material sets shading again.
  resetRenderStates = true;

  glPushAttrib(kShadowAttributes);
  glDisable(GL_LIGHTING);
  glDisable(GL_FOG);
  glDepthMask(GL_FALSE);
  glShadeModel(GL_FLAT);
  glColorMask(GL_TRUE, GL_TRUE, GL_TRUE, GL_TRUE);
  glEnable(GL_BLEND);
  glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
  glEnable(GL_STENCIL_TEST);
  // Draws only where the shadow volumes left a non-zero stencil count.
  glStencilFunc(GL_NOTEQUAL, 0, ~0u);
  glStencilOp(GL_KEEP, GL_KEEP, GL_KEEP);

  glMatrixMode(GL_MODELVIEW);
  glPushMatrix();
  // With an identity model-view, the quad is placed directly by the projection; corners of ±1.1 go
  // slightly past the unit square.
  glLoadIdentity();

  glBegin(GL_QUADS);
  // The corners are given counter-clockwise from the lower left. Flat shading colours each quad
  // with a single vertex's colour.
  setColor(lowerLeft);
  glVertex3f(-1.1f, -1.1f, 0.9f);
  setColor(upperLeft);
  glVertex3f(-1.1f, 1.1f, 0.9f);
  setColor(upperRight);
  glVertex3f(1.1f, 1.1f, 0.9f);
  setColor(lowerRight);
  glVertex3f(1.1f, -1.1f, 0.9f);
  glEnd();

  // Clears the stencil after the overlay has read it; passing 0 clears nothing.
  glClear(clearStencilBuffer ? GL_STENCIL_BUFFER_BIT : 0);

  glPopMatrix();
  // The model-view and attributes come back; flat shading is the one change left in place.
  glPopAttrib();
}

}  // namespace quarl::video
