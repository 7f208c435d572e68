// The engine's 4x4 float matrix. Points are row vectors transformed as v x M, so the
// translation sits in elements 12, 13 and 14. A flag remembers that the matrix is known to be
// identity, which lets the products and the drivers skip work.
#pragma once

#include "engine/core/Types.h"
#include "engine/core/Vector.h"

namespace quarl::video {

class matrix4 {
public:
  // Identity, flag set.
  matrix4();
  // Row-major elements (element (i, j) is values[4i + j]); flag clear even for identity values.
  explicit matrix4(const f32 (&values)[16]);
  matrix4(const matrix4& other);

  // Copies the 16 elements and the flag.
  matrix4& operator=(const matrix4& other);

  // Writable access clears the flag: the caller may change the matrix through it.
  f32& operator[](u32 index) {
    definitelyIdentity = false;
    return m[index];
  }
  f32 operator[](u32 index) const { return m[index]; }
  f32& operator()(u32 row, u32 column) {
    definitelyIdentity = false;
    return m[row * 4 + column];
  }
  f32 operator()(u32 row, u32 column) const { return m[row * 4 + column]; }
  f32* pointer() {
    definitelyIdentity = false;
    return m;
  }
  const f32* pointer() const { return m; }

  // Exact comparison of the 16 elements; the flag does not take part.
  bool operator==(const matrix4& other) const;
  bool operator!=(const matrix4& other) const { return !(*this == other); }

  // True at once when flagged; otherwise every element must lie within 1e-6 of identity's,
  // and then the flag is set.
  bool isIdentity() const;
  bool getIdentityFlag() const { return definitelyIdentity; }
  void makeIdentity();

  // A * B applies B first, then A: element (i, j) is the sum over k of B(i, k) * A(k, j).
  // An identity operand (isIdentity) makes the result an exact copy of the other, flag included.
  matrix4 operator*(const matrix4& other) const;

  // v' = v x M with an implicit w of 1; no division by the fourth coordinate.
  void transformVect(vector3df& vect) const;

  // False, leaving out untouched, when |determinant| <= 1e-6. Otherwise out gets the adjugate
  // times 1 / determinant, with this matrix's identity flag.
  bool getInverse(matrix4& out) const;
  f32 getDeterminant() const;

  // Element (i, j) = this (j, i); the flag is kept.
  matrix4 getTransposed() const;

  vector3df getTranslation() const { return vector3df(m[12], m[13], m[14]); }
  // Elements 12..14; the rest is left alone.
  void setTranslation(const vector3df& translation);
  // Elements 0, 5 and 10; the rest is left alone.
  void setScale(const vector3df& scale);

private:
  f32 m[16];
  // Set only when the matrix is certainly identity; cleared by anything that may change it.
  mutable bool definitelyIdentity;
};

// One shared identity matrix (flag set) for callers that need an identity reference.
const matrix4& getIdentityMatrix();

}  // namespace quarl::video
