#pragma once

#include <QFile>
#include <QString>

#include <vips/vips8>

// Writes a photo-like JPEG (gradients with noise, quality 90) of the given size, the kind of file a
// camera makes: noise keeps the encoder from finding easy blocks. `chroma_420` asks for 4:2:0
// subsampling, which libvips leaves off by itself at this quality.
inline bool write_test_photo(const QString& path, int width, int height, bool chroma_420) {
    vips::VImage x = vips::VImage::xyz(width, height);
    vips::VImage noise =
        vips::VImage::gaussnoise(width, height, vips::VImage::option()->set("sigma", 20));
    vips::VImage rgb =
        vips::VImage::bandjoin({(x.extract_band(0) / 24) + noise, (x.extract_band(1) / 16) + noise,
                                ((x.extract_band(0) + x.extract_band(1)) / 40) + noise})
            .cast(VIPS_FORMAT_UCHAR);
    vips::VOption* options = vips::VImage::option()->set("Q", 90);
    if (chroma_420) options->set("subsample_mode", VIPS_FOREIGN_SUBSAMPLE_ON);
    try {
        rgb.jpegsave(QFile::encodeName(path).constData(), options);
    } catch (const vips::VError&) {
        return false;
    }
    return true;
}
