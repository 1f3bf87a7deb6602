/*
 * Builds the gallery's fixed-width left column: the logo and brand, three navigation buttons at
 * the top, a stretch, then the storage button and a short note at the bottom. Each button's click
 * is re-emitted as one of the sidebar's signals, and both the folders and the storage buttons lead
 * to managerRequested.
 */
#include "gallery/gallery_sidebar.h"

#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "theme/logo.h"

namespace orvane::gallery {

GallerySidebar::GallerySidebar(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("gallerySidebar"));
    // Lets the style sheet paint the background of this plain QWidget subclass, which it finds by
    // its object name.
    setAttribute(Qt::WA_StyledBackground);
    setFixedWidth(176);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(18, 25, 18, 22);
    layout->setSpacing(10);
    auto* logo = new QLabel(this);
    logo->setFixedSize(42, 42);
    logo->setPixmap(theme::app_icon().pixmap(42, 42));
    layout->addWidget(logo);
    auto* brand = new QLabel(QStringLiteral("ORVANE PHOTOS"), this);
    brand->setObjectName(QStringLiteral("brand"));
    layout->addWidget(brand);
    layout->addSpacing(28);
    const auto nav = [this, layout](const QString& text) {
        auto* button = new QPushButton(text, this);
        button->setObjectName(QStringLiteral("galleryNav"));
        layout->addWidget(button);
        return button;
    };
    explore = nav(QStringLiteral("Explorar"));
    favorites = nav(QStringLiteral("Favoritas"));
    folders = nav(QStringLiteral("Pastas e discos"));
    // The stretch pushes the storage button and the note to the bottom of the column.
    layout->addStretch(1);
    storage = nav(QStringLiteral("Armazenamento"));
    auto* note = new QLabel(QStringLiteral("Suas imagens.\nNo seu computador."), this);
    note->setObjectName(QStringLiteral("muted"));
    layout->addWidget(note);
    connect(explore, &QPushButton::clicked, this, &GallerySidebar::exploreRequested);
    connect(favorites, &QPushButton::clicked, this, &GallerySidebar::favoritesRequested);
    connect(folders, &QPushButton::clicked, this, &GallerySidebar::managerRequested);
    connect(storage, &QPushButton::clicked, this, &GallerySidebar::managerRequested);
}

}  // namespace orvane::gallery
