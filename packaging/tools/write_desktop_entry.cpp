// Build-time tool: writes the desktop entry from its template, filling the MimeType key from the
// format registry. Every extension the program opens contributes the image types the
// shared-mime-info database gives for it (and the document types of the PDF and layered-document
// sets); the types the default-viewer action registers for are always present, so that the
// registration never names a type the entry does not declare.
#include <cstdio>
#include <set>

#include <QCoreApplication>
#include <QFile>
#include <QMimeDatabase>
#include <QStringList>

#include "decoders/format_registry.h"
#include "platform/linux_mimes.h"

namespace {

const QByteArray PLACEHOLDER = "@MIME_TYPES@";

// Types of one extension worth declaring: images, and for documents that the program renders as
// images whatever the database gives. A RAW extension shared with an unrelated format (".cap"
// is also a packet capture, ".sti" a presentation template) must not claim that format.
bool declared(const QMimeType& type, const QString& ext) {
    using namespace orvane::decoders;
    if (type.name().startsWith(QLatin1String("image/"))) return true;
    return PDF_EXTS.count(ext) > 0 || ZIPPED_EXTS.count(ext) > 0;
}

QByteArray mime_list() {
    const QMimeDatabase db;
    std::set<QString> types;
    for (const QString& ext : orvane::decoders::ALL_EXTS) {
        for (const QMimeType& type : db.mimeTypesForFileName(QStringLiteral("x.") + ext)) {
            if (declared(type, ext)) types.insert(type.name());
        }
    }
    for (const char* name : orvane::platform::LINUX_MIMES) types.insert(QString::fromLatin1(name));
    QByteArray list;
    for (const QString& type : types) list += type.toLatin1() + ';';
    return list;
}

}  // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    if (argc != 3) {
        std::fprintf(stderr, "usage: %s <template> <desktop entry>\n", argv[0]);
        return 2;
    }
    QFile in(QString::fromLocal8Bit(argv[1]));
    if (!in.open(QIODevice::ReadOnly)) {
        std::fprintf(stderr, "write-desktop-entry: cannot read %s\n", argv[1]);
        return 1;
    }
    QByteArray text = in.readAll();
    if (!text.contains(PLACEHOLDER)) {
        std::fprintf(stderr, "write-desktop-entry: %s has no %s\n", argv[1], PLACEHOLDER.data());
        return 1;
    }
    text.replace(PLACEHOLDER, mime_list());
    QFile out(QString::fromLocal8Bit(argv[2]));
    if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate) || out.write(text) != text.size()) {
        std::fprintf(stderr, "write-desktop-entry: cannot write %s\n", argv[2]);
        return 1;
    }
    return 0;
}
