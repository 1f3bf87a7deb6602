#include "theme/icon_drawings.h"

namespace orvane::theme {

// clang-format off
const std::array<IconDrawing, 38> ICON_DRAWINGS{{
    {"prev", R"(<path d="M15 18l-6-6 6-6"/>)"},
    {"next", R"(<path d="M9 18l6-6-6-6"/>)"},
    {"zoom-in", R"(<circle cx="11" cy="11" r="7"/><path d="M20 20l-3.5-3.5"/><path d="M11 8v6M8 11h6"/>)"},
    {"zoom-out", R"(<circle cx="11" cy="11" r="7"/><path d="M20 20l-3.5-3.5"/><path d="M8 11h6"/>)"},
    {"fit", R"(<path d="M3 6V4.5A1.5 1.5 0 0 1 4.5 3H6"/><path d="M18 3h1.5A1.5 1.5 0 0 1 21 4.5V6"/>)"
            R"(<path d="M21 18v1.5a1.5 1.5 0 0 1-1.5 1.5H18"/><path d="M6 21H4.5A1.5 1.5 0 0 1 3 19.5V18"/>)"
            R"(<rect x="8" y="8" width="8" height="8" rx="1"/>)"},
    {"actual", R"(<rect x="3" y="4" width="18" height="16" rx="2"/><path d="M6.6 11L8 10v5"/>)"
               R"(<path d="M13.6 11l1.4-1v5"/>)"
               // The colon: solid dots, as large as a stroked dot of radius 0.4 would look.
               R"(<circle cx="11.5" cy="11" r="1.3" fill="currentColor" stroke="none"/>)"
               R"(<circle cx="11.5" cy="14" r="1.3" fill="currentColor" stroke="none"/>)"},
    {"rotate-left", R"(<path d="M3 12a9 9 0 1 0 2.64-6.36L3 8"/><path d="M3 3v5h5"/>)"},
    {"rotate-right", R"(<path d="M21 12a9 9 0 1 1-2.64-6.36L21 8"/><path d="M21 3v5h-5"/>)"},
    {"flip-h", R"(<path d="M9 3H6a2 2 0 0 0-2 2v14a2 2 0 0 0 2 2h3"/><path d="M15 3h3a2 2 0 0 1 2 2v14a2 2 0 0 1-2 2h-3"/>)"
               R"(<path d="M12 3.5v2M12 8.5v2M12 13.5v2M12 18.5v2"/>)"},
    {"flip-v", R"(<path d="M3 9V6a2 2 0 0 1 2-2h14a2 2 0 0 1 2 2v3"/><path d="M3 15v3a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-3"/>)"
               R"(<path d="M3.5 12h2M8.5 12h2M13.5 12h2M18.5 12h2"/>)"},
    {"fullscreen", R"(<path d="M3 8V5a2 2 0 0 1 2-2h3"/><path d="M16 3h3a2 2 0 0 1 2 2v3"/>)"
                   R"(<path d="M21 16v3a2 2 0 0 1-2 2h-3"/><path d="M8 21H5a2 2 0 0 1-2-2v-3"/>)"},
    {"exit-fullscreen", R"(<path d="M8 3v3a2 2 0 0 1-2 2H3"/><path d="M21 8h-3a2 2 0 0 1-2-2V3"/>)"
                        R"(<path d="M3 16h3a2 2 0 0 1 2 2v3"/><path d="M16 21v-3a2 2 0 0 1 2-2h3"/>)"},
    {"info", R"(<circle cx="12" cy="12" r="9"/><path d="M12 16v-4"/><path d="M12 8h.01"/>)"},
    {"trash", R"(<path d="M3 6h18"/><path d="M5 6v14a2 2 0 0 0 2 2h10a2 2 0 0 0 2-2V6"/>)"
              R"(<path d="M8 6V4a2 2 0 0 1 2-2h4a2 2 0 0 1 2 2v2"/><path d="M10 11v6M14 11v6"/>)"},
    {"play", R"(<path d="M7 4.5v15l13.5-7.5z"/>)"},
    {"pause", R"(<rect x="6" y="4" width="4" height="16" rx="1"/><rect x="14" y="4" width="4" height="16" rx="1"/>)"},
    {"slideshow", R"(<rect x="2" y="4" width="20" height="14" rx="2"/><path d="M10 8l5 3-5 3z"/><path d="M8 21h8"/>)"},
    {"folder", R"(<path d="M3 19V6a2 2 0 0 1 2-2h4l2 2h6a2 2 0 0 1 2 2v2"/>)"
               R"(<path d="M3 19l2.5-7.6A2 2 0 0 1 7.4 10H21a1 1 0 0 1 .95 1.3l-2.25 6.3A2 2 0 0 1 17.8 19z"/>)"},
    {"image", R"(<rect x="3" y="3" width="18" height="18" rx="2"/><circle cx="9" cy="9" r="2"/><path d="M21 15l-4.5-4.5L6 21"/>)"},
    {"more", R"(<circle cx="5" cy="12" r="1"/><circle cx="12" cy="12" r="1"/><circle cx="19" cy="12" r="1"/>)"},
    {"grid", R"(<rect x="3" y="3" width="18" height="8" rx="2"/><rect x="3" y="14" width="5" height="7" rx="1"/>)"
             R"(<rect x="10" y="14" width="4" height="7" rx="1"/><rect x="16" y="14" width="5" height="7" rx="1"/>)"},
    {"copy", R"(<rect x="8" y="8" width="14" height="14" rx="2"/><path d="M4 16a2 2 0 0 1-2-2V4a2 2 0 0 1 2-2h10a2 2 0 0 1 2 2"/>)"},
    {"save", R"(<path d="M19 21H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h11l5 5v11a2 2 0 0 1-2 2z"/><path d="M7 21v-8h10v8"/>)"
             R"(<path d="M7 3v5h8"/>)"},
    {"print", R"(<path d="M6 18H4a2 2 0 0 1-2-2v-5a2 2 0 0 1 2-2h16a2 2 0 0 1 2 2v5a2 2 0 0 1-2 2h-2"/>)"
              R"(<path d="M6 9V2h12v7"/><rect x="6" y="14" width="12" height="8" rx="1"/>)"},
    {"settings", R"(<path d="M9.66 5.19L10.17 2.58A9.6 9.6 0 0 1 13.83 2.58L14.34 5.19A7.2 7.2 0 0 1 16.72 6.57)"
                 R"(L19.25 5.70A9.6 9.6 0 0 1 21.08 8.87L19.07 10.63A7.2 7.2 0 0 1 19.07 13.37L21.08 15.13)"
                 R"(A9.6 9.6 0 0 1 19.25 18.30L16.72 17.43A7.2 7.2 0 0 1 14.34 18.81L13.83 21.42)"
                 R"(A9.6 9.6 0 0 1 10.17 21.42L9.66 18.81A7.2 7.2 0 0 1 7.28 17.43L4.75 18.30)"
                 R"(A9.6 9.6 0 0 1 2.92 15.13L4.93 13.37A7.2 7.2 0 0 1 4.93 10.63L2.92 8.87)"
                 R"(A9.6 9.6 0 0 1 4.75 5.70L7.28 6.57A7.2 7.2 0 0 1 9.66 5.19Z"/><circle cx="12" cy="12" r="3"/>)"},
    {"map", R"(<path d="M20 10c0 5-5.5 10.2-7.4 11.8a1 1 0 0 1-1.2 0C9.5 20.2 4 15 4 10a8 8 0 0 1 16 0z"/>)"
            R"(<circle cx="12" cy="10" r="3"/>)"},
    {"edit", R"(<path d="M12 20h9"/><path d="M16.4 3.6a2.1 2.1 0 0 1 3 3L7.2 18.8 3 21l1.2-4.2z"/>)"},
    {"wallpaper", R"(<rect x="2" y="3" width="20" height="14" rx="2"/><path d="M12 17v4M8 21h8"/>)"
                  R"(<path d="M2 13l5-5 4 4 3-3 8 8"/>)"},
    {"external", R"(<path d="M21 14v5a2 2 0 0 1-2 2H5a2 2 0 0 1-2-2V5a2 2 0 0 1 2-2h5"/><path d="M10 14L21 3"/>)"
                 R"(<path d="M15 3h6v6"/>)"},
    {"page-prev", R"(<path d="M11 17l-5-5 5-5"/><path d="M18 17l-5-5 5-5"/>)"},
    {"page-next", R"(<path d="M6 17l5-5-5-5"/><path d="M13 17l5-5-5-5"/>)"},
    {"raw", R"(<path d="M2 9a2 2 0 0 1 2-2h3l1.5-3h7L17 7h3a2 2 0 0 1 2 2v9a2 2 0 0 1-2 2H4a2 2 0 0 1-2-2z"/>)"
            R"(<circle cx="12" cy="13" r="3"/>)"},
    {"sort", R"(<path d="M7 4v16"/><path d="M3 16l4 4 4-4"/><path d="M11 4h10M11 8h7M11 12h4"/>)"},
    {"update", R"(<path d="M12 3v12"/><path d="M7 10l5 5 5-5"/><path d="M3 15v4a2 2 0 0 0 2 2h14a2 2 0 0 0 2-2v-4"/>)"},
    {"close", R"(<path d="M18 6L6 18"/><path d="M6 6l12 12"/>)"},
    {"crop", R"(<path d="M6 2v14a2 2 0 0 0 2 2h14"/><path d="M18 22V8a2 2 0 0 0-2-2H2"/>)"},
    {"resize", R"(<rect x="3" y="11" width="10" height="10" rx="1"/><path d="M14 3h7v7"/>)"
               R"(<path d="M21 3l-8 8"/>)"},
    {"histogram", R"(<path d="M3 21h18"/><path d="M5 21v-5M9 21V9M13 21v-8M17 21V5M21 21v-11"/>)"},
}};
// clang-format on

}  // namespace orvane::theme
