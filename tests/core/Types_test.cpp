/*
 * Checks that fourcc packs its four characters with the first one lowest.
 */
#include <gtest/gtest.h>

#include "engine/core/Types.h"

namespace quarl {

TEST(FourCC, FirstLetterInLowByte) {
  EXPECT_EQ(fourcc('s', 'n', 'o', 'd'), 0x646F6E73u);
  EXPECT_EQ(fourcc('i', 'm', 'a', 'g') & 0xFFu, static_cast<u32>('i'));
}

}  // namespace quarl
