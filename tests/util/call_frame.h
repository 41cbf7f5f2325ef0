// The shared call frame, under the name the routine tests of other folders include.
#pragma once

#include "support/call_frame.h"
