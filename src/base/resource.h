#pragma once

#include <initializer_list>

#include <QString>

namespace orvane::app {

// The directory holding the "assets" folder: beside the program, in an installed share folder,
// or the source tree when the program runs from its build tree.
QString resource_base();

// resource_base() joined with the components; existence is the caller's business.
QString resource(std::initializer_list<QString> parts);

}  // namespace orvane::app
