/*
 * Makes recovery blocks and rebuilds lost ones with ISA-L, both as products of a coefficient
 * matrix and blocks of bytes. The constructor expands the recovery rows into tables for encode();
 * plan_rebuild() derives other tables for one set of losses, which rebuild() then applies to
 * stripe after stripe.
 */
#include "procedures/recovery_code.h"

#include <isa-l/erasure_code.h>

#include <algorithm>

namespace procedures {

namespace {

// ISA-L's tables take 32 bytes per coefficient.
constexpr size_t kTableBytes = 32;

}  // namespace

RecoveryCode::RecoveryCode(int data_blocks, int recovery_blocks)
    : k_(data_blocks), m_(recovery_blocks), matrix_(static_cast<size_t>((k_ + m_) * k_)) {
  gf_gen_rs_matrix(matrix_.data(), k_ + m_, k_);
  encode_tables_.resize(kTableBytes * static_cast<size_t>(k_ * m_));
  // The recovery rows start after the k * k bytes of the identity: with k = 3, at byte 9.
  ec_init_tables(k_, m_, matrix_.data() + k_ * k_, encode_tables_.data());
}

void RecoveryCode::encode(size_t length, uint8_t* const* data, uint8_t* const* recovery) const {
  ec_encode_data(static_cast<int>(length), k_, m_, const_cast<uint8_t*>(encode_tables_.data()),
                 const_cast<uint8_t**>(data), const_cast<uint8_t**>(recovery));
}

bool RecoveryCode::plan_rebuild(std::vector<int> lost) {
  std::sort(lost.begin(), lost.end());
  // Duplicates must not count as further losses, and the binary search below needs the order.
  lost.erase(std::unique(lost.begin(), lost.end()), lost.end());
  if (static_cast<int>(lost.size()) > m_) return false;
  for (int block : lost)
    if (block < 0 || block >= k_ + m_) return false;
  lost_ = lost;
  survivors_.clear();
  // Takes the lowest k blocks left, data before recovery: with k = 3, M = 2 and block 1 lost, 0, 2
  // and 3.
  for (int block = 0; block < k_ + m_ && static_cast<int>(survivors_.size()) < k_; ++block)
    if (!std::binary_search(lost.begin(), lost.end(), block)) survivors_.push_back(block);
  // The survivors' rows of the matrix, inverted, give each data block from
  // the survivors; a lost recovery block is its row times that inverse.
  std::vector<uint8_t> rows(static_cast<size_t>(k_ * k_)), inverse(static_cast<size_t>(k_ * k_));
  for (int i = 0; i < k_; ++i) std::copy_n(matrix_.begin() + survivors_[i] * k_, k_, rows.begin() + i * k_);
  // The inversion overwrites its input, hence the copy in rows.
  if (gf_invert_matrix(rows.data(), inverse.data(), k_) != 0) return false;
  std::vector<uint8_t> coefficients;
  for (int block : lost_) {
    for (int s = 0; s < k_; ++s) {
      uint8_t sum = 0;
      // For a lost data block the identity row just picks that row of the inverse; in the example
      // above 1, 1, 1, the XOR of the survivors.
      for (int j = 0; j < k_; ++j) sum ^= gf_mul(matrix_[block * k_ + j], inverse[j * k_ + s]);
      coefficients.push_back(sum);
    }
  }
  rebuild_tables_.assign(kTableBytes * coefficients.size(), 0);
  if (!lost_.empty()) ec_init_tables(k_, static_cast<int>(lost_.size()), coefficients.data(), rebuild_tables_.data());
  return true;
}

void RecoveryCode::rebuild(size_t length, uint8_t* const* survivors, uint8_t* const* rebuilt) const {
  // Without losses there are no tables to apply.
  if (lost_.empty()) return;
  ec_encode_data(static_cast<int>(length), k_, static_cast<int>(lost_.size()),
                 const_cast<uint8_t*>(rebuild_tables_.data()), const_cast<uint8_t**>(survivors),
                 const_cast<uint8_t**>(rebuilt));
}

}  // namespace procedures
