/*
 * Builds the viewer's top bar from the window's shared actions. Each QAction becomes an
 * auto-raised tool button through tool_button, whose tooltip is kept as the action's text plus its
 * first shortcut, and thin separators split the groups. The constructor lays everything into one
 * horizontal row and creates the widgets the window later reaches through public members. The
 * update button, page box and animation button start hidden until other code shows them. Zoom
 * presets and the animation button call the window's player directly, and the more menu is
 * refilled from the window's menus each time it opens.
 */
#include "viewer/top_bar.h"

#include <QAction>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>

#include "theme/icons.h"
#include "theme/logo.h"
#include "theme/palette.h"
#include "viewer/main_window.h"
#include "viewer/page_player.h"
#include "viewer/viewer_actions.h"
#include "viewer/viewer_menus.h"

namespace orvane::viewer {

// Only the first shortcut is shown, in the platform's native notation: an action "Zoom" with
// shortcuts Ctrl++ and Ctrl+= gives "Zoom  (Ctrl++)".
QString TopBar::tooltip_of(const QAction* action) {
    const QList<QKeySequence> shortcuts = action->shortcuts();
    if (shortcuts.isEmpty()) return action->text();
    return action->text() + QStringLiteral("  (") +
           shortcuts.first().toString(QKeySequence::NativeText) + QLatin1Char(')');
}

// setDefaultAction links the button to the action rather than copying it, so enabled, checked and
// triggered state flow through, and one action can back several widgets; a_fit and a_actual appear
// both here and in the zoom menu.
QToolButton* TopBar::tool_button(QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setIconSize(theme::icon_size());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    // The connection below uses the button as its context, so it ends when the button is destroyed
    // and the lambda never runs on a dead b.
    b->setToolTip(tooltip_of(action));
    // setDefaultAction copies the action's tooltip on every change of the action; keep ours.
    QObject::connect(action, &QAction::changed, b,
                     [b, action] { b->setToolTip(tooltip_of(action)); });
    return b;
}

// The fixed 1 x 22 size keeps the row layout from stretching it, and the style sheet paints it in
// the theme's border colour.
QFrame* TopBar::separator(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedSize(1, 22);
    f->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(theme::BORDER)));
    return f;
}

// The order of the addWidget calls is the left-to-right order of the bar. Only the names column
// gets stretch 1, so it takes all spare width while the buttons keep their size hints.
TopBar::TopBar(MainWindow& w) : QWidget(&w) {
    setObjectName(QStringLiteral("topbar"));
    // Without this attribute, a style sheet rule for the object name "topbar" would not paint the
    // background of a plain QWidget subclass.
    setAttribute(Qt::WA_StyledBackground);
    // The window's actions object is dereferenced here, so it must exist before the bar is built.
    ViewerActions& a = *w.actions;
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(2);

    auto* logo = new QLabel(this);
    logo->setPixmap(QPixmap::fromImage(theme::app_icon_image(26)));
    logo->setToolTip(QStringLiteral("Orvane Photos"));
    row->addWidget(logo);

    library_btn = new QPushButton(QStringLiteral("Biblioteca"), this);
    library_btn->setToolTip(QStringLiteral("Biblioteca de imagens (Ctrl+B)"));
    // The lambda uses the window as its context, so the connection ends with the window.
    connect(library_btn, &QPushButton::clicked, &w, [&w] { w.open_library(); });
    row->addWidget(library_btn);

    view_btn = new QToolButton(this);
    view_btn->setText(QStringLiteral("Exibição"));
    // The button has no action of its own, so InstantPopup opens the menu on any click.
    view_btn->setPopupMode(QToolButton::InstantPopup);
    auto* view_menu = new QMenu(view_btn);
    view_menu->addAction(a.a_maximize);
    view_menu->addAction(a.a_full);
    view_menu->addAction(a.a_slide);
    view_btn->setMenu(view_menu);
    row->addWidget(view_btn);
    row->addSpacing(8);

    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    lbl_name = new QLabel(QStringLiteral("Orvane Photos"), this);
    lbl_name->setObjectName(QStringLiteral("fileName"));
    lbl_name->setMinimumWidth(80);
    // The Ignored policy lets a long file name shrink below its text width instead of widening the
    // bar, and the minimum width of 80 keeps some of it visible.
    lbl_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbl_count = new QLabel(this);
    lbl_count->setObjectName(QStringLiteral("counter"));
    lbl_count->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    names->addWidget(lbl_name);
    names->addWidget(lbl_count);
    row->addLayout(names, 1);

    update_btn = new QPushButton(this);
    update_btn->setObjectName(QStringLiteral("primary"));
    update_btn->setCursor(Qt::PointingHandCursor);
    // Starts hidden; its object name gives it the primary look once it is shown.
    update_btn->hide();
    row->addWidget(update_btn);
    row->addSpacing(6);

    page_box = new QWidget(this);
    auto* pages = new QHBoxLayout(page_box);
    pages->setContentsMargins(0, 0, 0, 0);
    pages->setSpacing(2);
    lbl_page = new QLabel(QStringLiteral("1 / 1"), page_box);
    lbl_page->setObjectName(QStringLiteral("counter"));
    lbl_page->setMinimumWidth(56);
    lbl_page->setAlignment(Qt::AlignCenter);
    pages->addWidget(tool_button(a.a_page_prev, page_box));
    pages->addWidget(lbl_page);
    pages->addWidget(tool_button(a.a_page_next, page_box));
    // Starts hidden with a "1 / 1" placeholder, and the previous and next page buttons show and
    // hide together with it as one box.
    page_box->hide();
    row->addWidget(page_box);

    btn_anim = new QToolButton(this);
    btn_anim->setIconSize(theme::icon_size());
    btn_anim->setIcon(theme::icon(QStringLiteral("pause")));
    btn_anim->setAutoRaise(true);
    btn_anim->setToolTip(QStringLiteral("Pausar/continuar animação  (Espaço)"));
    btn_anim->setFocusPolicy(Qt::NoFocus);
    // Starts hidden. A click toggles animation on the window's player, which must exist by the
    // time the button is clicked.
    btn_anim->hide();
    connect(btn_anim, &QToolButton::clicked, &w, [&w] { w.player->toggle_anim(); });
    row->addWidget(btn_anim);

    row->addWidget(separator(this));
    row->addWidget(tool_button(a.a_prev, this));
    row->addWidget(tool_button(a.a_next, this));
    row->addWidget(separator(this));

    row->addWidget(tool_button(a.a_zoom_out, this));
    zoom_btn = new QToolButton(this);
    zoom_btn->setObjectName(QStringLiteral("zoomLabel"));
    zoom_btn->setText(QStringLiteral("100%"));
    zoom_btn->setFocusPolicy(Qt::NoFocus);
    zoom_btn->setToolTip(QStringLiteral("Nível de zoom"));
    zoom_btn->setPopupMode(QToolButton::InstantPopup);
    zoom_menu = new QMenu(zoom_btn);
    zoom_menu->addAction(a.a_fit);
    zoom_menu->addAction(a.a_fill);
    zoom_menu->addAction(a.a_actual);
    zoom_menu->addSeparator();
    // Each entry captures its own percent by value and hands zoom_to a fraction: 25 gives 0.25 and
    // 800 gives 8.0.
    for (const int percent : {25, 50, 200, 400, 800}) {
        QAction* entry = zoom_menu->addAction(QString::number(percent) + QLatin1Char('%'));
        connect(entry, &QAction::triggered, &w,
                [&w, percent] { w.player->zoom_to(percent / 100.0); });
    }
    zoom_btn->setMenu(zoom_menu);
    row->addWidget(zoom_btn);
    row->addWidget(tool_button(a.a_zoom_in, this));
    row->addWidget(tool_button(a.a_fit, this));
    row->addWidget(tool_button(a.a_actual, this));

    row->addWidget(separator(this));
    row->addWidget(tool_button(a.a_rot_l, this));
    row->addWidget(tool_button(a.a_rot_r, this));
    row->addWidget(separator(this));

    for (QAction* action : {a.a_slide, a.a_full, a.a_thumbs, a.a_info, a.a_delete})
        row->addWidget(tool_button(action, this));

    more_btn = new QToolButton(this);
    more_btn->setIcon(theme::icon(QStringLiteral("more")));
    more_btn->setIconSize(theme::icon_size());
    more_btn->setAutoRaise(true);
    more_btn->setToolTip(QStringLiteral("Mais opções"));
    more_btn->setFocusPolicy(Qt::NoFocus);
    more_btn->setPopupMode(QToolButton::InstantPopup);
    more_menu = new QMenu(more_btn);
    more_btn->setMenu(more_menu);
    // The menu is emptied and refilled on every open, so it reflects the actions' state at that
    // moment; the lambda captures this only to reach more_menu.
    connect(more_menu, &QMenu::aboutToShow, &w,
            [&w, this] { w.menus->fill_menu(more_menu, true); });
    row->addWidget(more_btn);
}

}  // namespace orvane::viewer
