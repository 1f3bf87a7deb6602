#pragma once

#include <QList>
#include <QString>

namespace orvane::gallery {

// A folder offered as a photo source and whether it is ticked when nothing is stored yet.
struct SuggestedFolder {
    QString path;
    bool checked = true;
};

// The user's pictures folder, "Pictures", "Imagens" and "Fotos" in the home and in the OneDrive
// folders (ticked), then the desktop and downloads (unticked); only existing folders, in their
// photo_root form, once each, never a drive root or a program folder.
QList<SuggestedFolder> suggested_photo_folders();

}  // namespace orvane::gallery
