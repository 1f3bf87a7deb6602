/*
 * Manages the source buttons and one background scan. start marks the control busy, resets the
 * cancel flag, turns off the source buttons and runs a pool task. That task obtains the catalogue,
 * replaces its sources if asked, and scans, reporting progress through the queued progress signal.
 * The task's result or error comes back through signals_ into scanned or failed. Both call
 * end_scan to restore the buttons and leave a completion text that the single-shot timer emits.
 * While closing is set, scanning, scanned, failed and the timer emit no status.
 */
#include "gallery/scan_control.h"

#include <QHBoxLayout>
#include <QPushButton>
#include <QThreadPool>

#include "gallery/format_bytes.h"
#include "gallery/task.h"
#include "library/library.h"

namespace orvane::gallery {

namespace {

// The scan's counts travel as a QVariant through signals_, which is why the type is registered as
// a metatype below.
struct ScanOutcome {
    qint64 count = 0;
    qint64 errors = 0;
};

}  // namespace

}  // namespace orvane::gallery

Q_DECLARE_METATYPE(orvane::gallery::ScanOutcome)

namespace orvane::gallery {

ScanControl::ScanControl(QThreadPool* pool, QWidget* parent)
    : QWidget(parent), pool_(pool), signals_(new Signals(this)) {
    auto* layout = new QHBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    add_button = new QPushButton(QStringLiteral("Adicionar pasta…"), this);
    add_button->setObjectName(QStringLiteral("primary"));
    choose_button = new QPushButton(QStringLiteral("Escolher locais"), this);
    choose_button->setToolTip(
        QStringLiteral("Escolha as pastas de fotos. O app não percorre "
                       "discos inteiros nem pastas de programas."));
    refresh_button = new QPushButton(QStringLiteral("Atualizar"), this);
    cancel_button = new QPushButton(QStringLiteral("Cancelar"), this);
    cancel_button->setEnabled(false);
    for (QPushButton* button : {add_button, choose_button, refresh_button, cancel_button})
        layout->addWidget(button);
    layout->addStretch(1);
    connect(add_button, &QPushButton::clicked, this, &ScanControl::addRequested);
    connect(choose_button, &QPushButton::clicked, this, &ScanControl::chooseRequested);
    connect(refresh_button, &QPushButton::clicked, this, &ScanControl::refreshRequested);
    connect(cancel_button, &QPushButton::clicked, this, &ScanControl::cancel_scan);

    completion_timer.setSingleShot(true);
    completion_timer.setInterval(150);
    // The text is read when the timer fires, so a later failure text wins.
    connect(&completion_timer, &QTimer::timeout, this, [this] {
        if (!closing) emit statusChanged(completion);
    });
    // progress is emitted on the worker thread inside the scan callback. The queued connection
    // runs scanning on this object's thread.
    connect(this, &ScanControl::progress, this, &ScanControl::scanning, Qt::QueuedConnection);
    // The result arrives as a QVariant holding a ScanOutcome, which is unpacked here for scanned.
    connect(signals_, &Signals::result, this, [this](const QVariant& value) {
        const ScanOutcome outcome = value.value<ScanOutcome>();
        scanned(outcome.count, outcome.errors);
    });
    connect(signals_, &Signals::error, this, &ScanControl::failed);
}

void ScanControl::start(CatalogueSource catalogue, const QStringList& roots, bool replace_sources) {
    busy = true;
    // The flag is cleared before each scan, so a cancel from an earlier scan does not stop this
    // one.
    cancel->store(false);
    set_sources_enabled(false);
    cancel_button->setEnabled(true);
    emit statusChanged(QStringLiteral("Localizando imagens em segundo plano…"));
    // The worker captures a copy of the flag, so cancel_scan's store(true) reaches the running
    // scan through it.
    const library::CancelFlag flag = cancel;
    start_task(
        pool_,
        [this, catalogue, roots, replace_sources, flag] {
            const std::shared_ptr<const library::Library> library = catalogue();
            // Sources are replaced before the scan, and both calls watch the same cancel flag.
            if (replace_sources) library->configure_sources(roots, flag);
            const library::ScanResult result =
                library->scan(roots, flag, [this](qint64 count, qint64 errors, const QString& f) {
                    emit progress(count, errors, f);
                });
            return QVariant::fromValue(ScanOutcome{result.count, result.errors});
        },
        signals_);
}

void ScanControl::cancel_scan() {
    cancel->store(true);
}

void ScanControl::set_sources_enabled(bool enabled) {
    for (QPushButton* button : {add_button, choose_button, refresh_button})
        button->setEnabled(enabled);
}

void ScanControl::scanning(qint64 count, qint64 errors, const QString& folder) {
    // Queued progress can still arrive after the result. Once end_scan has cleared busy, such late
    // reports no longer overwrite the status.
    if (closing || !busy) return;
    emit statusChanged(group_thousands(count) + QStringLiteral(" imagens localizadas · ") +
                       QString::number(errors) + QStringLiteral(" itens sem acesso\n") + folder);
}

void ScanControl::end_scan() {
    busy = false;
    set_sources_enabled(true);
    cancel_button->setEnabled(false);
    emit finished();
}

void ScanControl::scanned(qint64 count, qint64 errors) {
    if (closing) return;
    end_scan();
    // Whether the scan counts as cancelled is read from the flag when the result arrives, for
    // example "Varredura cancelada: 1.234 imagens · 2 itens sem acesso." The thousands grouping
    // comes from group_thousands.
    completion = (library::is_cancelled(cancel) ? QStringLiteral("Varredura cancelada")
                                                : QStringLiteral("Varredura concluída")) +
                 QStringLiteral(": ") + group_thousands(count) + QStringLiteral(" imagens · ") +
                 QString::number(errors) + QStringLiteral(" itens sem acesso.");
    // Restarting the single-shot timer delays the emit by 150 ms after the latest call.
    completion_timer.start();
}

void ScanControl::failed(const QString& message) {
    if (closing) return;
    // scanned(0, 0) restores the buttons and starts the timer. The zero-count text it leaves is
    // replaced just below, before the timer reads it.
    scanned(0, 0);
    completion = QStringLiteral("Falha na varredura: ") + message;
}

}  // namespace orvane::gallery
