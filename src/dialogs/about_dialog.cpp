/*
 * Builds the About dialog as a scrolling body above a row of buttons. The body stacks the logo
 * beside the name and version, a count of supported extensions, one line per friendly format
 * group, and the maker's line. The body sits in a ScrollBody, whose size hint covers the whole
 * content. fit_to_screen then sizes the dialog from that hint once every widget is in place, so on
 * a small screen the body scrolls instead of squeezing.
 */
#include "dialogs/about_dialog.h"

#include <QDesktopServices>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QUrl>
#include <QVBoxLayout>

#include "base/version.h"
#include "decoders/format_registry.h"
#include "dialogs/scroll_body.h"
#include "theme/logo_label.h"
#include "theme/palette.h"
#include "theme/screen_fit.h"

namespace orvane::dialogs {

namespace {

// Word wrap lets a long group description break within the dialog's width instead of forcing the
// label as wide as its text.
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
    auto* outer = new QVBoxLayout(this);
    auto* body = new QWidget(this);
    auto* column = new QVBoxLayout(body);
    column->setContentsMargins(0, 0, 0, 0);
    column->setSpacing(8);

    auto* head = new QHBoxLayout;
    head->addWidget(new theme::LogoLabel(72, body));
    auto* names = new QVBoxLayout;
    auto* title = new QLabel(QStringLiteral("Orvane Photos"), body);
    title->setObjectName(QStringLiteral("title"));
    auto* version =
        new QLabel(QStringLiteral("Versão ") + QString::fromUtf8(VERSION) +
                       QStringLiteral(" · Visualizador de fotos gratuito para Windows e Linux"),
                   body);
    version->setObjectName(QStringLiteral("muted"));
    version->setWordWrap(true);
    names->addWidget(title);
    names->addWidget(version);
    head->addLayout(names, 1);
    column->addLayout(head);

    column->addWidget(rich(
        QStringLiteral("<b>%1 extensões de imagem</b> suportadas:").arg(decoders::ALL_EXTS.size()),
        body));
    // Names and descriptions are HTML-escaped because the label renders rich text, where a '<' or
    // '&' would be read as markup; only the colour from the theme goes in unescaped.
    for (const decoders::FriendlyGroup& group : decoders::FRIENDLY_GROUPS)
        column->addWidget(rich(QStringLiteral("<span style=\"color:%1\">%2:</span> %3")
                                   .arg(QLatin1String(theme::CYAN), group.name.toHtmlEscaped(),
                                        group.description.toHtmlEscaped()),
                               body));
    column->addSpacing(6);
    auto* maker = new QLabel(QStringLiteral("Feito por Brenvik."), body);
    maker->setObjectName(QStringLiteral("muted"));
    column->addWidget(maker);

    // The stretch keeps the lines packed at the top when the scroll area gives the body more
    // height than it needs.
    column->addStretch(1);
    outer->addWidget(new ScrollBody(body, this), 1);

    auto* buttons = new QHBoxLayout;
    auto* site = new QPushButton(QStringLiteral("Abrir página do programa"), this);
    site->setObjectName(QStringLiteral("primary"));
    connect(site, &QPushButton::clicked, this,
            [] { QDesktopServices::openUrl(QUrl(QString::fromUtf8(SITE_URL))); });
    auto* close = new QPushButton(QStringLiteral("Fechar"), this);
    connect(close, &QPushButton::clicked, this, &QDialog::accept);
    buttons->addWidget(site);
    buttons->addWidget(close);
    outer->addLayout(buttons);
    // Called last, because sizeHint() only accounts for the widgets already added to the layouts.
    theme::fit_to_screen(this, sizeHint());
}

}  // namespace orvane::dialogs
