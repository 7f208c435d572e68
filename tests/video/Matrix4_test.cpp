// matrix4: the identity flag and its short cuts, the order of products, point transforms,
// inverses (including the refusal of near-singular matrices) and transposes.
#include "engine/video/Matrix4.h"

#include <gtest/gtest.h>

using namespace quarl;
using namespace quarl::video;

namespace {

matrix4 translation(f32 x, f32 y, f32 z) {
  matrix4 m;
  m.setTranslation(vector3df(x, y, z));
  return m;
}

matrix4 scale(f32 x, f32 y, f32 z) {
  matrix4 m;
  m.setScale(vector3df(x, y, z));
  return m;
}

vector3df transformed(const matrix4& m, vector3df v) {
  m.transformVect(v);
  return v;
}

void expectSameElements(const matrix4& actual, const matrix4& expected) {
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(actual[i], expected[i]) << "element " << i;
}

void expectVector(const vector3df& actual, f32 x, f32 y, f32 z) {
  EXPECT_EQ(actual.x, x);
  EXPECT_EQ(actual.y, y);
  EXPECT_EQ(actual.z, z);
}

// A matrix with 16 distinct, non-trivial elements and a flag that is clear.
matrix4 irregular() {
  const f32 values[16] = {2, 3, 5, 0, 7, 11, 13, 0, 17, 19, 23, 0, 29, 31, 37, 1};
  return matrix4(values);
}

}  // namespace

TEST(Matrix4, StartsAsFlaggedIdentity) {
  const matrix4 m;
  EXPECT_TRUE(m.getIdentityFlag());
  EXPECT_TRUE(m.isIdentity());
  for (u32 i = 0; i < 16; ++i) EXPECT_EQ(m[i], (i % 5 == 0) ? 1.0f : 0.0f) << i;

  const matrix4& shared = getIdentityMatrix();
  EXPECT_EQ(&shared, &getIdentityMatrix());
  EXPECT_TRUE(shared.getIdentityFlag());
  expectSameElements(shared, m);
}

TEST(Matrix4, IdentityTestToleratesOneMillionthAndSetsTheFlag) {
  struct Case {
    u32 element;
    f32 value;
    bool identity;
  };
  const Case cases[] = {
      {0, 1.0000005f, true},   {5, 0.9999995f, true},  {3, 0.0000009f, true},
      {12, -0.0000009f, true}, {10, 1.000002f, false}, {1, 0.000002f, false},
      {14, -0.000002f, false}, {15, 0.0f, false},
  };
  for (const Case& c : cases) {
    matrix4 m;
    m[c.element] = c.value;
    EXPECT_FALSE(m.getIdentityFlag()) << "writable access clears the flag";
    EXPECT_EQ(m.isIdentity(), c.identity) << "element " << c.element << " = " << c.value;
    EXPECT_EQ(m.getIdentityFlag(), c.identity);
  }
}

TEST(Matrix4, FlagIsTrustedWithoutLookingAtTheElements) {
  // Read-only access keeps the flag, so a flagged matrix stays identity by definition.
  matrix4 m;
  const matrix4& view = m;
  EXPECT_EQ(view[12], 0.0f);
  EXPECT_TRUE(m.getIdentityFlag());

  // Every writable route clears it.
  matrix4 a;
  a(3, 0) = 0.0f;
  EXPECT_FALSE(a.getIdentityFlag());
  matrix4 b;
  b.pointer();
  EXPECT_FALSE(b.getIdentityFlag());
  matrix4 c;
  c.setTranslation(vector3df(0, 0, 0));
  EXPECT_FALSE(c.getIdentityFlag());
  EXPECT_TRUE(c.isIdentity());
}

TEST(Matrix4, ProductAppliesTheRightOperandFirst) {
  const matrix4 t = translation(10, 20, 30);
  const matrix4 s = scale(2, 3, 4);

  // t * s: scale, then translate.
  const matrix4 scaleThenMove = t * s;
  expectVector(transformed(scaleThenMove, vector3df(1, 1, 1)), 12, 23, 34);
  expectVector(scaleThenMove.getTranslation(), 10, 20, 30);
  EXPECT_FALSE(scaleThenMove.getIdentityFlag());

  // s * t: translate, then scale (the translation is scaled too).
  const matrix4 moveThenScale = s * t;
  expectVector(transformed(moveThenScale, vector3df(1, 1, 1)), 22, 63, 124);
  expectVector(moveThenScale.getTranslation(), 20, 60, 120);

  // Element (i, j) of A * B is the sum over k of B(i, k) * A(k, j).
  const matrix4 a = irregular();
  const matrix4 b = t * s;
  const matrix4 p = a * b;
  EXPECT_EQ(p(3, 0), 10.0f * 2 + 20.0f * 7 + 30.0f * 17 + 1.0f * 29);
  EXPECT_EQ(p(0, 1), 2.0f * 3);
  EXPECT_EQ(p(2, 2), 4.0f * 23);
}

TEST(Matrix4, ProductWithIdentityCopiesTheOtherOperandAndItsFlag) {
  const matrix4 a = irregular();
  const matrix4 id;

  const matrix4 left = id * a;
  expectSameElements(left, a);
  EXPECT_FALSE(left.getIdentityFlag());

  const matrix4 right = a * id;
  expectSameElements(right, a);
  EXPECT_FALSE(right.getIdentityFlag());

  // An operand that only passes the tolerant identity test is still skipped entirely, and the
  // product of two identities keeps the flag.
  matrix4 nearly;
  nearly[0] = 1.0000005f;
  expectSameElements(nearly * a, a);
  expectSameElements(a * nearly, a);
  EXPECT_TRUE((id * getIdentityMatrix()).getIdentityFlag());
}

TEST(Matrix4, TransformVectIgnoresTheFourthColumn) {
  f32 values[16] = {1, 0, 0, 5, 0, 1, 0, 6, 0, 0, 1, 7, 3, 4, 5, 9};
  const matrix4 m(values);
  expectVector(transformed(m, vector3df(1, 2, 3)), 4, 6, 8);

  const matrix4 r = irregular();
  // x' = m0 x + m4 y + m8 z + m12, and so on.
  expectVector(transformed(r, vector3df(1, 10, 100)), 2 + 70 + 1700 + 29, 3 + 110 + 1900 + 31, 5 + 130 + 2300 + 37);
}

TEST(Matrix4, InverseUndoesTheTransform) {
  // Powers of two keep every step exact.
  const matrix4 m = translation(10, 20, 30) * scale(2, 4, 8);
  matrix4 inverse;
  ASSERT_TRUE(m.getInverse(inverse));
  EXPECT_FALSE(inverse.getIdentityFlag());
  EXPECT_EQ(inverse[0], 0.5f);
  EXPECT_EQ(inverse[5], 0.25f);
  EXPECT_EQ(inverse[10], 0.125f);
  expectVector(inverse.getTranslation(), -5, -5, -3.75f);
  expectVector(transformed(inverse, transformed(m, vector3df(3, -7, 11))), 3, -7, 11);

  // General matrices, one of them without an affine last column: M x M^-1 is identity within
  // rounding, in both orders.
  const f32 denseValues[16] = {4, 7, 2, 3, 0, 5, 9, 1, 8, 1, 6, 2, 3, 2, 5, 7};
  for (const matrix4& r : {irregular(), matrix4(denseValues)}) {
    ASSERT_TRUE(r.getInverse(inverse));
    for (const matrix4& product : {inverse * r, r * inverse})
      for (u32 i = 0; i < 16; ++i) EXPECT_NEAR(product[i], (i % 5 == 0) ? 1.0f : 0.0f, 1e-5f) << i;
  }
  const matrix4 dense(denseValues);
  EXPECT_EQ(dense.getDeterminant(), 3005.0f);  // small integers: exact
}

TEST(Matrix4, InverseKeepsTheSourceFlag) {
  matrix4 out = irregular();
  ASSERT_TRUE(getIdentityMatrix().getInverse(out));
  EXPECT_TRUE(out.getIdentityFlag());
  expectSameElements(out, matrix4());

  // Identity values without the flag: the inverse is identity, still unflagged.
  const f32 values[16] = {1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1, 0, 0, 0, 0, 1};
  const matrix4 unflagged(values);
  ASSERT_TRUE(unflagged.getInverse(out));
  EXPECT_FALSE(out.getIdentityFlag());
  EXPECT_TRUE(out.isIdentity());
}

TEST(Matrix4, InverseRefusesNearSingularMatricesAndLeavesTheOutputAlone) {
  struct Case {
    vector3df scale;
    bool invertible;
  };
  const Case cases[] = {
      {{1, 1, 0}, false},             // singular
      {{1e-3f, 1e-3f, 0.5f}, false},  // determinant 5e-7
      {{2e-3f, 1e-3f, 1}, true},      // determinant 2e-6
      {{-1, 1, 1}, true},             // a mirror: negative determinant
  };
  for (const Case& c : cases) {
    const matrix4 m = translation(1, 2, 3) * scale(c.scale.x, c.scale.y, c.scale.z);
    matrix4 out = irregular();
    EXPECT_EQ(m.getInverse(out), c.invertible) << c.scale.x << " " << c.scale.y << " " << c.scale.z;
    if (!c.invertible) expectSameElements(out, irregular());
  }
}

TEST(Matrix4, TransposeSwapsRowsAndColumnsAndKeepsTheFlag) {
  const matrix4 r = irregular();
  const matrix4 t = r.getTransposed();
  for (u32 i = 0; i < 4; ++i)
    for (u32 j = 0; j < 4; ++j) EXPECT_EQ(t(i, j), r(j, i));
  EXPECT_FALSE(t.getIdentityFlag());
  EXPECT_TRUE(matrix4().getTransposed().getIdentityFlag());
}

TEST(Matrix4, AssignmentCopiesElementsAndFlag) {
  matrix4 target = irregular();
  target = matrix4();
  EXPECT_TRUE(target.getIdentityFlag());
  target = irregular();
  EXPECT_FALSE(target.getIdentityFlag());
  expectSameElements(target, irregular());
  const matrix4& alias = target;
  target = alias;  // self-assignment is harmless
  expectSameElements(target, irregular());
}
