#pragma once

// libvips' C++ API. glib's headers use "signals" as an identifier, which Qt defines as a macro;
// include libvips through this header so that the two can live in one translation unit.
#pragma push_macro("signals")
#undef signals
#include <vips/vips8>
#pragma pop_macro("signals")
