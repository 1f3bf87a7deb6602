#pragma once

#include <QWidget>

class QLabel;
class QSlider;

namespace orvane::gallery {

// How alike two photos must be to count as similar: a slider over the fingerprints' bits of
// difference (0 to HashIndex::MAX_DISTANCE), named in words beside it, from "só idênticas" to
// "vagamente parecidas". Starts at DEFAULT_SIMILAR_DISTANCE.
class SimilarityThreshold : public QWidget {
    Q_OBJECT

  public:
    explicit SimilarityThreshold(QWidget* parent = nullptr);

    int value() const;
    void set_value(int bits);
    // The words shown for a threshold ("parecidas · até 10 bits").
    static QString describe(int bits);

    QSlider* slider = nullptr;
    QLabel* words = nullptr;

  signals:
    void changed(int bits);
};

}  // namespace orvane::gallery
