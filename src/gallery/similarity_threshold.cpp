/*
 * A slider from 0 to HashIndex::MAX_DISTANCE with a words label beside it. Each value change
 * rewrites the words and is re-emitted as changed, so listeners hear drags and set_value alike.
 */
#include "gallery/similarity_threshold.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QSlider>

#include "gallery/photo_facts.h"
#include "library/hash_index.h"

namespace orvane::gallery {

SimilarityThreshold::SimilarityThreshold(QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("similarityThreshold"));
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(0, 0, 0, 0);
    auto* label = new QLabel(QStringLiteral("Semelhança:"), this);
    row->addWidget(label);
    slider = new QSlider(Qt::Horizontal, this);
    slider->setRange(0, library::HashIndex::MAX_DISTANCE);
    slider->setValue(DEFAULT_SIMILAR_DISTANCE);
    // Page Up, Page Down and clicks on the groove move the slider by 2 bits.
    slider->setPageStep(2);
    slider->setMinimumWidth(90);
    slider->setMaximumWidth(160);
    slider->setAccessibleName(
        QStringLiteral("Diferença máxima entre fotos parecidas, em bits da impressão"));
    label->setBuddy(slider);
    row->addWidget(slider);
    words = new QLabel(describe(slider->value()), this);
    words->setObjectName(QStringLiteral("muted"));
    row->addWidget(words);
    // QSlider emits valueChanged for set_value as well as for drags, so the words always match the
    // value.
    connect(slider, &QSlider::valueChanged, this, [this](int bits) {
        words->setText(describe(bits));
        emit changed(bits);
    });
}

int SimilarityThreshold::value() const {
    return slider->value();
}

void SimilarityThreshold::set_value(int bits) {
    slider->setValue(bits);
}

// Bands: 0 or less means identical fingerprints, 1–4 very similar, 5–10 similar, above 10 loosely
// similar. For example, 7 gives "parecidas · até 7 bits", and 1 takes the singular.
QString SimilarityThreshold::describe(int bits) {
    if (bits <= 0) return QStringLiteral("só idênticas na impressão");
    const QString kind = bits <= 4    ? QStringLiteral("muito parecidas")
                         : bits <= 10 ? QStringLiteral("parecidas")
                                      : QStringLiteral("vagamente parecidas");
    return bits == 1 ? kind + QStringLiteral(" · até 1 bit")
                     : kind + QStringLiteral(" · até %1 bits").arg(bits);
}

}  // namespace orvane::gallery
