#include <gtest/gtest.h>

#include <QApplication>
#include <QMenu>
#include <QPushButton>
#include <QRegularExpression>
#include <QStyleFactory>
#include <QToolButton>

#include "theme/palette.h"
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

TEST_F(AppliedSheet, ParsesAndLetsObjectNamesOutweighTheDisabledRule) {
    QPushButton plain;
    plain.resize(120, 40);
    plain.setEnabled(false);
    QPushButton primary;
    primary.setObjectName(QStringLiteral("primary"));
    primary.resize(120, 40);
    primary.setEnabled(false);
    QPushButton enabled;
    enabled.resize(120, 40);

    EXPECT_EQ(centre_colour(plain), QColor(QLatin1String(SURFACE)));
    EXPECT_EQ(centre_colour(enabled), QColor(QLatin1String(SURFACE_2)));
    const QColor gradient = centre_colour(primary);  // halfway between CYAN and VIOLET
    EXPECT_NEAR(gradient.red(), (0x2b + 0x8b) / 2, 3);
    EXPECT_NEAR(gradient.blue(), (0xfe + 0xf6) / 2, 3);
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
