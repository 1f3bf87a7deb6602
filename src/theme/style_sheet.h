#pragma once

#include <QString>

namespace orvane::theme {

// The application-wide style sheet, assembled once from the palette. Installed on the application
// by the launch; every other widget only sets object names.
extern const QString QSS;

}  // namespace orvane::theme
