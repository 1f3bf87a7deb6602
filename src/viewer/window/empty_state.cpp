/*
 * Shows the start screen over the canvas when no image is open: logo, title, hint, buttons to open
 * an image, a folder or the library, a list of recent files and a line of supported formats. Its
 * buttons only emit signals, so the owner decides what each request does. refresh_recent rebuilds
 * the recent list from the paths it is given each time it is called.
 */
#include "viewer/window/empty_state.h"

#include <QFileInfo>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/icons.h"
#include "theme/logo_label.h"
#include "viewer/browsing/file_order.h"

namespace orvane::viewer {

namespace {

QLabel* centred_label(const QString& text, const QString& object_name, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    label->setObjectName(object_name);
    label->setAlignment(Qt::AlignCenter);
    return label;
}

QPushButton* button(const QString& text, QWidget* parent) {
    auto* b = new QPushButton(text, parent);
    b->setCursor(Qt::PointingHandCursor);
    b->setMinimumHeight(40);
    return b;
}

}  // namespace

EmptyState::EmptyState(QWidget* canvas) : QWidget(canvas) {
    // Translucent so the canvas behind shows through around the centred content.
    setAttribute(Qt::WA_TranslucentBackground);
    auto* layout = new QVBoxLayout(this);
    layout->setAlignment(Qt::AlignCenter);
    layout->setSpacing(10);

    layout->addWidget(new theme::LogoLabel(104, this), 0, Qt::AlignHCenter);
    layout->addWidget(
        centred_label(QStringLiteral("Orvane Photos"), QStringLiteral("title"), this));
    layout->addWidget(
        centred_label(QStringLiteral("Abra uma foto ou arraste uma imagem para esta janela."),
                      QStringLiteral("muted"), this));

    auto* row = new QHBoxLayout;
    row->setAlignment(Qt::AlignCenter);
    auto* open_image = button(QStringLiteral("  Abrir imagem"), this);
    open_image->setObjectName(QStringLiteral("primary"));
    open_image->setIcon(theme::icon(QStringLiteral("image"), QStringLiteral("#06101c")));
    auto* open_folder = button(QStringLiteral("  Abrir pasta"), this);
    open_folder->setIcon(theme::icon(QStringLiteral("folder")));
    row->addWidget(open_image);
    row->addWidget(open_folder);
    layout->addLayout(row);
    connect(open_image, &QPushButton::clicked, this, &EmptyState::openFilesRequested);
    connect(open_folder, &QPushButton::clicked, this, &EmptyState::openFolderRequested);

    auto* library = button(QStringLiteral("Explorar biblioteca de imagens"), this);
    library->setObjectName(QStringLiteral("primary"));
    layout->addWidget(library, 0, Qt::AlignHCenter);
    connect(library, &QPushButton::clicked, this, &EmptyState::libraryRequested);

    layout->addSpacing(8);
    // recent_box is kept as a member so refresh_recent can empty and refill it without touching
    // the rest of the layout.
    recent_box = new QVBoxLayout;
    recent_box->setSpacing(0);
    layout->addLayout(recent_box);
    layout->addSpacing(12);
    layout->addWidget(centred_label(
        QStringLiteral(
            "JPEG · PNG · HEIC · AVIF · WebP · RAW · PSD · SVG · EXR · JPEG XL e mais 80 formatos"),
        QStringLiteral("muted"), this));
}

void EmptyState::refresh_recent(const QStringList& entries) {
    // Widgets are hidden and deleted later rather than at once, so a link can be removed even from
    // within its own click.
    while (QLayoutItem* item = recent_box->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->deleteLater();
        }
        delete item;
    }
    QStringList shown;
    // Empty and missing paths are skipped and do not count toward the limit, so the first
    // RECENT_SHOWN existing paths are shown in the order of entries.
    for (const QString& path : entries) {
        if (shown.size() >= RECENT_SHOWN) break;
        if (!path.isEmpty() && QFileInfo::exists(path)) shown.append(path);
    }
    // When no path is left, even the heading is left out.
    if (shown.isEmpty()) return;
    recent_box->addWidget(
        centred_label(QStringLiteral("Abertas recentemente"), QStringLiteral("muted"), this));
    for (const QString& path : shown) {
        auto* link = new QPushButton(display_name(path), this);
        link->setObjectName(QStringLiteral("link"));
        link->setToolTip(path);
        link->setCursor(Qt::PointingHandCursor);
        recent_box->addWidget(link, 0, Qt::AlignHCenter);
        // path is captured by value, so each link emits its own file.
        connect(link, &QPushButton::clicked, this, [this, path] { emit recentRequested(path); });
    }
}

}  // namespace orvane::viewer
