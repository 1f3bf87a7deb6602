#pragma once

#include <initializer_list>

#include <QString>

namespace orvane::app {

// The directory of the running executable.
QString program_dir();

// The directory holding the "assets" folder: beside the program, in the installed data folder
// relative to the program, or the source tree when the program runs from its build tree.
QString resource_base();
// The same decision for a program living in program_dir.
QString resource_base_for(const QString& program_dir);

// resource_base() joined with the components; existence is the caller's business.
QString resource(std::initializer_list<QString> parts);

// A helper program of ours, as an absolute path: beside the program when it is there, else in the
// installed folder of private executables relative to the program. build_path (where this build
// put it) serves only a program that does not run from an installed tree, so that an installed
// program never starts anything of a build tree. Never a bare name: PATH is not searched.
QString helper_program(const QString& name, const QString& build_path = {});
// The same decision for a program living in program_dir.
QString helper_program_for(const QString& program_dir, const QString& name,
                           const QString& build_path);

}  // namespace orvane::app
