// Arbitrary bytes, cut into reads at arbitrary points: decoding must end,
// consume everything, and give the same keys as when the bytes come at once.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <vector>

#include "framework/console/key_decoder.h"

namespace {

// The first byte of the input chooses the read lengths (1 to 8 bytes).
std::vector<fw::Key> decode(const uint8_t* data, size_t size, unsigned cut_seed) {
  fw::KeyDecoder decoder;
  std::vector<fw::Key> keys;
  fw::Key key;
  size_t offset = 0;
  unsigned state = cut_seed;
  while (offset < size) {
    size_t length = cut_seed == 0 ? size : 1 + (state % 8);
    state = state * 1103515245u + 12345u;
    for (size_t i = 0; i < length && offset < size; ++i) decoder.feed(static_cast<char>(data[offset++]));
    // Each key takes at least one byte: more keys than bytes means a loop.
    while (decoder.next(&key, true)) {
      keys.push_back(key);
      if (keys.size() > size) std::abort();
    }
  }
  while (decoder.next(&key, false)) {
    keys.push_back(key);
    if (keys.size() > size) std::abort();
  }
  if (decoder.has_pending()) std::abort();
  return keys;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  const unsigned cut_seed = data[0] | 1u;
  ++data;
  --size;
  if (decode(data, size, 0) != decode(data, size, cut_seed)) std::abort();
  return 0;
}
