#pragma once

#include <optional>

#include <QString>

namespace orvane::app {

// The per-user data directory. Every call creates it (and missing parents) unless an override is
// set; throws std::runtime_error when it cannot be created.
QString data_dir();

// Process-wide override used by the self-test: while set, data_dir() returns it untouched.
void set_data_dir_override(std::optional<QString> path);

}  // namespace orvane::app
