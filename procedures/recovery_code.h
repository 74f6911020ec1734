// The code of the recovery blocks: from the k data blocks of a job (its
// sections, each taken as long as the longest, the shorter ones padded
// with zero bytes), M recovery blocks, of which any M rebuild as many lost
// blocks, data or recovery. A recovery diskette keeps its block for as
// long as the diskette lasts, so the code is fixed by name, never by what
// a library happens to do:
//
//   the field GF(2^8) of the polynomial x^8 + x^4 + x^3 + x^2 + 1 (11D);
//   recovery block r (1 to M) = the sum over the data blocks j (0 to k-1)
//   of (2^(r-1))^j times block j, byte by byte.
//
// That is the Vandermonde matrix under the identity that ISA-L's
// gf_gen_rs_matrix makes. It is chosen over the Cauchy matrix because its
// first row is all ones: recovery block 1 is the plain XOR of the
// sections, which anyone can check or use with any tool, and a block r of
// a job with M recovery blocks is the same whatever M is. For up to six
// data blocks and three recovery blocks every pattern of losses rebuilds
// (the library's header guarantees it where M <= 3; the tests decode every
// pattern).
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

namespace procedures {

constexpr int kMostRecoveryBlocks = 3;
// The code as the job record names it.
constexpr char kRecoveryCode[] = "GF(2^8) 11D VANDERMONDE";
// The bytes of each block coded at a time: what the coding holds in memory
// is a stripe of each block, whatever the size of the sections.
constexpr size_t kStripeBytes = 64 << 10;

class RecoveryCode {
 public:
  // `data_blocks` from 1 to 6, `recovery_blocks` from 1 to kMostRecoveryBlocks.
  RecoveryCode(int data_blocks, int recovery_blocks);

  int data_blocks() const { return k_; }
  int recovery_blocks() const { return m_; }

  // The same `length` bytes of each recovery block from those of each data block.
  void encode(size_t length, uint8_t* const* data, uint8_t* const* recovery) const;

  // Prepares the rebuild of the blocks `lost`, numbered 0 to k-1 for the
  // data blocks and k to k+M-1 for the recovery blocks, from the others;
  // false when more are lost than there are recovery blocks.
  bool plan_rebuild(std::vector<int> lost);
  // The k blocks that rebuild() reads, in the order it takes them.
  const std::vector<int>& survivors() const { return survivors_; }
  // The lost blocks, in the order rebuild() gives them.
  const std::vector<int>& lost() const { return lost_; }
  // The same `length` bytes of each lost block from those of the survivors.
  void rebuild(size_t length, uint8_t* const* survivors, uint8_t* const* rebuilt) const;

 private:
  int k_, m_;
  std::vector<uint8_t> matrix_;  // (k + M) rows of k: the identity, then the recovery rows
  std::vector<uint8_t> encode_tables_;
  std::vector<int> survivors_, lost_;
  std::vector<uint8_t> rebuild_tables_;
};

}  // namespace procedures
