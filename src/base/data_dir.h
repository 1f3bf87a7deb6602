#pragma once

#include <optional>

#include <QString>

namespace orvane::app {

// The per-user data directory. Every call creates it (and missing parents) unless an override is
// set; throws std::runtime_error when it cannot be created.
QString data_dir();

// Where data_dir() is (the override while one is set), without creating it; never throws.
QString data_dir_location();

// Process-wide override used by the self-test: while set, data_dir() returns it untouched.
void set_data_dir_override(std::optional<QString> path);

}  // namespace orvane::app
