#pragma once

#include <optional>
#include <ostream>

#include <QByteArray>
#include <QSize>
#include <QString>
#include <QStringList>

// Readable failure messages for the texts the saving tests compare.
inline void PrintTo(const QString& text, std::ostream* os) {
    *os << '"' << text.toStdString() << '"';
}

namespace orvane::testing {

QByteArray read_bytes(const QString& path);
// A fixture of tests/fixtures/saving copied into folder (owner read and write).
QString copy_saving_fixture(const QString& name, const QString& folder, const QString& as = {});
// The hidden temporary files that a save leaves in folder (there should be none).
QStringList temp_files(const QString& folder);
// Runs an outside program; its standard output, or nothing when it is missing or fails.
std::optional<QString> run_tool(const QString& program, const QStringList& arguments);
// The same, as the bytes the program wrote.
std::optional<QByteArray> tool_output(const QString& program, const QStringList& arguments);
// Width and height as ImageMagick's identify reads them (first image), or nothing.
std::optional<QSize> identify_size(const QString& path);
// One tag as exiftool prints it (-s -s -s), or nothing when exiftool is missing.
std::optional<QString> exif_tag(const QString& path, const QString& tag);

}  // namespace orvane::testing

#include <functional>

class QMessageBox;
class QTimer;

namespace orvane::testing {

// Watches for the next modal message box while it lives: records what the box shows, then lets
// act answer it (click a button, tick its check box...), or closes it.
class NextBox {
  public:
    explicit NextBox(std::function<void(QMessageBox&)> act = {});
    ~NextBox();
    NextBox(const NextBox&) = delete;
    NextBox& operator=(const NextBox&) = delete;

    QString title, text, informative, check;
    QStringList buttons;
    bool shown = false;

  private:
    QTimer* poll_;
};
// Clicks the button of the box with that text.
void click(QMessageBox& box, const QString& button_text);

}  // namespace orvane::testing
