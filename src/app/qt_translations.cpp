/*
 * Finds Qt's own Brazilian Portuguese catalogue and installs it on the application.
 * install_qt_translations tries the folders of qt_translation_folders() in order, keeps the first
 * translator that loads, and logs one warning naming every folder when none does.
 */
#include "app/qt_translations.h"

#include <QCoreApplication>
#include <QDir>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

#include "base/log.h"
#include "base/resource.h"

namespace orvane::app {

QStringList qt_translation_folders() {
    return {resource({QStringLiteral("translations")}),
            QLibraryInfo::path(QLibraryInfo::TranslationsPath)};
}

QString install_qt_translations(QCoreApplication& app) {
    const QLocale portuguese(QLocale::Portuguese, QLocale::Brazil);
    for (const QString& folder : qt_translation_folders()) {
        // Owned by the application: it stays installed for the whole run.
        auto* translator = new QTranslator(&app);
        // "qtbase_pt_BR.qm" holds the widgets' and dialogs' texts.
        if (translator->load(portuguese, QStringLiteral("qtbase"), QStringLiteral("_"), folder)) {
            QCoreApplication::installTranslator(translator);
            // The first folder that loads wins and later folders are not tried, so a bundled copy
            // is used over Qt's installed one.
            return translator->filePath();
        }
        delete translator;
    }
    Logger(QStringLiteral("orvanephotos"))
        .warning(QStringLiteral("traduções do Qt para pt_BR não encontradas em %1")
                     .arg(qt_translation_folders().join(QStringLiteral(", "))));
    return {};
}

}  // namespace orvane::app
