#include "procedures/recovery_code.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <random>
#include <vector>

namespace procedures {
namespace {

using Block = std::vector<uint8_t>;

// The code as the job record names it, in plain arithmetic: what every
// recovery diskette ever written means, whatever the library does.
uint8_t times(uint8_t a, uint8_t b) {
  uint8_t product = 0;
  for (; b != 0; b >>= 1) {
    if (b & 1) product ^= a;
    a = static_cast<uint8_t>((a << 1) ^ ((a & 0x80) ? 0x1D : 0));  // x^8 = x^4 + x^3 + x^2 + 1
  }
  return product;
}

uint8_t power(uint8_t base, int exponent) {
  uint8_t result = 1;
  while (exponent-- > 0) result = times(result, base);
  return result;
}

// Recovery block r (1-based): the sum of (2^(r-1))^j times data block j.
Block reference_block(const std::vector<Block>& data, int r) {
  Block block(data[0].size(), 0);
  const uint8_t generator = power(2, r - 1);
  for (size_t j = 0; j < data.size(); ++j) {
    const uint8_t coefficient = power(generator, static_cast<int>(j));
    for (size_t i = 0; i < block.size(); ++i) block[i] ^= times(coefficient, data[j][i]);
  }
  return block;
}

std::vector<Block> library_blocks(const std::vector<Block>& data, int m) {
  RecoveryCode code(static_cast<int>(data.size()), m);
  std::vector<Block> recovery(static_cast<size_t>(m), Block(data[0].size()));
  std::vector<uint8_t*> in, out;
  for (const Block& block : data) in.push_back(const_cast<uint8_t*>(block.data()));
  for (Block& block : recovery) out.push_back(block.data());
  code.encode(data[0].size(), in.data(), out.data());
  return recovery;
}

std::vector<Block> random_blocks(std::mt19937& random, int count, size_t length) {
  std::vector<Block> blocks(static_cast<size_t>(count), Block(length));
  for (Block& block : blocks)
    for (uint8_t& byte : block) byte = static_cast<uint8_t>(random());
  return blocks;
}

// Bytes pinned: three data blocks, their three recovery blocks.
TEST(RecoveryCode, GivesThePinnedBlocksOfAFixedVector) {
  const std::vector<Block> data = {
      {0x00, 0x01, 0x80, 0xFF, 0x53, 0x10, 0x00, 0xCA},
      {0x00, 0x01, 0x80, 0xFF, 0x8E, 0x20, 0x01, 0xFE},
      {0x01, 0x00, 0x80, 0x00, 0x1D, 0x40, 0x00, 0x07},
  };
  const std::vector<Block> expected = {
      {0x01, 0x00, 0x80, 0x00, 0xC0, 0x70, 0x01, 0x33},
      {0x04, 0x03, 0xA7, 0x1C, 0x26, 0x4D, 0x02, 0x37},
      {0x10, 0x05, 0x52, 0x24, 0x9C, 0xE4, 0x04, 0x65},
  };
  for (int r = 1; r <= 3; ++r) EXPECT_EQ(reference_block(data, r), expected[static_cast<size_t>(r - 1)]) << r;
  EXPECT_EQ(library_blocks(data, 3), expected);
}

// The library against the plain arithmetic, for every count of blocks and
// lengths that are not a multiple of any vector width.
TEST(RecoveryCode, EncodesAsThePlainArithmetic) {
  std::mt19937 random(26);
  for (int k = 1; k <= 6; ++k)
    for (int m = 1; m <= kMostRecoveryBlocks; ++m)
      for (size_t length : {size_t{1}, size_t{31}, size_t{512}, size_t{4099}}) {
        SCOPED_TRACE(testing::Message() << "k " << k << ", M " << m << ", " << length << " bytes");
        const std::vector<Block> data = random_blocks(random, k, length);
        const std::vector<Block> recovery = library_blocks(data, m);
        for (int r = 1; r <= m; ++r) EXPECT_EQ(recovery[static_cast<size_t>(r - 1)], reference_block(data, r));
      }
}

// Every pattern of up to M lost blocks, data or recovery, rebuilds; one
// more is refused.
TEST(RecoveryCode, RebuildsEveryPatternOfLosses) {
  std::mt19937 random(4);
  for (int k = 1; k <= 6; ++k)
    for (int m = 1; m <= kMostRecoveryBlocks; ++m) {
      std::vector<Block> blocks = random_blocks(random, k, 100);
      for (Block& block : library_blocks(blocks, m)) blocks.push_back(block);
      const int n = k + m;
      for (unsigned pattern = 1; pattern < (1u << n); ++pattern) {
        std::vector<int> lost;
        for (int block = 0; block < n; ++block)
          if (pattern & (1u << block)) lost.push_back(block);
        SCOPED_TRACE(testing::Message() << "k " << k << ", M " << m << ", lost pattern " << pattern);
        RecoveryCode code(k, m);
        if (static_cast<int>(lost.size()) > m) {
          EXPECT_FALSE(code.plan_rebuild(lost));
          continue;
        }
        ASSERT_TRUE(code.plan_rebuild(lost));
        ASSERT_EQ(code.lost(), lost);
        std::vector<uint8_t*> survivors;
        for (int block : code.survivors()) survivors.push_back(blocks[static_cast<size_t>(block)].data());
        std::vector<Block> rebuilt(lost.size(), Block(100));
        std::vector<uint8_t*> out;
        for (Block& block : rebuilt) out.push_back(block.data());
        code.rebuild(100, survivors.data(), out.data());
        for (size_t i = 0; i < lost.size(); ++i) EXPECT_EQ(rebuilt[i], blocks[static_cast<size_t>(lost[i])]);
      }
    }
}

}  // namespace
}  // namespace procedures
