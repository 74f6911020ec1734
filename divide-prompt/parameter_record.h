// The parameter record DVPARM, which every program shares: divide-prompt
// writes it, combine-prompt too, and the batch programs read it. The
// programs include it from here; its layout lies with the other layouts
// that cross from one program to another, in layouts/.
#pragma once

#include "layouts/parameter_record.h"
