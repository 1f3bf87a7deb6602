#include "dialogs/about_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/version.h"
#include "decoders/format_registry.h"
#include "theme/logo_label.h"
#include "theme/palette.h"

namespace orvane::dialogs {

namespace {

QLabel* rich(const QString& html, QWidget* parent) {
    auto* label = new QLabel(html, parent);
    label->setTextFormat(Qt::RichText);
    label->setWordWrap(true);
    return label;
}

}  // namespace

AboutDialog::AboutDialog(QWidget* parent) : QDialog(parent) {
    setWindowTitle(QStringLiteral("Sobre o Orvane Photos"));
    setMinimumWidth(480);
    auto* column = new QVBoxLayout(this);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->addWidget(new theme::LogoLabel(72, this));
    auto* names = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Orvane Photos"), this);
    title->setObjectName(QStringLiteral("title"));
    auto* version =
        new QLabel(QStringLiteral("Versão ") + QString::fromUtf8(VERSION) +
                       QStringLiteral(" · Visualizador de fotos gratuito para Windows e Linux"),
                   this);
    version->setObjectName(QStringLiteral("muted"));
    version->setWordWrap(true);
    names->addWidget(title);
    names->addWidget(version);
    head->addLayout(names, 1);
    column->addLayout(head);

    column->addWidget(rich(
        QStringLiteral("<b>%1 extensões de imagem</b> suportadas:").arg(decoders::ALL_EXTS.size()),
        this));
    for (const decoders::FriendlyGroup& group : decoders::FRIENDLY_GROUPS)
        column->addWidget(rich(QStringLiteral("<span style=\"color:%1\">%2:</span> %3")
                                   .arg(QLatin1String(theme::CYAN), group.name.toHtmlEscaped(),
                                        group.description.toHtmlEscaped()),
                               this));
    column->addSpacing(6);
    auto* maker = new QLabel(QStringLiteral("Feito por Brenvik."), this);
    maker->setObjectName(QStringLiteral("muted"));
    column->addWidget(maker);

    auto* buttons = new QHBoxLayout;
    auto* site = new QPushButton(QStringLiteral("Abrir página do programa"), this);
    site->setObjectName(QStringLiteral("primary"));
    connect(site, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(SITE_URL))); });
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(site);
    buttons->addWidget(close);
    column->addLayout(buttons);
}

}  // namespace orvane::dialogs
