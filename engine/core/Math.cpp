// Text forms of the math value types.
#include "engine/core/Math.h"

#include <cstdio>

namespace quarl {

namespace {

// Reads up to count numbers into values (which the caller zeroes). A number starts only at a
// '-' or a digit; everything else is skipped, so "x=4 y=-6" reads as 4 and -6 and ".5" as 5.
template <typename C>
void readFloats(const C* text, f32* values, u32 count) {
  // Each pass skips to the next number and parses it; once the text runs out, the remaining slots
  // keep the zeros the caller put there, so "3;4" read for three values gives 3, 4, 0.
  for (u32 i = 0; i < count; ++i) {
    while (*text && *text != C('-') && !(*text >= C('0') && *text <= C('9'))) ++text;
    if (!*text) return;
    // parseFloat always takes the '-' or digit it starts on, so the loop moves forward.
    text = parseFloat(text, values[i]);
  }
}

// Joins the float text forms of the values with ';'.
template <typename C>
void joinFloatsInto(string<C>& out, const f32* values, u32 count) {
  // Any earlier content of out is dropped, so out ends up holding only this value list.
  out = string<C>();
  for (u32 i = 0; i < count; ++i) {
    // The separator goes before every value but the first: two values give "a;b", with no trailing
    // ';'.
    if (i > 0) out.append(C(';'));
    // Each float is widened to f64 and formatted by the string class's number constructor.
    out.append(string<C>(static_cast<f64>(values[i])));
  }
}

template <typename C>
void writeVector2d(const vector2df& v, string<C>& out) {
  const f32 values[2] = {v.x, v.y};
  joinFloatsInto(out, values, 2);
}

template <typename C>
void writeVector3d(const vector3df& v, string<C>& out) {
  const f32 values[3] = {v.x, v.y, v.z};
  joinFloatsInto(out, values, 3);
}

template <typename C>
void writeRect(const rectf& r, string<C>& out) {
  const f32 values[4] = {r.upperLeft.x, r.upperLeft.y, r.lowerRight.x, r.lowerRight.y};
  joinFloatsInto(out, values, 4);
}

template <typename C>
void writeColorf(const SColorf& c, string<C>& out) {
  const f32 values[4] = {c.r, c.g, c.b, c.a};
  joinFloatsInto(out, values, 4);
}

template <typename C>
void writeColor(u32 argb, string<C>& out) {
  // Sixteen bytes hold the eight hex digits "%08x" produces for any u32 plus the terminator;
  // 0xff00ff00 gives "ff00ff00" and 0x1 gives "00000001".
  char text[16];
  std::snprintf(text, sizeof(text), "%08x", argb);
  // The same 8-bit text is assigned to both the narrow and the wide string.
  out = text;
}

template <typename C>
vector2df readVector2d(const string<C>& text) {
  // Zeroed so that a component the text lacks reads as 0, which readFloats relies on.
  f32 values[2] = {};
  readFloats(text.c_str(), values, 2);
  return vector2df(values[0], values[1]);
}

template <typename C>
vector3df readVector3d(const string<C>& text) {
  f32 values[3] = {};
  readFloats(text.c_str(), values, 3);
  return vector3df(values[0], values[1], values[2]);
}

template <typename C>
rectf readRect(const string<C>& text) {
  f32 values[4] = {};
  readFloats(text.c_str(), values, 4);
  // Components come in the order writeRect emits them: upper-left x and y, then lower-right x and
  // y.
  return rectf(values[0], values[1], values[2], values[3]);
}

template <typename C>
SColorf readColorf(const string<C>& text) {
  f32 values[4] = {};
  readFloats(text.c_str(), values, 4);
  return SColorf(values[0], values[1], values[2], values[3]);
}

}  // namespace

// Each public overload instantiates the shared template for one string width, so both widths
// format identically.
void vector2dToString(const vector2df& v, stringc& out) { writeVector2d(v, out); }
void vector2dToString(const vector2df& v, stringw& out) { writeVector2d(v, out); }
void vector3dToString(const vector3df& v, stringc& out) { writeVector3d(v, out); }
void vector3dToString(const vector3df& v, stringw& out) { writeVector3d(v, out); }
void rectToString(const rectf& r, stringc& out) { writeRect(r, out); }
void rectToString(const rectf& r, stringw& out) { writeRect(r, out); }
void colorfToString(const SColorf& c, stringc& out) { writeColorf(c, out); }
void colorfToString(const SColorf& c, stringw& out) { writeColorf(c, out); }
void colorToString(u32 argb, stringc& out) { writeColor(argb, out); }
void colorToString(u32 argb, stringw& out) { writeColor(argb, out); }

// The parsing overloads likewise share one template per type; only the character type differs.
vector2df parseVector2d(const stringc& text) { return readVector2d(text); }
vector2df parseVector2d(const stringw& text) { return readVector2d(text); }
vector3df parseVector3d(const stringc& text) { return readVector3d(text); }
vector3df parseVector3d(const stringw& text) { return readVector3d(text); }
rectf parseRect(const stringc& text) { return readRect(text); }
rectf parseRect(const stringw& text) { return readRect(text); }
SColorf parseColorf(const stringc& text) { return readColorf(text); }
SColorf parseColorf(const stringw& text) { return readColorf(text); }
// Colours are read as one hex number rather than through readFloats, so no leading characters are
// skipped.
SColor parseColor(const stringc& text) { return SColor(parseHex(text.c_str())); }
SColor parseColor(const stringw& text) { return SColor(parseHex(text.c_str())); }

}  // namespace quarl
