#pragma once

#include <array>

#include <QColor>
#include <QString>

namespace orvane::theme {

// The nine named colours shared by the style sheet, the canvas and the gallery painters.
inline constexpr char BG[] = "#07111f";         // window background
inline constexpr char SURFACE[] = "#0d1b2e";    // bars, panels
inline constexpr char SURFACE_2[] = "#12233a";  // raised controls, hover
inline constexpr char BORDER[] = "#1e3352";     // borders, separators
inline constexpr char TEXT[] = "#e6f1ff";       // text
inline constexpr char MUTED[] = "#8aa0bf";      // secondary text
inline constexpr char CYAN[] = "#2bd9fe";       // accent, selection
inline constexpr char VIOLET[] = "#8b5cf6";     // second accent
inline constexpr char DANGER[] = "#f87171";     // destructive actions

// Grey of disabled tool-button and menu text, and of disabled icons.
inline constexpr char DISABLED[] = "#4a5d78";

// One canvas background: the key stored in the setting "background" and its colour.
struct Background {
    const char* key;
    const char* colour;
};

// The canvas backgrounds in menu order. "xadrez" is painted as a checkerboard over BG.
inline constexpr std::array<Background, 5> BACKGROUNDS{{
    {"escuro", BG},
    {"preto", "#000000"},
    {"cinza", "#3a3f47"},
    {"branco", "#f4f6f9"},
    {"xadrez", BG},
}};

inline constexpr char DEFAULT_BACKGROUND[] = "escuro";

// True when key is one of the five background keys.
bool is_background(const QString& key);

// The colour of a background key; the colour of "escuro" for an unknown key.
QColor background_colour(const QString& key);

}  // namespace orvane::theme
