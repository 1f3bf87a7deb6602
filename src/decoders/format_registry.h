#pragma once

#include <array>
#include <set>

#include <QString>

namespace orvane::decoders {

using ExtSet = std::set<QString>;

extern const ExtSet RAW_EXTS;
extern const ExtSet RASTER_EXTS;
extern const ExtSet SVG_EXTS;
extern const ExtSet PDF_EXTS;
extern const ExtSet EXR_EXTS;
extern const ExtSet RGBE_EXTS;
extern const ExtSet JXR_EXTS;
extern const ExtSet JLS_EXTS;
extern const ExtSet PSB_EXTS;
extern const ExtSet ZIPPED_EXTS;
extern const ExtSet EXTRA_CODEC_EXTS;
// The union of the eleven sets above (145 extensions), in code-point order.
extern const ExtSet ALL_EXTS;
// Extensions whose multi-frame files play as animations instead of being paged.
extern const ExtSet ANIMATED_EXTS;

struct SaveFormat {
    QString label;      // shown in the save dialog
    QString extension;  // given to the file
    QString encoder;    // format key of the codec layer's savers
};
extern const std::array<SaveFormat, 14> SAVE_FORMATS;

struct FriendlyGroup {
    QString name;
    QString description;
};
extern const std::array<FriendlyGroup, 5> FRIENDLY_GROUPS;

// Text after the last dot anywhere in the path, Unicode lower-cased; empty without a dot.
QString ext_of(const QString& path);
bool is_supported(const QString& path);
// "Todas as imagens (*.3fr *.ai ...);;Todos os arquivos (*)"
QString dialog_filter();

}  // namespace orvane::decoders
