// The desktop entry and the icons the build generates for the install step: the entry declares
// what the registry opens and what the default-viewer action registers for; the icons are the
// program's logo at every size.
#include <gtest/gtest.h>

#include <set>

#include <QDir>
#include <QFile>
#include <QImage>
#include <QMimeDatabase>

#include "decoders/format_registry.h"
#include "platform/linux_mimes.h"
#include "theme/logo.h"

namespace {

const QDir SHARE(QStringLiteral(ORVANE_GENERATED_SHARE));

// The entry's keys of the [Desktop Entry] group.
std::map<QString, QString> desktop_entry() {
    QFile file(SHARE.filePath(QStringLiteral("applications/") +
                              QString::fromLatin1(orvane::platform::DESKTOP_FILE)));
    EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << file.fileName().toStdString();
    std::map<QString, QString> keys;
    for (const QString& line : QString::fromUtf8(file.readAll()).split(QLatin1Char('\n'))) {
        const qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq > 0 && !line.startsWith(QLatin1Char('#'))) keys[line.left(eq)] = line.mid(eq + 1);
    }
    return keys;
}

std::vector<QString> mime_types() {
    const QString value = desktop_entry()[QStringLiteral("MimeType")];
    EXPECT_TRUE(value.endsWith(QLatin1Char(';')));
    const QStringList list = value.split(QLatin1Char(';'), Qt::SkipEmptyParts);
    return {list.begin(), list.end()};
}

TEST(DesktopEntry, DeclaresEveryTypeTheDefaultViewerActionRegistersFor) {
    const std::vector<QString> types = mime_types();
    const std::set<QString> declared(types.begin(), types.end());
    EXPECT_EQ(declared.size(), types.size()) << "a type is listed twice";
    for (const char* type : orvane::platform::LINUX_MIMES)
        EXPECT_TRUE(declared.count(QString::fromLatin1(type))) << type;
}

// A sample of the registry's sets: each extension's type, as the MIME database names it, is
// declared; so a format the registry gains reaches the entry without anyone listing it.
TEST(DesktopEntry, FollowsTheFormatRegistry) {
    const std::vector<QString> types = mime_types();
    const std::set<QString> declared(types.begin(), types.end());
    const QMimeDatabase db;
    for (const char* ext : {"jpg", "png", "heic", "avif", "jxl", "cr2", "nef", "dng", "svgz", "pdf",
                            "ai", "kra", "ora", "exr", "psd", "ico", "ktx2", "pcx", "wmf"}) {
        ASSERT_TRUE(orvane::decoders::ALL_EXTS.count(QString::fromLatin1(ext))) << ext;
        const QMimeType type = db.mimeTypeForFile(QStringLiteral("x.") + QLatin1String(ext),
                                                  QMimeDatabase::MatchExtension);
        ASSERT_FALSE(type.isDefault()) << ext << " is unknown to the MIME database";
        EXPECT_TRUE(declared.count(type.name())) << ext << ": " << type.name().toStdString();
    }
}

// A RAW extension that another format shares (".cap" packet captures, ".sti" presentation
// templates) must not make the viewer the handler of that format: only images and the documents
// the program renders are declared.
TEST(DesktopEntry, ClaimsNoUnrelatedFormat) {
    const QMimeDatabase db;
    for (const QString& name : mime_types()) {
        if (name.startsWith(QLatin1String("image/"))) continue;
        bool document = false;
        for (const QString& suffix : db.mimeTypeForName(name).suffixes()) {
            document = document || orvane::decoders::PDF_EXTS.count(suffix) ||
                       orvane::decoders::ZIPPED_EXTS.count(suffix);
        }
        EXPECT_TRUE(document) << name.toStdString();
    }
}

TEST(DesktopEntry, StartsTheProgramWithFilesAndNamesTheInstalledIcon) {
    auto keys = desktop_entry();
    EXPECT_EQ(keys[QStringLiteral("Exec")], QStringLiteral("orvane-photos %F"));
    const QString icon = keys[QStringLiteral("Icon")];
    EXPECT_TRUE(SHARE.exists(QStringLiteral("icons/hicolor/scalable/apps/") + icon +
                             QStringLiteral(".svg")))
        << icon.toStdString();
}

TEST(Icons, AreTheLogoAtEverySize) {
    for (int size : {16, 24, 32, 48, 64, 128, 256, 512}) {
        SCOPED_TRACE(size);
        const QImage icon(
            SHARE.filePath(QStringLiteral("icons/hicolor/%1x%1/apps/orvane-photos.png").arg(size)));
        ASSERT_FALSE(icon.isNull());
        EXPECT_EQ(icon.size(), QSize(size, size));
        EXPECT_EQ(icon.convertToFormat(QImage::Format_ARGB32),
                  orvane::theme::app_icon_image(size).convertToFormat(QImage::Format_ARGB32));
    }
    QFile svg(SHARE.filePath(QStringLiteral("icons/hicolor/scalable/apps/orvane-photos.svg")));
    ASSERT_TRUE(svg.open(QIODevice::ReadOnly));
    EXPECT_EQ(svg.readAll(), QByteArray(orvane::theme::APP_ICON_SVG));
}

}  // namespace
