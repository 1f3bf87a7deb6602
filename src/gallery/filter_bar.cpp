/*
 * Builds the gallery's filter panel from four stacked parts: a search row; a bar with toggle
 * buttons, the thumbnail slider and the collection label; a hidden date-and-place section; and a
 * hidden tag section. Text and date edits restart a 250 ms single-shot timer, so changed() fires
 * once after a pause, while checks and combo boxes emit it at once. options() reads every control
 * back into query options, checks the ranges and reports the first problem in words. clear_filters
 * resets controls with their signals blocked and emits changed() itself; refresh_roots refills the
 * folder list without emitting it.
 */
#include "gallery/filter_bar.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDate>
#include <QDateEdit>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalBlocker>
#include <QSlider>
#include <QVBoxLayout>

#include "gallery/tag_filters.h"

namespace orvane::gallery {

namespace {

// Matches the order box's entries one to one; options clamps the index to 0–3, so an index of -1
// gives "recent".
const char* const ORDERS[] = {"recent", "name", "size", "capture"};
// Matches the location box's entries one to one: the "all" entry maps to an empty string, then
// "gps", then "no-gps".
const char* const LOCATIONS[] = {"", "gps", "no-gps"};

}  // namespace

FilterBar::FilterBar(int card_width, QWidget* parent) : QWidget(parent) {
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(12);
    // Every control is created by these build calls before any connection below refers to it.
    layout->addWidget(build_filter_row());
    layout->addWidget(build_bar(card_width));
    layout->addWidget(build_advanced());
    tags = new TagFilters(this);
    tags->hide();
    layout->addWidget(tags);

    // Typing "praia" quickly restarts the timer five times, and changed() fires once, 250 ms after
    // the last key.
    filter_timer.setSingleShot(true);
    filter_timer.setInterval(250);
    connect(&filter_timer, &QTimer::timeout, this, &FilterBar::changed);
    const auto later = [this] { filter_timer.start(); };
    const auto now = [this] { emit changed(); };
    connect(search, &QLineEdit::textChanged, this, later);
    connect(ext, &QLineEdit::textChanged, this, later);
    connect(date_from, &QDateEdit::dateChanged, this, later);
    connect(date_to, &QDateEdit::dateChanged, this, later);
    connect(favorites, &QCheckBox::toggled, this, now);
    connect(period, &QCheckBox::toggled, this, now);
    for (QComboBox* box : {order, folder, location, date_field})
        connect(box, &QComboBox::currentIndexChanged, this, now);
    // Typing in the editable folder box leaves its index unchanged, so finishing the edit is what
    // emits changed() for a typed path.
    connect(folder->lineEdit(), &QLineEdit::editingFinished, this, now);
    connect(tags, &TagFilters::changed, this, now);
    // Tag edits that are being typed go through the timer; other tag changes apply at once.
    connect(tags, &TagFilters::edited, this, later);
    // The buttons' checked state drives the sections' visibility, so checking a button
    // programmatically also shows its section.
    connect(advanced_button, &QPushButton::toggled, advanced, &QWidget::setVisible);
    connect(tags_button, &QPushButton::toggled, tags, &QWidget::setVisible);
    connect(clear_button, &QPushButton::clicked, this, &FilterBar::clear_filters);
}

QWidget* FilterBar::build_filter_row() {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    search = new QLineEdit(row);
    search->setPlaceholderText(QStringLiteral("Buscar por nome ou pasta…"));
    search->setClearButtonEnabled(true);
    search->setAccessibleName(QStringLiteral("Buscar imagens na biblioteca"));
    layout->addWidget(search, 1);
    favorites = new QCheckBox(QStringLiteral("Favoritas"), row);
    layout->addWidget(favorites);
    ext = new QLineEdit(row);
    ext->setPlaceholderText(QStringLiteral("Formato: jpg, png…"));
    ext->setMaximumWidth(155);
    ext->setAccessibleName(QStringLiteral("Filtrar por extensão"));
    layout->addWidget(ext);
    order = new QComboBox(row);
    order->addItems({QStringLiteral("Mais recentes"), QStringLiteral("Nome"),
                     QStringLiteral("Maior tamanho"), QStringLiteral("Data da captura")});
    layout->addWidget(order);
    return row;
}

QWidget* FilterBar::build_bar(int card_width) {
    auto* row = new QWidget(this);
    auto* layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    advanced_button = new QPushButton(QStringLiteral("Data e local"), row);
    advanced_button->setCheckable(true);
    layout->addWidget(advanced_button);
    tags_button = new QPushButton(QStringLiteral("Classificação e câmera"), row);
    tags_button->setCheckable(true);
    layout->addWidget(tags_button);
    clear_button = new QPushButton(QStringLiteral("Limpar filtros"), row);
    layout->addWidget(clear_button);
    layout->addStretch(1);
    card_slider = new QSlider(Qt::Horizontal, row);
    // The range is set before the value, so QSlider clamps an out-of-range card_width to 160–360.
    // The value is also set before the connection, so it does not emit cardWidthChanged.
    card_slider->setRange(160, 360);
    card_slider->setFixedWidth(100);
    card_slider->setAccessibleName(QStringLiteral("Tamanho das miniaturas"));
    card_slider->setToolTip(QStringLiteral("Ajustar tamanho das miniaturas"));
    card_slider->setValue(card_width);
    connect(card_slider, &QSlider::valueChanged, this, &FilterBar::cardWidthChanged);
    layout->addWidget(card_slider);
    collection = new QLabel(QStringLiteral("TODAS AS IMAGENS"), row);
    collection->setObjectName(QStringLiteral("galleryEyebrow"));
    layout->addWidget(collection);
    return row;
}

QWidget* FilterBar::build_advanced() {
    advanced = new QWidget(this);
    auto* layout = new QVBoxLayout(advanced);
    layout->setContentsMargins(0, 0, 0, 0);
    auto* places = new QHBoxLayout;
    folder = new QComboBox(advanced);
    folder->setEditable(true);
    // Typed text never becomes a list entry; options reads it from the line edit instead.
    folder->setInsertPolicy(QComboBox::NoInsert);
    folder->setAccessibleName(QStringLiteral("Local: pasta ou unidade da biblioteca"));
    places->addWidget(folder, 1);
    location = new QComboBox(advanced);
    location->addItems({QStringLiteral("Todas as localizações"),
                        QStringLiteral("Com localização GPS"),
                        QStringLiteral("Sem localização GPS")});
    places->addWidget(location);
    layout->addLayout(places);

    auto* dates = new QHBoxLayout;
    period = new QCheckBox(QStringLiteral("Período"), advanced);
    dates->addWidget(period);
    date_field = new QComboBox(advanced);
    date_field->addItems({QStringLiteral("Modificação"), QStringLiteral("Captura (EXIF)")});
    dates->addWidget(date_field);
    // The default period is the last year up to today; it is only used while period is checked.
    const QDate today = QDate::currentDate();
    date_from = new QDateEdit(today.addYears(-1), advanced);
    date_from->setAccessibleName(QStringLiteral("Data inicial"));
    date_to = new QDateEdit(today, advanced);
    date_to->setAccessibleName(QStringLiteral("Data final"));
    for (QDateEdit* edit : {date_from, date_to}) {
        edit->setCalendarPopup(true);
        edit->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    }
    dates->addWidget(date_from);
    dates->addWidget(new QLabel(QStringLiteral("até"), advanced));
    dates->addWidget(date_to);
    dates->addStretch(1);
    layout->addLayout(dates);
    auto* hint = new QLabel(QStringLiteral("Captura exige data EXIF. Local filtra a pasta ou a "
                                           "presença de GPS, sem enviar dados à internet."),
                            advanced);
    hint->setObjectName(QStringLiteral("muted"));
    hint->setWordWrap(true);
    layout->addWidget(hint);
    advanced->hide();
    return advanced;
}

bool FilterBar::options(qint64 page, library::QueryOptions& out, QString& problem) const {
    // Resetting out first means nothing from an earlier call survives.
    out = {};
    out.search = search->text().trimmed();
    out.favorite = favorites->isChecked();
    QString extension = ext->text().trimmed().toLower();
    while (extension.startsWith(QLatin1Char('.'))) extension.remove(0, 1);
    out.ext = extension;
    out.order = QString::fromLatin1(ORDERS[qBound(0, order->currentIndex(), 3)]);
    out.page = page;
    // An editable box: its text may differ from the entry it shows.
    const int current = folder->currentIndex();
    const QString typed = folder->lineEdit()->text();
    // Choosing the "D:/Fotos" entry gives its data. Editing the text to "D:/Fotos/2020" makes it
    // differ from the entry, so the trimmed typed text is used. With no current entry the typed
    // text is used too.
    out.folder = current < 0 || typed != folder->itemText(current)
                     ? typed.trimmed()
                     : folder->itemData(current).toString();
    out.location = QString::fromLatin1(LOCATIONS[qBound(0, location->currentIndex(), 2)]);
    if (period->isChecked()) {
        // Equal dates pass; only a start after the end is refused.
        if (date_from->date() > date_to->date()) {
            problem = QStringLiteral("A data inicial deve ser anterior ou igual à data final.");
            return false;
        }
        out.date_from = date_from->date().toString(QStringLiteral("yyyy-MM-dd"));
        out.date_to = date_to->date().toString(QStringLiteral("yyyy-MM-dd"));
        out.date_field = date_field->currentIndex() == 1 ? QStringLiteral("capture")
                                                         : QStringLiteral("modified");
    }
    // The tag section fills its own fields last, and the ranges it sets are checked below.
    tags->fill(out);
    // Zero counts as unset, so a single bound always passes and only two set bounds are compared.
    if (out.iso_min > 0 && out.iso_max > 0 && out.iso_min > out.iso_max) {
        problem = QStringLiteral("O ISO mínimo deve ser menor ou igual ao máximo.");
        return false;
    }
    if (out.focal_min > 0 && out.focal_max > 0 && out.focal_min > out.focal_max) {
        problem = QStringLiteral("A distância focal mínima deve ser menor ou igual à máxima.");
        return false;
    }
    return true;
}

void FilterBar::clear_filters() {
    {
        // The blockers keep each reset from emitting changed() or starting the timer; they end
        // with this scope, before tags->clear.
        const QSignalBlocker b1(search), b2(ext), b3(favorites), b4(period), b5(folder),
            b6(location);
        search->clear();
        ext->clear();
        favorites->setChecked(false);
        period->setChecked(false);
        // Index 0 is the all-places entry that refresh_roots always puts first.
        folder->setCurrentIndex(0);
        location->setCurrentIndex(0);
    }
    tags->clear();
    // Stopping the timer keeps an earlier pending edit from emitting a second changed() after this
    // one.
    filter_timer.stop();
    emit changed();
}

void FilterBar::refresh_roots(const QStringList& roots) {
    // Remembers the current entry's data; on the first call the box is empty, so nothing is
    // remembered.
    const QString remembered = folder->count() ? folder->currentData().toString() : QString();
    const QSignalBlocker blocker(folder);
    folder->clear();
    folder->addItem(QStringLiteral("Todos os locais e pastas"), QString());
    for (const QString& root : roots) folder->addItem(root, root);
    const int found = folder->findData(remembered);
    // If the remembered root is no longer in the list, the box falls back to entry 0. Because of
    // the blocker, no changed() is emitted either way.
    folder->setCurrentIndex(found >= 0 ? found : 0);
}

void FilterBar::focus_folder() {
    // Checking the button shows the advanced section through the toggled connection, so the box
    // being focused is visible.
    advanced_button->setChecked(true);
    folder->setFocus();
}

void FilterBar::refresh_tag_values(QThreadPool* pool,
                                   std::shared_ptr<const library::Library> catalogue) {
    tags->refresh_values(pool, std::move(catalogue));
}

// Only the label text changes; the filters themselves are untouched.
void FilterBar::set_collection(bool favourites) {
    collection->setText(favourites ? QStringLiteral("SUAS FAVORITAS")
                                   : QStringLiteral("SUA COLEÇÃO"));
}

}  // namespace orvane::gallery
