/*
 * Turns a batch's outcome into words: batch_summary builds the one-line status text, and
 * BatchReport shows that same sentence above a table of each photo that failed, with its reason.
 * done_text picks the phrase for the kind and count, with singular and plural agreement;
 * batch_summary then appends the folder, cancellation, failure count and any catalogue error.
 */
#include "gallery/batch_report.h"

#include <QDialogButtonBox>
#include <QDir>
#include <QFileInfo>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace orvane::gallery {

namespace {

// "1 foto copiada" / "3 fotos copiadas", by kind.
QString done_text(BatchKind kind, qint64 count) {
    // Exactly 1 takes the singular; 0 and every larger count take the plural, e.g. "0 fotos
    // movidas".
    const bool one = count == 1;
    const QString photos = one ? QStringLiteral("1 foto") : QStringLiteral("%1 fotos").arg(count);
    switch (kind) {
        case BatchKind::Favorite:
            return photos + (one ? QStringLiteral(" marcada como favorita")
                                 : QStringLiteral(" marcadas como favoritas"));
        case BatchKind::Unfavorite:
            return photos + (one ? QStringLiteral(" desmarcada das favoritas")
                                 : QStringLiteral(" desmarcadas das favoritas"));
        case BatchKind::Trash:
            return photos + (one ? QStringLiteral(" enviada para a lixeira")
                                 : QStringLiteral(" enviadas para a lixeira"));
        case BatchKind::Copy:
            return photos + (one ? QStringLiteral(" copiada") : QStringLiteral(" copiadas"));
        case BatchKind::Move:
            return photos + (one ? QStringLiteral(" movida") : QStringLiteral(" movidas"));
        case BatchKind::Rate:
            return photos +
                   (one ? QStringLiteral(" classificada") : QStringLiteral(" classificadas"));
        case BatchKind::AddKeywords:
            return QStringLiteral("Palavras-chave adicionadas a ") + photos;
        case BatchKind::RemoveKeywords:
            return QStringLiteral("Palavras-chave retiradas de ") + photos;
    }
    // Reached only for a value outside the enumerators.
    return photos;
}

}  // namespace

QString batch_summary(const BatchOutcome& outcome, const QString& folder) {
    // Counts photos changed, not photos gone through.
    QString text = done_text(outcome.kind, outcome.done);
    // E.g. a copy with 12 done, cancelled after 15 of 40, 3 failed, into "Viagem": "12 fotos
    // copiadas para Viagem · cancelada após 15 de 40 · 3 falhas."
    if ((outcome.kind == BatchKind::Copy || outcome.kind == BatchKind::Move) && !folder.isEmpty())
        text += QStringLiteral(" para ") + QDir::toNativeSeparators(folder);
    if (outcome.cancelled)
        text +=
            QStringLiteral(" · cancelada após %1 de %2").arg(outcome.handled).arg(outcome.total);
    if (!outcome.failed.isEmpty())
        text += outcome.failed.size() == 1
                    ? QStringLiteral(" · 1 falha")
                    : QStringLiteral(" · %1 falhas").arg(outcome.failed.size());
    text += QLatin1Char('.');
    // The catalogue's error follows the period as a second sentence, saying the library catches up
    // at the next scan.
    if (!outcome.catalogue_error.isEmpty())
        text += QStringLiteral(" A biblioteca será atualizada na próxima análise: ") +
                outcome.catalogue_error;
    return text;
}

BatchReport::BatchReport(const BatchOutcome& outcome, const QString& folder, QWidget* parent)
    : QDialog(parent) {
    setObjectName(QStringLiteral("batchReport"));
    setWindowTitle(QStringLiteral("Ação em lote — o que não deu certo"));
    setMinimumSize(480, 300);
    resize(680, 420);
    auto* layout = new QVBoxLayout(this);
    // Word-wrapped, since a long folder or catalogue error can make the sentence wide.
    auto* heading = new QLabel(batch_summary(outcome, folder), this);
    heading->setWordWrap(true);
    layout->addWidget(heading);
    auto* note = new QLabel(QStringLiteral("Estes arquivos ficaram como estavam:"), this);
    note->setObjectName(QStringLiteral("muted"));
    layout->addWidget(note);
    list = new QTreeWidget(this);
    list->setObjectName(QStringLiteral("batchFailures"));
    list->setRootIsDecorated(false);
    list->setHeaderLabels({QStringLiteral("Arquivo"), QStringLiteral("Motivo")});
    list->header()->setSectionResizeMode(0, QHeaderView::Interactive);
    list->header()->setStretchLastSection(true);
    // One row per failure: the file name shown, the full path as its tooltip, the reason also as a
    // tooltip for texts cut off by the column.
    for (const BatchFailure& failure : outcome.failed) {
        auto* item = new QTreeWidgetItem(list);
        const QFileInfo info(failure.path);
        item->setText(0, info.fileName());
        item->setToolTip(0, QDir::toNativeSeparators(failure.path));
        item->setText(1, failure.reason);
        item->setToolTip(1, failure.reason);
    }
    list->setColumnWidth(0, 260);
    layout->addWidget(list, 1);
    auto* buttons = new QDialogButtonBox(QDialogButtonBox::Close, this);
    buttons->button(QDialogButtonBox::Close)->setText(QStringLiteral("Fechar"));
    // The Close button is a reject role, so it closes through reject.
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    layout->addWidget(buttons);
}

}  // namespace orvane::gallery
