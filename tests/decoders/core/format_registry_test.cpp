/*
 * Pins the format registry to exact set sizes, the text of the open-dialog filter and the order of
 * the save formats and friendly groups. It also checks how ext_of and is_supported read an
 * extension from a path.
 */
#include <gtest/gtest.h>

#include "decoders/format_registry.h"

using namespace orvane::decoders;

TEST(FormatRegistry, SetSizesAndUnion) {
    // The counts are exact, so adding or removing an extension means updating them here and in the
    // filter count below. ALL_EXTS (145) is larger than RAW_EXTS plus RASTER_EXTS (120), so it
    // holds extensions found in neither of those sets.
    EXPECT_EQ(RAW_EXTS.size(), 43u);
    EXPECT_EQ(RASTER_EXTS.size(), 77u);
    EXPECT_EQ(ALL_EXTS.size(), 145u);
    // j2k sits in both the raster set and the extra-codec set, so these sets may overlap.
    EXPECT_TRUE(RASTER_EXTS.contains(QStringLiteral("j2k")));
    EXPECT_TRUE(EXTRA_CODEC_EXTS.contains(QStringLiteral("j2k")));
    for (const QString& ext : ANIMATED_EXTS)
        EXPECT_TRUE(RASTER_EXTS.contains(ext)) << ext.toStdString();
    EXPECT_EQ(ANIMATED_EXTS.size(), 11u);
}

TEST(FormatRegistry, DialogFilterText) {
    const QString filter = dialog_filter();
    // The first entry holds as many *.ext patterns as ALL_EXTS has extensions, followed by a
    // catch-all entry. The 938-character length pins the exact text, separators included.
    EXPECT_EQ(filter.size(), 938);
    EXPECT_TRUE(
        filter.startsWith(QStringLiteral("Todas as imagens (*.3fr *.ai *.apng *.ari *.arw ")));
    EXPECT_TRUE(filter.endsWith(QStringLiteral("*.xbm *.xpm *.xv *.xyze);;Todos os arquivos (*)")));
    EXPECT_EQ(filter.count(QStringLiteral("*.")), 145);
}

TEST(FormatRegistry, SaveFormatsAndGroupsInOrder) {
    // Index checks depend on the fixed order of the save list, so inserting a format shifts the
    // entries checked at 4 and 9.
    ASSERT_EQ(SAVE_FORMATS.size(), 14u);
    EXPECT_EQ(SAVE_FORMATS.front().label, QStringLiteral("JPEG"));
    EXPECT_EQ(SAVE_FORMATS[4].encoder, QStringLiteral("HEIF"));
    EXPECT_EQ(SAVE_FORMATS[9].label, QStringLiteral("Ícone (ICO)"));
    EXPECT_EQ(SAVE_FORMATS.back().extension, QStringLiteral("pdf"));
    EXPECT_EQ(FRIENDLY_GROUPS[2].name, QStringLiteral("RAW de câmera"));
}

struct ExtCase {
    const char* path;
    const char* ext;
    bool supported;
};

class ExtOf : public ::testing::TestWithParam<ExtCase> {};

TEST_P(ExtOf, ExtensionAndSupport) {
    const ExtCase& c = GetParam();
    const QString path = QString::fromUtf8(c.path);
    EXPECT_EQ(ext_of(path), QString::fromUtf8(c.ext));
    EXPECT_EQ(is_supported(path), c.supported);
}

// The extension is whatever follows the last dot of the whole string, lowercased even for
// non-ASCII letters. A dot in a directory name gives "b/semponto", a trailing dot gives an empty
// extension and a leading dot still counts. A backslash path works the same way.
INSTANTIATE_TEST_SUITE_P(Cases, ExtOf,
                         ::testing::Values(ExtCase{"/fotos/FOTO.JPG", "jpg", true},
                                           ExtCase{"foto.jpg.txt", "txt", false},
                                           ExtCase{"/home/ana/semponto", "", false},
                                           ExtCase{"/a.b/semponto", "b/semponto", false},
                                           ExtCase{"nome.", "", false},
                                           ExtCase{".png", "png", true},
                                           ExtCase{"/x/Á.ÇR2", "çr2", false},
                                           ExtCase{"/x/img.NEF", "nef", true},
                                           ExtCase{"C:\\fotos\\a.HEIC", "heic", true}));
