// The general forms of operations that also have fast paths for their
// common cases. The fast paths must give exactly what these give; the
// tests hold the two side by side.
#pragma once

#include "framework/fields/field.h"

namespace fw::general {

// compare3 by the full rules: collating weights, blank padding, aligned
// signed values.
int compare3(FieldRef first, FieldRef second);

// add through the exact 128-bit decimal path.
Sign add(FieldRef a, FieldRef b, FieldRef result, bool half_adjust);

}  // namespace fw::general
