#pragma once

#include <QString>

namespace orvane::app {

// "Traceback (most recent call last):" and one line per frame, outermost first: the object file,
// the demangled function with the offset into it when the symbol is known, and the address.
// frames[0] is the innermost frame; the others are return addresses, named by the call before.
QString stack_text(void* const* frames, int count);

// A C++ symbol or type name in its readable form (the name itself when it is no mangled name).
QString demangled(const char* name);

}  // namespace orvane::app
