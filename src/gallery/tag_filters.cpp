/*
 * Builds three rows of tag filters: rating, rejected and keywords; camera and lens; ISO and
 * focal-length bounds. fill copies the current choices into a QueryOptions. Picks from boxes and
 * the check box emit changed at once, while typing and the spin boxes emit edited. refresh_values
 * reads the camera, lens and keyword lists on the pool and tags the job with a token; a reply is
 * applied only if it carries the latest token, and set_values then refills the boxes and the
 * completer.
 */
#include "gallery/tag_filters.h"

#include <QCheckBox>
#include <QComboBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QSignalBlocker>
#include <QSpinBox>
#include <QVBoxLayout>

#include "gallery/keyword_completer.h"
#include "gallery/task.h"
#include "library/library.h"

namespace orvane::gallery {
namespace {

// How many keywords the completer offers at most, and cameras or lenses a box lists.
constexpr int OFFERED_KEYWORDS = 2000;
constexpr int OFFERED_VALUES = 200;

// A spin box where 0 shows as a dash and means no bound; keyboard tracking makes each keystroke
// emit valueChanged.
QSpinBox* bound_box(QWidget* parent, int maximum, const QString& suffix, const QString& name) {
    auto* box = new QSpinBox(parent);
    box->setRange(0, maximum);
    box->setSpecialValueText(QStringLiteral("—"));  // 0: no bound
    box->setSuffix(suffix);
    box->setAccessibleName(name);
    box->setKeyboardTracking(true);
    return box;
}

// Fills a box with its "every value" entry and the values, keeping the chosen one.
void refill(QComboBox* box, const QString& every, const QStringList& values) {
    // A pick is remembered only when it is not the "every value" entry at index 0.
    const QString chosen = box->currentIndex() > 0 ? box->currentData().toString() : QString();
    // Blocking stops clear and the refill from emitting currentIndexChanged, so a refresh does not
    // look like a new pick.
    const QSignalBlocker blocker(box);
    box->clear();
    box->addItem(every, QString());
    for (const QString& value : values) box->addItem(value, value);
    // A chosen value missing from the new list is added back, so the filter is not dropped
    // silently; for example, a lens outside the OFFERED_VALUES returned.
    if (!chosen.isEmpty() && box->findData(chosen) < 0) box->addItem(chosen, chosen);
    box->setCurrentIndex(chosen.isEmpty() ? 0 : box->findData(chosen));
}

}  // namespace

TagFilters::TagFilters(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("tagFilters"));
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);

    auto* first = new QHBoxLayout;
    rating = new QComboBox(this);
    rating->setAccessibleName(QStringLiteral("Classificação mínima"));
    rating->addItem(QStringLiteral("Qualquer classificação"));
    // Each entry's index equals its minimum stars: index 3 reads "★★★ ou mais", and fill turns it
    // into min_rating 3.
    for (int stars = 1; stars <= 5; ++stars) {
        rating->addItem(stars == 5 ? QStringLiteral("★★★★★")
                                   : QString(stars, QChar(0x2605)) + QStringLiteral(" ou mais"));
    }
    rating->setToolTip(QStringLiteral("Classificação"));
    first->addWidget(rating);
    rejected = new QCheckBox(QStringLiteral("Rejeitadas"), this);
    first->addWidget(rejected);
    keywords = new QLineEdit(this);
    keywords->setPlaceholderText(QStringLiteral("Palavras-chave (separadas por vírgula)…"));
    keywords->setAccessibleName(QStringLiteral("Palavras-chave: qualquer uma delas"));
    keywords->setClearButtonEnabled(true);
    completer_ = new KeywordCompleter(this);
    keywords->setCompleter(completer_);
    first->addWidget(keywords, 1);
    layout->addLayout(first);

    auto* second = new QHBoxLayout;
    camera = new QComboBox(this);
    camera->setAccessibleName(QStringLiteral("Câmera"));
    lens = new QComboBox(this);
    lens->setAccessibleName(QStringLiteral("Lente"));
    for (QComboBox* box : {camera, lens}) {
        box->setSizeAdjustPolicy(QComboBox::AdjustToMinimumContentsLengthWithIcon);
        box->setMinimumContentsLength(14);
        second->addWidget(box, 1);
    }
    layout->addLayout(second);

    auto* third = new QHBoxLayout;
    third->addWidget(new QLabel(QStringLiteral("ISO"), this));
    iso_min = bound_box(this, 409600, QString(), QStringLiteral("ISO mínimo"));
    iso_max = bound_box(this, 409600, QString(), QStringLiteral("ISO máximo"));
    third->addWidget(iso_min);
    third->addWidget(new QLabel(QStringLiteral("até"), this));
    third->addWidget(iso_max);
    third->addSpacing(16);
    third->addWidget(new QLabel(QStringLiteral("Distância focal"), this));
    focal_min =
        bound_box(this, 2000, QStringLiteral(" mm"), QStringLiteral("Distância focal mínima"));
    focal_max =
        bound_box(this, 2000, QStringLiteral(" mm"), QStringLiteral("Distância focal máxima"));
    third->addWidget(focal_min);
    third->addWidget(new QLabel(QStringLiteral("até"), this));
    third->addWidget(focal_max);
    third->addStretch(1);
    layout->addLayout(third);
    // Gives the camera and lens boxes their "every value" entries before any signal is connected,
    // so nothing is emitted here.
    set_values({}, {}, {});

    // changed is for picks that apply at once; edited is for typing and spinning, which the host
    // may handle differently.
    const auto now = [this] { emit changed(); };
    const auto later = [this] { emit edited(); };
    for (QComboBox* box : {rating, camera, lens})
        connect(box, &QComboBox::currentIndexChanged, this, now);
    connect(rejected, &QCheckBox::toggled, this, now);
    connect(keywords, &QLineEdit::textChanged, this, later);
    for (QSpinBox* box : {iso_min, iso_max, focal_min, focal_max})
        connect(box, &QSpinBox::valueChanged, this, later);

    values_signals_ = new Signals(this);
    connect(values_signals_, &Signals::result, this, [this](const QVariant& value) {
        const QVariantList reply = value.toList();
        // After refreshes with tokens 3 and then 4, a late reply for 3 is ignored; a reply of the
        // wrong shape is ignored too.
        if (reply.size() != 4 || reply[0].toInt() != values_token_) return;
        set_values(reply[1].toStringList(), reply[2].toStringList(), reply[3].toStringList());
    });
}

void TagFilters::fill(library::QueryOptions& out) const {
    // Index 0 gives 0 (no minimum); index n gives n stars.
    out.min_rating = rating->currentIndex() > 0 ? rating->currentIndex() : 0;
    out.rejected = rejected->isChecked();
    out.keywords.clear();
    // "praia, , sol " becomes ["praia", "sol"]: pieces are trimmed and blank ones dropped.
    for (const QString& keyword : keywords->text().split(u',', Qt::SkipEmptyParts)) {
        if (!keyword.trimmed().isEmpty()) out.keywords << keyword.trimmed();
    }
    // The "every value" entries carry an empty string, so an empty camera or lens means any.
    out.camera = camera->currentData().toString();
    out.lens = lens->currentData().toString();
    // 0 is the dash entry, meaning no bound.
    out.iso_min = iso_min->value();
    out.iso_max = iso_max->value();
    out.focal_min = focal_min->value();
    out.focal_max = focal_max->value();
}

void TagFilters::clear() {
    // With every control blocked, clearing emits neither changed nor edited, so the host gets no
    // signal from clear.
    const QSignalBlocker b1(rating), b2(rejected), b3(keywords), b4(camera), b5(lens), b6(iso_min),
        b7(iso_max), b8(focal_min), b9(focal_max);
    rating->setCurrentIndex(0);
    rejected->setChecked(false);
    keywords->clear();
    camera->setCurrentIndex(0);
    lens->setCurrentIndex(0);
    for (QSpinBox* box : {iso_min, iso_max, focal_min, focal_max}) box->setValue(0);
}

void TagFilters::refresh_values(QThreadPool* pool,
                                std::shared_ptr<const library::Library> catalogue) {
    if (!catalogue) return;
    // Each call takes a new token, which makes every earlier reply stale.
    const int token = ++values_token_;
    start_task(
        pool,
        [catalogue, token]() -> QVariant {
            // The item order must match the index checks in the result handler: token, cameras,
            // lenses, keywords.
            return QVariantList{token,
                                catalogue->tag_values(QStringLiteral("camera"), OFFERED_VALUES),
                                catalogue->tag_values(QStringLiteral("lens"), OFFERED_VALUES),
                                catalogue->keyword_suggestions(QString(), OFFERED_KEYWORDS)};
        },
        values_signals_);
}

// Refills both boxes, keeping the current picks, and gives the completer its new keywords.
void TagFilters::set_values(const QStringList& cameras, const QStringList& lenses,
                            const QStringList& offered_keywords) {
    refill(camera, QStringLiteral("Todas as câmeras"), cameras);
    refill(lens, QStringLiteral("Todas as lentes"), lenses);
    completer_->set_keywords(offered_keywords);
}

}  // namespace orvane::gallery
