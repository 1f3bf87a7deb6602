/*
 * Shared helpers for the saving tests: reading whole files, copying fixtures into a test folder,
 * listing the temporary files that saves leave, and running outside tools such as identify and
 * exiftool when they are installed. NextBox polls for the next modal message box, records its
 * texts and buttons, and answers it. A last function gives LeakSanitizer a leak to ignore.
 */
#include "saving_support.h"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>

#include "support/test_paths.h"

namespace orvane::testing {

QByteArray read_bytes(const QString& path) {
    QFile file(path);
    // A missing or unreadable file gives an empty array, indistinguishable from an empty file.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

QString copy_saving_fixture(const QString& name, const QString& folder, const QString& as) {
    const QString target = QDir(folder).filePath(as.isEmpty() ? name : as);
    // QFile::copy does not overwrite, so any earlier copy is removed first.
    QFile::remove(target);
    QFile::copy(fixture(QStringLiteral("saving/") + name), target);
    // Owner read and write, whatever the fixture's own mode.
    QFile(target).setPermissions(QFile::ReadOwner | QFile::WriteOwner);
    return target;
}

QStringList temp_files(const QString& folder) {
    // The temporary names start with a dot, so QDir::Hidden is needed for them to be listed on
    // Unix.
    return QDir(folder).entryList({QStringLiteral(".orvanephotos-*")},
                                  QDir::Files | QDir::Hidden | QDir::System);
}

std::optional<QByteArray> tool_output(const QString& program, const QStringList& arguments) {
    // A program not on the PATH, one running longer than 60 s, and one exiting nonzero all yield
    // nothing.
    if (QStandardPaths::findExecutable(program).isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60000) || process.exitCode() != 0) return std::nullopt;
    return process.readAllStandardOutput();
}

std::optional<QString> run_tool(const QString& program, const QStringList& arguments) {
    const auto out = tool_output(program, arguments);
    if (!out) return std::nullopt;
    return QString::fromUtf8(*out).trimmed();
}

std::optional<QSize> identify_size(const QString& path) {
    const auto out = run_tool(QStringLiteral("identify"), {"-format", "%w %h\\n", path});
    if (!out) return std::nullopt;
    // Only the first output line is used, so a file with several images reports its first.
    const QStringList parts = out->split(QLatin1Char('\n')).first().split(QLatin1Char(' '));
    if (parts.size() != 2) return std::nullopt;
    return QSize(parts[0].toInt(), parts[1].toInt());
}

std::optional<QString> exif_tag(const QString& path, const QString& tag) {
    return run_tool(QStringLiteral("exiftool"), {"-n", "-s", "-s", "-s", "-" + tag, path});
}

}  // namespace orvane::testing

#include <QAbstractButton>
#include <QApplication>
#include <QCheckBox>
#include <QMessageBox>
#include <QTimer>

namespace orvane::testing {

NextBox::NextBox(std::function<void(QMessageBox&)> act) : poll_(new QTimer) {
    poll_->setInterval(20);
    // A modal box runs its own event loop, which still fires this timer. The timer is the
    // connection's context, so deleting it in the destructor also ends the callback.
    QObject::connect(poll_, &QTimer::timeout, poll_, [this, act] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box) return;
        // Polling stops at the first box found, so only that box is recorded and answered.
        poll_->stop();
        shown = true;
        title = box->windowTitle();
        text = box->text();
        informative = box->informativeText();
        check = box->checkBox() ? box->checkBox()->text() : QString();
        buttons.clear();
        for (QAbstractButton* b : box->buttons()) buttons.append(b->text());
        if (act)
            act(*box);
        else
            box->close();
    });
    poll_->start();
}

NextBox::~NextBox() {
    delete poll_;
}

void click(QMessageBox& box, const QString& button_text) {
    for (QAbstractButton* b : box.buttons())
        if (b->text() == button_text) {
            b->click();
            return;
        }
    // With no button of that text, the box is closed instead.
    box.close();
}

}  // namespace orvane::testing

// libx265 (the HEIC encoder behind libheif) keeps buffers it never frees; that is the library's
// leak, not ours.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libx265.so\n";
}
