#pragma once

#include <QString>

class QWidget;

namespace orvane::gallery {

// The one question asked before photos go to the system trash; true when the user agrees.
bool confirm_trash(QWidget* parent, const QString& question);

}  // namespace orvane::gallery
