#include <gtest/gtest.h>

#include <QApplication>
#include <QComboBox>
#include <QDateEdit>
#include <QDialogButtonBox>
#include <QHeaderView>
#include <QListWidget>
#include <QMenu>
#include <QProxyStyle>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QStyleFactory>
#include <QTableWidget>
#include <QToolButton>
#include <QTreeWidget>

#include "theme/palette.h"
#include "theme/screen_fit.h"
#include "theme/style_sheet.h"

namespace orvane::theme {
namespace {

// Selector of every rule, in the order the cascade relies on.
const char* const SELECTORS[] = {
    "*",
    "QMainWindow, QWidget#central",
    "QWidget",
    "QToolTip",
    "#topbar",
    "#topbar QLabel#fileName",
    "#topbar QLabel#counter",
    "#brand",
    "QToolButton",
    "QToolButton:hover",
    "QToolButton:pressed, QToolButton:checked",
    "QToolButton:disabled",
    "QToolButton::menu-indicator",
    "QToolButton#zoomLabel",
    "QPushButton",
    "QPushButton:hover",
    "QPushButton#primary",
    "QPushButton#primary:hover",
    "QPushButton#link",
    "QPushButton#link:hover",
    "QMenu",
    "QMenu::item",
    "QMenu::item:selected",
    "QMenu::item:disabled",
    "QMenu::separator",
    "QMenu::icon",
    "#thumbStrip",
    "QListWidget#thumbStrip::item",
    "QListWidget#thumbStrip::item:selected",
    "QListWidget#thumbStrip::item:hover",
    "QListView#gallery",
    "QListView#gallery::item",
    "QListView#gallery::item:hover",
    "QListView#gallery::item:selected",
    "QWidget#gallerySidebar",
    "QLabel#galleryHeading",
    "QLabel#galleryEyebrow",
    "QPushButton#galleryNav",
    "QPushButton#galleryNav:hover",
    "QDateEdit",
    "QPushButton:disabled",
    "#infoPanel",
    "#infoPanel QLabel#section",
    "#infoPanel QLabel#key",
    "#infoPanel QLabel#value",
    "#similarGroups",
    "QFrame#similarBanner, QFrame#similarGroup",
    "QFrame#similarCard",
    "QFrame#similarCard[kept=\"true\"]",
    "QFrame#similarBanner QLabel, QFrame#similarGroup QLabel, QFrame#similarCard QLabel",
    "QScrollArea",
    "QScrollBar:vertical, QScrollBar:horizontal",
    "QScrollBar:vertical",
    "QScrollBar:horizontal",
    "QScrollBar::handle",
    "QScrollBar::handle:hover",
    "QScrollBar::add-line, QScrollBar::sub-line",
    "QScrollBar::add-page, QScrollBar::sub-page",
    "QDialog",
    "QGroupBox",
    "QGroupBox::title",
    "QComboBox, QSpinBox, QDoubleSpinBox, QLineEdit",
    "QComboBox:focus, QSpinBox:focus, QLineEdit:focus",
    "QComboBox QAbstractItemView",
    "QCheckBox",
    "QCheckBox::indicator",
    "QCheckBox::indicator:checked",
    "QSlider::groove:horizontal",
    "QSlider::handle:horizontal",
    "QMessageBox",
    "QLabel#muted",
    "QLabel#title",
    "QLabel#toast",
    "QPushButton#primary:disabled",
    "QAbstractItemView",
    "QHeaderView::section",
    "QAbstractItemView::indicator",
    "QAbstractItemView::indicator:checked",
    "QSpinBox::up-button, QDoubleSpinBox::up-button, QDateEdit::up-button",
    "QSpinBox::down-button, QDoubleSpinBox::down-button, QDateEdit::down-button",
    "QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QDateEdit::up-arrow",
    "QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QDateEdit::down-arrow, "
    "QComboBox::down-arrow",
    "QComboBox::drop-down, QDateEdit::drop-down",
    "QDialogButtonBox",
};

struct Rule {
    QString selector;
    QString body;
};

QList<Rule> parse_rules(const QString& sheet) {
    QList<Rule> rules;
    for (const QString& chunk : sheet.split(QLatin1Char('}'), Qt::SkipEmptyParts)) {
        const qsizetype open = chunk.indexOf(QLatin1Char('{'));
        if (open < 0) {
            if (!chunk.trimmed().isEmpty()) rules.append({chunk.trimmed(), QStringLiteral("?")});
            continue;
        }
        rules.append({chunk.left(open).trimmed(), chunk.mid(open + 1).trimmed()});
    }
    return rules;
}

TEST(StyleSheet, RulesStandInTheirOrderWithPaletteColours) {
    const QList<Rule> rules = parse_rules(QSS);
    ASSERT_EQ(rules.size(), qsizetype(std::size(SELECTORS)));
    for (qsizetype i = 0; i < rules.size(); ++i) {
        EXPECT_EQ(rules[i].selector, QString::fromLatin1(SELECTORS[i])) << "rule " << i + 1;
    }
    // Every colour placeholder is filled in.
    EXPECT_FALSE(QSS.contains(QRegularExpression(QStringLiteral("\\{[A-Z_0-9]+\\}"))));
    EXPECT_EQ(rules[1].body, QStringLiteral("background: #07111f; color: #e6f1ff;"));
    EXPECT_TRUE(rules[0].body.startsWith(QStringLiteral(
        "font-family: \"Inter\", \"Segoe UI\", \"Ubuntu\", \"Noto Sans\", sans-serif;")));
    EXPECT_TRUE(rules[3].body.contains(QStringLiteral("background: #12233a;")));  // SURFACE_2
    EXPECT_TRUE(rules[4].body.contains(QStringLiteral("background: #0d1b2e;")));  // SURFACE
    EXPECT_TRUE(rules[16].body.contains(QStringLiteral("stop:0 #2bd9fe, stop:1 #8b5cf6")));
    EXPECT_TRUE(rules[40].body.contains(QStringLiteral("color: #8aa0bf;")));
}

// Collects Qt's warnings while the sheet is parsed and applied.
QStringList warnings;
void collect(QtMsgType type, const QMessageLogContext&, const QString& message) {
    // The offscreen platform's note about window hints is no fault of the sheet.
    if (message.contains(QLatin1String("propagateSizeHints"))) return;
    if (type != QtDebugMsg && type != QtInfoMsg) warnings << message;
}

class AppliedSheet : public ::testing::Test {
  protected:
    void SetUp() override {
        qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
        warnings.clear();
        previous_handler = qInstallMessageHandler(collect);
        qApp->setStyleSheet(QSS);
    }
    void TearDown() override {
        qApp->setStyleSheet(QString());
        qInstallMessageHandler(previous_handler);
    }

    QtMessageHandler previous_handler = nullptr;
};

QColor centre_colour(QWidget& w) {
    w.ensurePolished();
    const QImage img = w.grab().toImage();
    return img.pixelColor(img.width() / 2, img.height() / 2);
}

TEST_F(AppliedSheet, ParsesAndPaintsDisabledButtonsAsDisabledWhateverTheirName) {
    QPushButton plain;
    plain.resize(120, 40);
    plain.setEnabled(false);
    QPushButton primary;
    primary.setObjectName(QStringLiteral("primary"));
    primary.resize(120, 40);
    QPushButton disabled_primary;
    disabled_primary.setObjectName(QStringLiteral("primary"));
    disabled_primary.resize(120, 40);
    disabled_primary.setEnabled(false);
    QPushButton enabled;
    enabled.resize(120, 40);

    EXPECT_EQ(centre_colour(plain), QColor(QLatin1String(SURFACE)));
    EXPECT_EQ(centre_colour(enabled), QColor(QLatin1String(SURFACE_2)));
    const QColor gradient = centre_colour(primary);  // halfway between CYAN and VIOLET
    EXPECT_NEAR(gradient.red(), (0x2b + 0x8b) / 2, 3);
    EXPECT_NEAR(gradient.blue(), (0xfe + 0xf6) / 2, 3);
    // A primary button that cannot be pressed must not look as if it could.
    EXPECT_EQ(centre_colour(disabled_primary), QColor(QLatin1String(SURFACE)));
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppliedSheet, ToolButtonsWithAMenuShowNoArrow) {
    QMenu menu;
    menu.addAction(QStringLiteral("25%"));
    QToolButton with_menu;
    with_menu.setText(QStringLiteral("100%"));
    with_menu.setMenu(&menu);
    with_menu.setPopupMode(QToolButton::InstantPopup);
    QToolButton without_menu;
    without_menu.setText(QStringLiteral("100%"));
    with_menu.ensurePolished();
    without_menu.ensurePolished();
    EXPECT_EQ(with_menu.sizeHint(), without_menu.sizeHint());
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppliedSheet, ItemViewsAndTheirHeadersAndCheckBoxesUseTheThemesColours) {
    QListWidget list;
    auto* unticked = new QListWidgetItem(QStringLiteral("/home/ana/Fotos"), &list);
    unticked->setFlags(unticked->flags() | Qt::ItemIsUserCheckable);
    unticked->setCheckState(Qt::Unchecked);
    QTreeWidget tree;
    tree.setHeaderLabels({QStringLiteral("Nome"), QStringLiteral("Tamanho")});
    new QTreeWidgetItem(&tree, {QStringLiteral("a.jpg"), QStringLiteral("1 KB")});
    QTableWidget table(2, 2);
    for (QAbstractItemView* view :
         {static_cast<QAbstractItemView*>(&list), static_cast<QAbstractItemView*>(&tree),
          static_cast<QAbstractItemView*>(&table)}) {
        SCOPED_TRACE(view->metaObject()->className());
        view->resize(260, 160);
        view->show();
        QCoreApplication::processEvents();
        const QImage shot = view->grab().toImage();
        // Below the rows: the view's own background, not a white base.
        EXPECT_EQ(shot.pixelColor(shot.width() / 2, shot.height() - 12), QColor(QLatin1String(BG)));
    }
    // The header is a raised bar with muted text on it.
    const QImage header = tree.header()->grab().toImage();
    EXPECT_EQ(header.pixelColor(header.width() - 4, 3), QColor(QLatin1String(SURFACE)));
    // An unticked row still shows its box: a muted outline left of the text.
    const QImage row = list.viewport()->grab().toImage();
    const QRect first = list.visualItemRect(unticked);
    bool outline = false;
    for (int x = first.left(); x < first.left() + 30 && !outline; ++x)
        outline = row.pixelColor(x, first.center().y()) == QColor(QLatin1String(MUTED));
    EXPECT_TRUE(outline);
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

TEST_F(AppliedSheet, SpinBoxesAndComboBoxesShowTheirArrowsInsideTheirBorder) {
    QSpinBox spin;
    spin.setRange(1, 120);
    QDateEdit date;
    QComboBox combo;
    combo.addItems({QStringLiteral("Dar zoom"), QStringLiteral("Trocar de foto")});
    for (QWidget* widget : {static_cast<QWidget*>(&spin), static_cast<QWidget*>(&date),
                            static_cast<QWidget*>(&combo)}) {
        SCOPED_TRACE(widget->metaObject()->className());
        widget->resize(160, 34);
        widget->show();
        QCoreApplication::processEvents();
        const QImage shot = widget->grab().toImage();
        // Arrows in the muted text colour at the right end.
        int arrow = 0;
        for (int x = shot.width() - 24; x < shot.width() - 2; ++x)
            for (int y = 2; y < shot.height() - 2; ++y)
                if (shot.pixelColor(x, y) == QColor(QLatin1String(MUTED))) ++arrow;
        EXPECT_GE(arrow, 6);
        // The rounded border (cyan while the widget has focus) runs on above and below them.
        for (const int y : {0, shot.height() - 1}) {
            const QColor edge = shot.pixelColor(shot.width() - 12, y);
            EXPECT_TRUE(edge == QColor(QLatin1String(BORDER)) ||
                        edge == QColor(QLatin1String(CYAN)))
                << y << " " << edge.name().toStdString();
        }
    }
    EXPECT_TRUE(warnings.isEmpty()) << warnings.join(QLatin1Char('\n')).toStdString();
}

// A desktop whose theme puts its icons on dialog buttons (a tick on "OK", a cross on "Cancel").
class ButtonIconsStyle : public QProxyStyle {
  public:
    ButtonIconsStyle() : QProxyStyle(QStyleFactory::create(QStringLiteral("Fusion"))) {}
    int styleHint(StyleHint hint, const QStyleOption* option, const QWidget* widget,
                  QStyleHintReturn* data) const override {
        if (hint == SH_DialogButtonBox_ButtonsHaveIcons) return 1;
        return QProxyStyle::styleHint(hint, option, widget, data);
    }
    QIcon standardIcon(StandardPixmap which, const QStyleOption* option,
                       const QWidget* widget) const override {
        if (which == SP_DialogOkButton || which == SP_DialogCancelButton) {
            QPixmap tick(16, 16);
            tick.fill(Qt::green);
            return QIcon(tick);
        }
        return QProxyStyle::standardIcon(which, option, widget);
    }
};

TEST(StyleSheetOnADesktopWithButtonIcons, DialogButtonsCarryNoStandardIcons) {
    qApp->setStyle(new ButtonIconsStyle);
    {
        QDialogButtonBox plain(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
        ASSERT_FALSE(plain.button(QDialogButtonBox::Ok)->icon().isNull()) << "the desktop's icons";
    }
    qApp->setStyleSheet(QSS);
    QDialogButtonBox box(QDialogButtonBox::Ok | QDialogButtonBox::Cancel);
    for (QAbstractButton* button : box.buttons())
        EXPECT_TRUE(button->icon().isNull()) << button->text().toStdString();
    qApp->setStyleSheet(QString());
    qApp->setStyle(QStyleFactory::create(QStringLiteral("Fusion")));
}

TEST(FittedSize, CutDownToTheScreensFreeAreaLessTheFrame) {
    struct Case {
        QSize wanted, available, minimum, fitted;
    };
    const Case cases[] = {
        {{1280, 860}, {1600, 1000}, {}, {1280, 860}},
        // A screen of 1600 x 1000 device pixels at a scale of 2.
        {{1280, 860}, {800, 500}, {650, 480}, {784, 480}},
        {{520, 600}, {800, 500}, {520, 0}, {520, 452}},
        {{480, 400}, {}, {}, {480, 400}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(fitted_size(c.wanted, c.available, c.minimum), c.fitted)
            << c.wanted.width() << "x" << c.wanted.height() << " on " << c.available.width() << "x"
            << c.available.height();
}

TEST(Palette, BackgroundTable) {
    const std::pair<const char*, QColor> cases[] = {
        {"escuro", QColor(0x07, 0x11, 0x1f)}, {"preto", QColor(0, 0, 0)},
        {"cinza", QColor(0x3a, 0x3f, 0x47)},  {"branco", QColor(0xf4, 0xf6, 0xf9)},
        {"xadrez", QColor(0x07, 0x11, 0x1f)}, {"Escuro", QColor(0x07, 0x11, 0x1f)},
        {"", QColor(0x07, 0x11, 0x1f)},
    };
    for (const auto& [key, colour] : cases) {
        EXPECT_EQ(background_colour(QString::fromLatin1(key)), colour) << key;
    }
    QStringList keys;
    for (const Background& b : BACKGROUNDS) keys << QString::fromLatin1(b.key);
    EXPECT_EQ(keys, (QStringList{"escuro", "preto", "cinza", "branco", "xadrez"}));
    EXPECT_TRUE(is_background(QStringLiteral("xadrez")));
    EXPECT_FALSE(is_background(QStringLiteral("Preto")));
    EXPECT_FALSE(is_background(QString()));
}

}  // namespace
}  // namespace orvane::theme
