/*
 * Builds the viewer's top bar from the shared actions and keeps it fitting its width. Action
 * buttons come from tool_button, which keeps a tooltip with the first shortcut. buttons() wraps
 * them in boxes, and groups_ lists those boxes in the order they give way. On each resize and name
 * change, fit_groups hides groups until the layout's minimum plus the room wanted for the name
 * fits. The "more" menu, rebuilt on every opening, then lists the hidden groups' actions at its
 * top. The full name is kept in name_ and shown cut in the middle whenever the label resizes or
 * its font or style changes.
 */
#include "viewer/window/top_bar.h"

#include <QAction>
#include <QEvent>
#include <QFrame>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QPushButton>
#include <QToolButton>
#include <QVBoxLayout>
#include <algorithm>

#include "theme/icons.h"
#include "theme/logo_label.h"
#include "theme/palette.h"
#include "viewer/window/viewer_actions.h"
#include "viewer/window/viewer_menus.h"

namespace orvane::viewer {

namespace {
// Width the file name is given before low-priority buttons give way to it.
constexpr int NAME_ROOM = 200;
}  // namespace

QString TopBar::tooltip_of(const QAction* action) {
    const QList<QKeySequence> shortcuts = action->shortcuts();
    // With no shortcut the tooltip is the action text alone.
    if (shortcuts.isEmpty()) return action->text();
    // Only the first shortcut is shown; a_prev's Left appears, its PgUp and Backspace do not.
    return action->text() + QStringLiteral("  (") +
           shortcuts.first().toString(QKeySequence::NativeText) + QLatin1Char(')');
}

QToolButton* TopBar::tool_button(QAction* action, QWidget* parent) {
    auto* b = new QToolButton(parent);
    b->setDefaultAction(action);
    b->setIconSize(theme::icon_size());
    b->setAutoRaise(true);
    b->setFocusPolicy(Qt::NoFocus);
    b->setToolTip(tooltip_of(action));
    // setDefaultAction copies the action's tooltip on every change of the action; keep ours.
    QObject::connect(action, &QAction::changed, b,
                     [b, action] { b->setToolTip(tooltip_of(action)); });
    return b;
}

QFrame* TopBar::separator(QWidget* parent) {
    auto* f = new QFrame(parent);
    f->setFixedSize(1, 22);
    f->setStyleSheet(QStringLiteral("background: %1;").arg(QLatin1String(theme::BORDER)));
    return f;
}

QWidget* TopBar::buttons(const std::vector<QAction*>& actions, bool leading_separator,
                         bool trailing_separator) {
    // The box is one widget, so hiding it hides the group's buttons and separators together.
    auto* box = new QWidget(this);
    auto* row = new QHBoxLayout(box);
    row->setContentsMargins(0, 0, 0, 0);
    row->setSpacing(2);
    // Separators live inside the box so they vanish with their group.
    if (leading_separator) row->addWidget(separator(box));
    for (QAction* action : actions) row->addWidget(tool_button(action, box));
    if (trailing_separator) row->addWidget(separator(box));
    return box;
}

TopBar::TopBar(ViewerActions& a, ViewerMenus& menus, QWidget* parent) : QWidget(parent) {
    setObjectName(QStringLiteral("topbar"));
    setAttribute(Qt::WA_StyledBackground);
    auto* row = new QHBoxLayout(this);
    row->setContentsMargins(10, 6, 10, 6);
    row->setSpacing(2);

    auto* logo = new theme::LogoLabel(26, this);
    logo->setToolTip(QStringLiteral("Orvane Photos"));
    row->addWidget(logo);

    library_btn = new QPushButton(QStringLiteral("Biblioteca"), this);
    library_btn->setToolTip(QStringLiteral("Biblioteca de imagens (Ctrl+B)"));
    library_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    connect(library_btn, &QPushButton::clicked, this, &TopBar::libraryRequested);
    row->addWidget(library_btn);

    view_btn = new QToolButton(this);
    view_btn->setText(QStringLiteral("Exibição"));
    // InstantPopup opens the menu on any click; the button has no action of its own.
    view_btn->setPopupMode(QToolButton::InstantPopup);
    view_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* view_menu = new QMenu(view_btn);
    view_menu->addAction(a.a_maximize);
    view_menu->addAction(a.a_full);
    view_menu->addAction(a.a_slide);
    view_btn->setMenu(view_menu);
    row->addWidget(view_btn);
    row->addSpacing(8);

    // The name gives way first: it is cut in the middle, the counter below it never is.
    auto* names = new QVBoxLayout;
    names->setSpacing(0);
    lbl_name = new QLabel(QStringLiteral("Orvane Photos"), this);
    lbl_name->setObjectName(QStringLiteral("fileName"));
    lbl_name->setMinimumWidth(80);
    // The Ignored horizontal policy lets the layout shrink the label below its text width, down to
    // the 80-pixel minimum; elide_name then cuts the text to whatever width the label gets.
    lbl_name->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    lbl_name->installEventFilter(this);
    // name_ holds the uncut text that elide_name cuts from.
    name_ = lbl_name->text();
    lbl_count = new QLabel(this);
    lbl_count->setObjectName(QStringLiteral("counter"));
    lbl_count->setSizePolicy(QSizePolicy::Minimum, QSizePolicy::Preferred);
    lbl_count->hide();  // empty: it takes no room, so the name sits on the bar's centre line
    names->addStretch(1);
    names->addWidget(lbl_name);
    names->addWidget(lbl_count);
    names->addStretch(1);
    // Stretch 1 gives the names column the bar's spare width.
    row->addLayout(names, 1);

    update_btn = new QPushButton(this);
    update_btn->setObjectName(QStringLiteral("primary"));
    update_btn->setCursor(Qt::PointingHandCursor);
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
    // Hidden until update_ui_state finds a multi-page image.
    page_box->hide();
    row->addWidget(page_box);

    btn_anim = new QToolButton(this);
    btn_anim->setIconSize(theme::icon_size());
    btn_anim->setIcon(theme::icon(QStringLiteral("pause")));
    btn_anim->setAutoRaise(true);
    btn_anim->setToolTip(QStringLiteral("Pausar/continuar animação  (Espaço)"));
    btn_anim->setFocusPolicy(Qt::NoFocus);
    btn_anim->hide();
    connect(btn_anim, &QToolButton::clicked, this, &TopBar::animationToggled);
    row->addWidget(btn_anim);

    row->addWidget(separator(this));
    row->addWidget(tool_button(a.a_prev, this));
    row->addWidget(tool_button(a.a_next, this));
    row->addWidget(separator(this));

    // Groups in the order a narrowing bar hides them; their actions move into the "more" menu.
    QWidget* panels =
        buttons({a.a_slide, a.a_full, a.a_thumbs, a.a_info, a.a_delete}, false, false);
    QWidget* rotation = buttons({a.a_rot_l, a.a_rot_r}, true, true);
    QWidget* zoom_views = buttons({a.a_fit, a.a_actual}, false, false);
    QWidget* zoom_out = buttons({a.a_zoom_out}, false, false);
    QWidget* zoom_in = buttons({a.a_zoom_in}, false, false);
    // The panels group is hidden first, then rotation, then fit/actual. Zoom out and zoom in share
    // the last group, so they disappear together. Each group's action list matches its boxes for
    // the overflow menu.
    groups_ = {{{panels}, {a.a_slide, a.a_full, a.a_thumbs, a.a_info, a.a_delete}},
               {{rotation}, {a.a_rot_l, a.a_rot_r}},
               {{zoom_views}, {a.a_fit, a.a_actual}},
               {{zoom_out, zoom_in}, {a.a_zoom_out, a.a_zoom_in}}};

    // The bar's left-to-right order differs from the hiding order: the rightmost group, panels,
    // goes first.
    row->addWidget(zoom_out);
    zoom_btn = new QToolButton(this);
    zoom_btn->setObjectName(QStringLiteral("zoomLabel"));
    zoom_btn->setText(QStringLiteral("100%"));
    zoom_btn->setFocusPolicy(Qt::NoFocus);
    zoom_btn->setToolTip(QStringLiteral("Nível de zoom"));
    zoom_btn->setPopupMode(QToolButton::InstantPopup);
    zoom_btn->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    zoom_menu = new QMenu(zoom_btn);
    zoom_menu->addAction(a.a_fit);
    zoom_menu->addAction(a.a_fill);
    zoom_menu->addAction(a.a_actual);
    zoom_menu->addSeparator();
    // Each entry emits zoomRequested as a factor: 25 gives 0.25, 800 gives 8.0.
    for (const int percent : {25, 50, 200, 400, 800}) {
        QAction* entry = zoom_menu->addAction(QString::number(percent) + QLatin1Char('%'));
        connect(entry, &QAction::triggered, this,
                [this, percent] { emit zoomRequested(percent / 100.0); });
    }
    zoom_btn->setMenu(zoom_menu);
    row->addWidget(zoom_btn);
    row->addWidget(zoom_in);
    row->addWidget(zoom_views);
    row->addWidget(rotation);
    row->addWidget(panels);

    more_btn = new QToolButton(this);
    more_btn->setIcon(theme::icon(QStringLiteral("more")));
    more_btn->setIconSize(theme::icon_size());
    more_btn->setAutoRaise(true);
    more_btn->setToolTip(QStringLiteral("Mais opções"));
    more_btn->setFocusPolicy(Qt::NoFocus);
    more_btn->setPopupMode(QToolButton::InstantPopup);
    more_menu = new QMenu(more_btn);
    more_btn->setMenu(more_menu);
    // Rebuilt on every opening, so the overflow reflects the groups hidden at that moment. menus
    // is captured by reference and must outlive the bar.
    connect(more_menu, &QMenu::aboutToShow, this, [&menus, this] {
        menus.fill_menu(more_menu, true);
        add_overflow(more_menu);
    });
    row->addWidget(more_btn);
}

void TopBar::set_name(const QString& name, const QString& tooltip) {
    name_ = name;
    lbl_name->setToolTip(tooltip);
    // The name's width changes how many groups fit, so groups are refitted before the name is cut.
    fit_groups();
    elide_name();
}

void TopBar::elide_name() {
    // Only the area inside the label's margins counts; a negative result is clamped to 0 before
    // eliding.
    const int room = lbl_name->width() - lbl_name->contentsMargins().left() -
                     lbl_name->contentsMargins().right();
    lbl_name->setText(
        lbl_name->fontMetrics().elidedText(name_, Qt::ElideMiddle, std::max(0, room)));
}

bool TopBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == lbl_name &&
        (event->type() == QEvent::Resize || event->type() == QEvent::FontChange ||
         event->type() == QEvent::StyleChange))
        elide_name();
    return QWidget::eventFilter(watched, event);
}

void TopBar::resizeEvent(QResizeEvent* event) {
    // The base handler runs first so width() already holds the new size.
    QWidget::resizeEvent(event);
    fit_groups();
}

void TopBar::fit_groups() {
    // The room the bar needs with every group shown, with the name at its full width up to a
    // comfortable size; groups are hidden, lowest priority first, until that fits.
    for (Group& g : groups_)
        for (QWidget* box : g.boxes) box->setVisible(true);
    layout()->invalidate();
    // The name's natural width, capped at NAME_ROOM, plus 8: a 340-pixel name gives 208, a
    // 50-pixel name gives 58.
    const int name_room = std::min(lbl_name->fontMetrics().horizontalAdvance(name_), NAME_ROOM) + 8;
    // The layout minimum already counts the label's 80-pixel minimum, so only the excess is added:
    // 208 adds 128, while 58 adds 0.
    int needed =
        layout()->minimumSize().width() + std::max(0, name_room - lbl_name->minimumWidth());
    for (Group& g : groups_) {
        // Stops as soon as the bar fits; later groups stay shown.
        if (needed <= width()) break;
        for (QWidget* box : g.boxes) {
            // Each hidden box is estimated to free its size hint plus one spacing; the layout is
            // not measured again.
            needed -= box->sizeHint().width() + layout()->spacing();
            box->setVisible(false);
        }
    }
}

void TopBar::add_overflow(QMenu* menu) {
    QList<QAction*> hidden;
    for (const Group& g : groups_) {
        // A group's boxes are hidden together, so checking the first box is enough.
        if (!g.boxes.front()->isHidden()) continue;
        for (QAction* action : g.actions)
            if (!menu->actions().contains(action)) hidden.append(action);
    }
    if (hidden.isEmpty()) return;
    // On an empty menu first is null, and Qt's insert functions then append.
    QAction* first = menu->actions().value(0);
    menu->insertActions(first, hidden);
    // The separator goes between the overflow actions and the regular entries.
    menu->insertSeparator(first);
}

}  // namespace orvane::viewer
