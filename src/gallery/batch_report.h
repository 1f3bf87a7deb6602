#pragma once

#include <QDialog>

#include "gallery/batch_job.h"

class QTreeWidget;

namespace orvane::gallery {

// What a batch did, in one sentence: "12 fotos copiadas para Viagem", "3 não puderam ir" …
QString batch_summary(const BatchOutcome& outcome, const QString& folder = {});

// The account of a batch that left photos behind: a sentence, then each photo that failed (its
// name, its folder as a tip) with the reason.
class BatchReport : public QDialog {
    Q_OBJECT

  public:
    BatchReport(const BatchOutcome& outcome, const QString& folder, QWidget* parent = nullptr);

    QTreeWidget* list = nullptr;
};

}  // namespace orvane::gallery
