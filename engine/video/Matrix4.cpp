// matrix4 arithmetic. All work is single precision, element by element, so results do not
// depend on the compiler fusing or reordering operations.
#include "engine/video/Matrix4.h"

#include <cmath>
#include <cstring>

namespace quarl::video {

namespace {

// Allowed difference per element when isIdentity checks the values. For example, 1.0000005 on the
// diagonal still counts as identity.
constexpr f32 kIdentityTolerance = 0.000001f;
// A determinant at or below this size in magnitude makes getInverse fail. For example, a uniform
// scale of 0.005 has determinant 1.25e-7 and is rejected.
constexpr f32 kSingularLimit = 0.000001f;

}  // namespace

// The flag starts true, so operator*, isIdentity and getInverse can skip the element checks.
matrix4::matrix4() : definitelyIdentity(true) {
  std::memset(m, 0, sizeof m);
  m[0] = m[5] = m[10] = m[15] = 1.0f;
}

// The flag starts false even when the values form an identity; isIdentity later finds that out and
// sets it.
matrix4::matrix4(const f32 (&values)[16]) : definitelyIdentity(false) { std::memcpy(m, values, sizeof m); }

matrix4::matrix4(const matrix4& other) : definitelyIdentity(other.definitelyIdentity) {
  std::memcpy(m, other.m, sizeof m);
}

matrix4& matrix4::operator=(const matrix4& other) {
  if (this == &other) return *this;
  std::memcpy(m, other.m, sizeof m);
  definitelyIdentity = other.definitelyIdentity;
  return *this;
}

// Exact comparison, with no tolerance and ignoring the flag. An element holding NaN makes the
// matrix unequal to every matrix, itself included.
bool matrix4::operator==(const matrix4& other) const {
  for (u32 i = 0; i < 16; ++i)
    if (m[i] != other.m[i]) return false;
  return true;
}

// The flag is a cache written from a const method. Once the elements pass the tolerance test,
// later calls return at once.
bool matrix4::isIdentity() const {
  if (definitelyIdentity) return true;
  for (u32 row = 0; row < 4; ++row) {
    for (u32 column = 0; column < 4; ++column) {
      const f32 expected = row == column ? 1.0f : 0.0f;
      if (std::fabs(m[row * 4 + column] - expected) > kIdentityTolerance) return false;
    }
  }
  definitelyIdentity = true;
  return true;
}

void matrix4::makeIdentity() { *this = matrix4(); }

matrix4 matrix4::operator*(const matrix4& other) const {
  // Through the tolerance test, a near-identity operand is treated as exact identity, and the
  // other operand is returned unchanged.
  if (isIdentity()) return other;
  if (other.isIdentity()) return *this;

  const f32* a = m;
  const f32* b = other.m;
  matrix4 result;
  for (u32 i = 0; i < 4; ++i) {
    for (u32 j = 0; j < 4; ++j) {
      // Left to right in single precision.
      f32 sum = b[i * 4 + 0] * a[0 * 4 + j];
      sum += b[i * 4 + 1] * a[1 * 4 + j];
      sum += b[i * 4 + 2] * a[2 * 4 + j];
      sum += b[i * 4 + 3] * a[3 * 4 + j];
      result.m[i * 4 + j] = sum;
    }
  }
  // The result began as a default matrix with the flag true; clearing it keeps a non-identity
  // product from passing isIdentity.
  result.definitelyIdentity = false;
  return result;
}

void matrix4::transformVect(vector3df& vect) const {
  const f32 x = vect.x;
  const f32 y = vect.y;
  const f32 z = vect.z;
  // A point with w = 1: the translation comes from elements 12 to 14. Elements 3, 7, 11 and 15 are
  // not read, and there is no divide by w.
  vect.x = m[0] * x + m[4] * y + m[8] * z + m[12];
  vect.y = m[1] * x + m[5] * y + m[9] * z + m[13];
  vect.z = m[2] * x + m[6] * y + m[10] * z + m[14];
}

// Laplace expansion by the 2x2 minors of rows 0-1 (s) and rows 2-3 (c); the same minors give
// every cofactor of the inverse.
namespace {

struct Minors {
  f32 s[6];
  f32 c[6];
};

Minors computeMinors(const f32* m) {
  Minors r;
  r.s[0] = m[0] * m[5] - m[4] * m[1];
  r.s[1] = m[0] * m[6] - m[4] * m[2];
  r.s[2] = m[0] * m[7] - m[4] * m[3];
  r.s[3] = m[1] * m[6] - m[5] * m[2];
  r.s[4] = m[1] * m[7] - m[5] * m[3];
  r.s[5] = m[2] * m[7] - m[6] * m[3];

  r.c[5] = m[10] * m[15] - m[14] * m[11];
  r.c[4] = m[9] * m[15] - m[13] * m[11];
  r.c[3] = m[9] * m[14] - m[13] * m[10];
  r.c[2] = m[8] * m[15] - m[12] * m[11];
  r.c[1] = m[8] * m[14] - m[12] * m[10];
  r.c[0] = m[8] * m[13] - m[12] * m[9];
  return r;
}

f32 determinantOf(const Minors& r) {
  // Cofactor expansion by the six minor pairs: s from elements 0 to 7, c from elements 8 to 15.
  return r.s[0] * r.c[5] - r.s[1] * r.c[4] + r.s[2] * r.c[3] + r.s[3] * r.c[2] - r.s[4] * r.c[1] + r.s[5] * r.c[0];
}

}  // namespace

f32 matrix4::getDeterminant() const { return determinantOf(computeMinors(m)); }

bool matrix4::getInverse(matrix4& out) const {
  // When the flag is set, the inverse is this matrix itself and no minors are computed.
  if (definitelyIdentity) {
    out = *this;
    return true;
  }

  const Minors r = computeMinors(m);
  const f32 det = determinantOf(r);
  // On failure, out is left untouched.
  if (std::fabs(det) <= kSingularLimit) return false;

  const f32 inv = 1.0f / det;
  const f32* s = r.s;
  const f32* c = r.c;
  f32 o[16];
  // Adjugate (transposed cofactors), row by row of the result.
  o[0] = (m[5] * c[5] - m[6] * c[4] + m[7] * c[3]) * inv;
  o[1] = (-m[1] * c[5] + m[2] * c[4] - m[3] * c[3]) * inv;
  o[2] = (m[13] * s[5] - m[14] * s[4] + m[15] * s[3]) * inv;
  o[3] = (-m[9] * s[5] + m[10] * s[4] - m[11] * s[3]) * inv;

  o[4] = (-m[4] * c[5] + m[6] * c[2] - m[7] * c[1]) * inv;
  o[5] = (m[0] * c[5] - m[2] * c[2] + m[3] * c[1]) * inv;
  o[6] = (-m[12] * s[5] + m[14] * s[2] - m[15] * s[1]) * inv;
  o[7] = (m[8] * s[5] - m[10] * s[2] + m[11] * s[1]) * inv;

  o[8] = (m[4] * c[4] - m[5] * c[2] + m[7] * c[0]) * inv;
  o[9] = (-m[0] * c[4] + m[1] * c[2] - m[3] * c[0]) * inv;
  o[10] = (m[12] * s[4] - m[13] * s[2] + m[15] * s[0]) * inv;
  o[11] = (-m[8] * s[4] + m[9] * s[2] - m[11] * s[0]) * inv;

  o[12] = (-m[4] * c[3] + m[5] * c[1] - m[6] * c[0]) * inv;
  o[13] = (m[0] * c[3] - m[1] * c[1] + m[2] * c[0]) * inv;
  o[14] = (-m[12] * s[3] + m[13] * s[1] - m[14] * s[0]) * inv;
  o[15] = (m[8] * s[3] - m[9] * s[1] + m[10] * s[0]) * inv;

  std::memcpy(out.m, o, sizeof o);
  // The flag is false by this point, so the inverse never claims to be identity.
  out.definitelyIdentity = definitelyIdentity;
  return true;
}

matrix4 matrix4::getTransposed() const {
  matrix4 t;
  for (u32 i = 0; i < 4; ++i)
    for (u32 j = 0; j < 4; ++j) t.m[i * 4 + j] = m[j * 4 + i];
  // Every element is overwritten. Transposing keeps an identity an identity, so the flag carries
  // over.
  t.definitelyIdentity = definitelyIdentity;
  return t;
}

void matrix4::setTranslation(const vector3df& translation) {
  m[12] = translation.x;
  m[13] = translation.y;
  m[14] = translation.z;
  // Writing elements clears the flag even when the values still form an identity; isIdentity
  // restores it on its next check.
  definitelyIdentity = false;
}

void matrix4::setScale(const vector3df& scale) {
  m[0] = scale.x;
  m[5] = scale.y;
  m[10] = scale.z;
  definitelyIdentity = false;
}

const matrix4& getIdentityMatrix() {
  // Built once on first call, then shared by every caller, including layers without their own
  // texture matrix.
  static const matrix4 identity;
  return identity;
}

}  // namespace quarl::video
