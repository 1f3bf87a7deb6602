/*
 * Builds and rebuilds the scrollable information panel for one decoded record. fill empties the
 * body layout through clear_layout, then stacks a hidden TagsBlock for a record that decoded, one
 * titled grid per info section (or a single file-name section when there are none), a map button
 * for a record with a position, and the decode time, ending with a stretch. show_tags reveals the
 * tags block once the rating and keywords are known, and the block's signals are re-emitted as the
 * panel's own. Because fill resets tags_ first, show_tags after a null or failed record does
 * nothing.
 */
#include "viewer/panels/info_panel.h"

#include <QDesktopServices>
#include <QGridLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrlQuery>
#include <QVBoxLayout>

#include "theme/icons.h"
#include "viewer/browsing/file_order.h"
#include "viewer/panels/tags_block.h"
#include "viewer/panels/value_label.h"

namespace orvane::viewer {

// The URL is assembled from scheme, host, path and query. For example, latitude -23.5 and
// longitude -46.625 give query=-23.500000,-46.625000.
QUrl map_url(const decoders::GpsPosition& position) {
    QUrl url;
    url.setScheme(QStringLiteral("https"));
    url.setHost(QString::fromLatin1(MAP_HOST));
    url.setPath(QStringLiteral("/maps/search/"));
    // QString::number always writes a point, never the locale's separator.
    url.setQuery(QStringLiteral("api=1&query=") + QString::number(position.latitude, 'f', 6) +
                 QLatin1Char(',') + QString::number(position.longitude, 'f', 6));
    return url;
}

// widgetResizable lets the body follow the viewport's width, and horizontal scrolling is off. The
// body shares the scroll area's object name, so a style rule on that name reaches both.
InfoPanel::InfoPanel(QWidget* parent) : QScrollArea(parent) {
    setObjectName(QStringLiteral("infoPanel"));
    setFixedWidth(310);
    setWidgetResizable(true);
    setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    auto* body = new QWidget(this);
    body->setObjectName(QStringLiteral("infoPanel"));
    info_layout_ = new QVBoxLayout(body);
    info_layout_->setContentsMargins(16, 6, 16, 16);
    setWidget(body);
}

// Items are taken from index 0 until the layout is empty. Widgets are hidden and detached at once
// so they leave the panel now, and deleting them later lets any event still being delivered to
// them finish. Spacings and stretches are neither widget nor layout and are only deleted.
void InfoPanel::clear_layout() {
    while (QLayoutItem* item = info_layout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        } else if (QLayout* layout = item->layout()) {
            // A section's grid: its labels are children of the body, delete them with it.
            while (QLayoutItem* cell = layout->takeAt(0)) {
                if (QWidget* widget = cell->widget()) {
                    widget->hide();
                    widget->setParent(nullptr);
                    widget->deleteLater();
                }
                delete cell;
            }
        }
        // For a nested grid the item is the grid layout itself, so this also frees the grid once
        // its cells are gone.
        delete item;
    }
}

// Each row becomes a key label aligned top-left in column 0 and a ValueLabel in column 1. Column
// 1's stretch gives the values all the remaining width, and rows keep the order of section.rows.
void InfoPanel::add_section(const decoders::InfoSection& section) {
    QWidget* body = widget();
    auto* title = new QLabel(section.title.toUpper(), body);
    title->setObjectName(QStringLiteral("section"));
    info_layout_->addWidget(title);

    auto* grid = new QGridLayout;
    grid->setHorizontalSpacing(10);
    grid->setVerticalSpacing(5);
    grid->setColumnStretch(1, 1);
    int row = 0;
    for (const auto& [label, value] : section.rows) {
        auto* key = new QLabel(label, body);
        key->setObjectName(QStringLiteral("key"));
        grid->addWidget(key, row, 0, Qt::AlignTop | Qt::AlignLeft);
        grid->addWidget(new ValueLabel(value, body), row, 1);
        ++row;
    }
    info_layout_->addLayout(grid);
}

void InfoPanel::fill(const decoders::Decoded* record) {
    clear_layout();
    tags_ = nullptr;
    if (!record) {
        info_layout_->addStretch(1);
        return;
    }
    // The tags block exists only for a record that decoded; otherwise tags_ stays null.
    if (record->ok()) {
        // Hidden until the tags of the file are read.
        tags_ = new TagsBlock(widget());
        tags_->hide();
        connect(tags_, &TagsBlock::ratingChosen, this, &InfoPanel::ratingChosen);
        connect(tags_, &TagsBlock::keywordsRequested, this, &InfoPanel::keywordsRequested);
        info_layout_->addWidget(tags_);
    }
    // A record without sections still shows its name under a file section.
    if (record->info.empty()) {
        add_section(
            {QStringLiteral("Arquivo"), {{QStringLiteral("Nome"), display_name(record->path)}}});
    } else {
        for (const decoders::InfoSection& section : record->info) add_section(section);
    }
    if (record->gps) {
        info_layout_->addSpacing(8);
        auto* map = new QPushButton(QStringLiteral("  Ver no mapa"), widget());
        map->setIcon(theme::icon(QStringLiteral("map")));
        map->setCursor(Qt::PointingHandCursor);
        const QUrl url = map_url(*record->gps);
        // The lambda captures the URL by value, so the button does not depend on the record after
        // fill returns.
        connect(map, &QPushButton::clicked, this, [url] { QDesktopServices::openUrl(url); });
        info_layout_->addWidget(map);
    }
    if (record->ok()) {
        info_layout_->addSpacing(10);
        auto* time = new QLabel(QStringLiteral("Aberta em %1 ms").arg(record->load_ms), widget());
        time->setObjectName(QStringLiteral("key"));
        info_layout_->addWidget(time);
    }
    // The final stretch keeps every block at the top of the panel.
    info_layout_->addStretch(1);
}

// Does nothing when the panel shows no record or a failed one.
void InfoPanel::show_tags(int rating, const QStringList& keywords) {
    if (!tags_) return;
    tags_->show_tags(rating, keywords);
    tags_->show();
}

}  // namespace orvane::viewer
