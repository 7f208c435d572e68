// The math value types together with their text forms, as stored in property values, scene
// files, fonts and configuration: numbers separated by ';' and colours as eight hex digits.
// Readers are lenient: any character that cannot start a number separates numbers.
#pragma once

#include "engine/core/Color.h"
#include "engine/core/Rect.h"
#include "engine/core/Scalar.h"
#include "engine/core/String.h"
#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl {

// --- writing: floats in the engine's float text form ("%0f", trailing zeros dropped) ---

// "x;y"
void vector2dToString(const vector2df& v, stringc& out);
void vector2dToString(const vector2df& v, stringw& out);
// "x;y;z"
void vector3dToString(const vector3df& v, stringc& out);
void vector3dToString(const vector3df& v, stringw& out);
// "x1;y1;x2;y2"
void rectToString(const rectf& r, stringc& out);
void rectToString(const rectf& r, stringw& out);
// "r;g;b;a"
void colorfToString(const SColorf& c, stringc& out);
void colorfToString(const SColorf& c, stringw& out);
// Eight lower-case hex digits, alpha first: "ff00ff00".
void colorToString(u32 argb, stringc& out);
void colorToString(u32 argb, stringw& out);

// --- reading: components that are not found stay 0, text after the last one is ignored ---

vector2df parseVector2d(const stringc& text);
vector2df parseVector2d(const stringw& text);
vector3df parseVector3d(const stringc& text);
vector3df parseVector3d(const stringw& text);
rectf parseRect(const stringc& text);
rectf parseRect(const stringw& text);
SColorf parseColorf(const stringc& text);
SColorf parseColorf(const stringw& text);
// Hex digits from the first character on, nothing skipped: "#ff0000" and "0xff" give 0.
SColor parseColor(const stringc& text);
SColor parseColor(const stringw& text);

}  // namespace quarl
