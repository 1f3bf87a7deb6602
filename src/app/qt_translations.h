#pragma once

#include <QString>
#include <QStringList>

class QCoreApplication;

namespace orvane::app {

// The folders searched for Qt's own translations, in order: a "translations" folder beside the
// resources of the program (a bundle that carries them), then Qt's installed translations.
QStringList qt_translation_folders();

// Installs Qt's own Brazilian Portuguese texts (dialog buttons, file and print dialogs) on the
// application, from the first folder of qt_translation_folders() that has them. Returns the file
// loaded, or an empty text when none was found (the interface then shows Qt's English texts).
QString install_qt_translations(QCoreApplication& app);

}  // namespace orvane::app
