/*
 * Fills a fixed template of Qt style sheet rules with the palette colours and keeps the result in
 * QSS, built once during static initialisation. Widgets take their look from class, object name or
 * state selectors, for example #topbar, QListView#gallery or QToolButton:checked, so a widget
 * whose object name changes in code no longer matches its rule and falls back to the generic ones.
 * Only the placeholders listed in build are replaced; hex and rgba colours written out in the
 * template stay as written whatever the palette holds.
 */
#include "theme/style_sheet.h"

#include <QHash>

#include "theme/palette.h"

namespace orvane::theme {
namespace {

// One rule per line; {NAME} stands for the palette colour of that name.
constexpr char TEMPLATE[] =
    R"(* { font-family: "Inter", "Segoe UI", "Ubuntu", "Noto Sans", sans-serif; font-size: 13px; }
QMainWindow, QWidget#central { background: {BG}; color: {TEXT}; }
QWidget { color: {TEXT}; }
QToolTip { background: {SURFACE_2}; color: {TEXT}; border: 1px solid {BORDER}; padding: 5px 8px; border-radius: 6px; }
#topbar { background: {SURFACE}; border-bottom: 1px solid {BORDER}; }
#topbar QLabel#fileName { font-weight: 600; font-size: 14px; }
#topbar QLabel#counter { color: {MUTED}; }
#brand { font-weight: 700; font-size: 14px; color: {TEXT}; }
QToolButton { background: transparent; border: 1px solid transparent; border-radius: 8px; padding: 5px; color: {TEXT}; }
QToolButton:hover { background: {SURFACE_2}; border-color: {BORDER}; }
QToolButton:pressed, QToolButton:checked { background: rgba(43,217,254,0.14); border-color: rgba(43,217,254,0.45); }
QToolButton:disabled { color: #4a5d78; }
QToolButton::menu-indicator { image: none; width: 0; }
QToolButton#zoomLabel { min-width: 58px; color: {MUTED}; }
QPushButton { background: {SURFACE_2}; border: 1px solid {BORDER}; border-radius: 9px; padding: 8px 16px; color: {TEXT}; }
QPushButton:hover { border-color: {CYAN}; }
QPushButton#primary { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 {CYAN}, stop:1 {VIOLET}); color: #06101c; border: none; font-weight: 700; }
QPushButton#primary:hover { background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #5fe3ff, stop:1 #a17cf8); }
QPushButton#link { background: transparent; border: none; color: {CYAN}; padding: 4px 6px; text-align: left; }
QPushButton#link:hover { text-decoration: underline; }
QMenu { background: {SURFACE}; border: 1px solid {BORDER}; border-radius: 10px; padding: 6px; }
QMenu::item { padding: 7px 26px 7px 12px; border-radius: 6px; }
QMenu::item:selected { background: {SURFACE_2}; color: {CYAN}; }
QMenu::item:disabled { color: #4a5d78; }
QMenu::separator { height: 1px; background: {BORDER}; margin: 5px 6px; }
QMenu::icon { padding-left: 8px; }
#thumbStrip { background: {SURFACE}; border: none; border-top: 1px solid {BORDER}; }
QListWidget#thumbStrip::item { border-radius: 8px; margin: 1px; padding: 1px; border: 2px solid transparent; }
QListWidget#thumbStrip::item:selected { background: rgba(43,217,254,0.18); border: 2px solid {CYAN}; }
QListWidget#thumbStrip::item:hover { background: {SURFACE_2}; }
QListView#gallery { background: {BG}; border: 1px solid {BORDER}; border-radius: 10px; padding: 8px; outline: none; }
QListView#gallery::item { background: {SURFACE}; border: 1px solid transparent; border-radius: 8px; padding: 5px; }
QListView#gallery::item:hover { background: {SURFACE_2}; border-color: {BORDER}; }
QListView#gallery::item:selected { border-color: {CYAN}; background: {SURFACE_2}; }
QWidget#gallerySidebar { background: #091522; border-right: 1px solid {BORDER}; }
QLabel#galleryHeading { font-size: 20px; font-weight: 700; color: #f0f6ff; }
QLabel#galleryEyebrow { font-size: 11px; font-weight: 600; color: {MUTED}; }
QPushButton#galleryNav { text-align: left; padding: 10px 8px; background: transparent; border-color: transparent; color: #a9bed4; }
QPushButton#galleryNav:hover { background: {SURFACE_2}; color: {TEXT}; }
QDateEdit { background: {BG}; border: 1px solid {BORDER}; border-radius: 8px; padding: 5px 8px; color: {TEXT}; }
QPushButton:disabled { color: {MUTED}; background: {SURFACE}; border-color: {BORDER}; }
#infoPanel { background: {SURFACE}; border-left: 1px solid {BORDER}; }
#infoPanel QLabel#section { color: {CYAN}; font-weight: 700; font-size: 12px; letter-spacing: 1px; padding-top: 12px; }
#infoPanel QLabel#key { color: {MUTED}; }
#infoPanel QLabel#value { color: {TEXT}; }
#similarGroups { background: {BG}; }
QFrame#similarBanner, QFrame#similarGroup { background: {SURFACE}; border: 1px solid {BORDER}; border-radius: 10px; }
QFrame#similarCard { background: {SURFACE_2}; border: 1px solid {BORDER}; border-radius: 8px; }
QFrame#similarCard[kept="true"] { border: 2px solid {CYAN}; }
QFrame#similarBanner QLabel, QFrame#similarGroup QLabel, QFrame#similarCard QLabel { border: none; background: transparent; }
QScrollArea { border: none; background: transparent; }
QScrollBar:vertical, QScrollBar:horizontal { background: transparent; border: none; margin: 0; }
QScrollBar:vertical { width: 10px; }
QScrollBar:horizontal { height: 10px; }
QScrollBar::handle { background: {BORDER}; border-radius: 5px; min-height: 30px; min-width: 30px; }
QScrollBar::handle:hover { background: #2c4a73; }
QScrollBar::add-line, QScrollBar::sub-line { width: 0; height: 0; }
QScrollBar::add-page, QScrollBar::sub-page { background: transparent; }
QDialog { background: {SURFACE}; }
QGroupBox { border: 1px solid {BORDER}; border-radius: 10px; margin-top: 14px; padding: 12px 10px 10px 10px; }
QGroupBox::title { subcontrol-origin: margin; left: 12px; padding: 0 6px; color: {CYAN}; font-weight: 600; }
QComboBox, QSpinBox, QDoubleSpinBox, QLineEdit { background: {BG}; border: 1px solid {BORDER}; border-radius: 8px; padding: 6px 8px; min-height: 18px; }
QComboBox:focus, QSpinBox:focus, QLineEdit:focus { border-color: {CYAN}; }
QComboBox QAbstractItemView { background: {SURFACE}; border: 1px solid {BORDER}; selection-background-color: {SURFACE_2}; selection-color: {CYAN}; }
QCheckBox { spacing: 8px; }
QCheckBox::indicator { width: 18px; height: 18px; border-radius: 5px; border: 1px solid {BORDER}; background: {BG}; }
QCheckBox::indicator:checked { background: {CYAN}; border-color: {CYAN}; }
QSlider::groove:horizontal { height: 4px; background: {BORDER}; border-radius: 2px; }
QSlider::handle:horizontal { background: {CYAN}; width: 14px; margin: -6px 0; border-radius: 7px; }
QMessageBox { background: {SURFACE}; }
QLabel#muted { color: {MUTED}; }
QLabel#title { font-size: 26px; font-weight: 800; }
QLabel#toast { background: rgba(13,27,46,0.92); border: 1px solid {BORDER}; border-radius: 10px; padding: 7px 14px; font-weight: 600; }
QPushButton#primary:disabled { background: {SURFACE}; color: {MUTED}; border: 1px solid {BORDER}; }
QAbstractItemView { background: {BG}; color: {TEXT}; alternate-background-color: {SURFACE}; selection-background-color: {SURFACE_2}; selection-color: {CYAN}; border: 1px solid {BORDER}; }
QHeaderView::section { background: {SURFACE}; color: {MUTED}; border: none; border-right: 1px solid {BORDER}; border-bottom: 1px solid {BORDER}; padding: 4px 8px; }
QAbstractItemView::indicator { width: 13px; height: 13px; border-radius: 4px; border: 1px solid {MUTED}; background: {BG}; }
QAbstractItemView::indicator:checked { background: {CYAN}; border-color: {CYAN}; }
QSpinBox::up-button, QDoubleSpinBox::up-button, QDateEdit::up-button { subcontrol-origin: border; subcontrol-position: top right; width: 20px; border: none; background: transparent; }
QSpinBox::down-button, QDoubleSpinBox::down-button, QDateEdit::down-button { subcontrol-origin: border; subcontrol-position: bottom right; width: 20px; border: none; background: transparent; }
QSpinBox::up-arrow, QDoubleSpinBox::up-arrow, QDateEdit::up-arrow { image: url(:/orvane/theme/arrow-up.svg); width: 10px; height: 6px; }
QSpinBox::down-arrow, QDoubleSpinBox::down-arrow, QDateEdit::down-arrow, QComboBox::down-arrow { image: url(:/orvane/theme/arrow-down.svg); width: 10px; height: 6px; }
QComboBox::drop-down, QDateEdit::drop-down { subcontrol-origin: padding; subcontrol-position: center right; width: 20px; border: none; background: transparent; }
QDialogButtonBox { dialogbuttonbox-buttons-have-icons: 0; }
)";

// Replaces each {NAME} with its palette string by plain text substitution, with no parsing, so the
// sheet is exactly the text that results. Example: the rule "QWidget { color: {TEXT}; }" becomes
// "QWidget { color: #e6f1ff; }". A placeholder spelt differently from the table, such as {Text},
// is left in the sheet unchanged.
QString build() {
    // Order inside the template matters only between rules of equal specificity, where Qt lets the
    // later one win; a rule with an object name, such as QPushButton#primary:disabled, outranks a
    // plain class rule wherever it stands.
    QString sheet = QString::fromUtf8(TEMPLATE);
    // SURFACE_2 before SURFACE so that the longer name is replaced first.
    const std::pair<const char*, const char*> colours[] = {
        {"{BG}", BG},         {"{SURFACE_2}", SURFACE_2}, {"{SURFACE}", SURFACE},
        {"{BORDER}", BORDER}, {"{TEXT}", TEXT},           {"{MUTED}", MUTED},
        {"{CYAN}", CYAN},     {"{VIOLET}", VIOLET},       {"{DANGER}", DANGER},
    };
    // Every pair is applied to the whole sheet in turn, and replace is case-sensitive and replaces
    // all occurrences, so one pass per name is enough. Using a new palette colour in the template
    // needs a matching pair here, or its braces pass through to Qt.
    for (const auto& [name, value] : colours) {
        // QLatin1String is enough because both the placeholders and the palette values are plain
        // ASCII.
        sheet.replace(QLatin1String(name), QLatin1String(value));
    }
    // Computed on each call; the only call is the one that initialises QSS.
    return sheet;
}

}  // namespace

// Initialised before main runs, by a call to build. Building the text needs no application object,
// but another file's static initialiser must not read QSS, since C++ leaves the order of such
// initialisers across files unspecified and it could still be empty then. The rule
// QFrame#similarCard[kept="true"] tests a dynamic property, which Qt reads when it polishes the
// widget, so code that changes kept may need to repolish the card before the border follows.
const QString QSS = build();

}  // namespace orvane::theme
