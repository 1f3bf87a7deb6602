#include <gtest/gtest.h>

#include <lcms2.h>

#include <QFile>
#include <QTemporaryDir>

#include "decoders/codec/codec_image.h"
#include "decoders/color/color_management.h"
#include "decoders/decode.h"

using namespace orvane::decoders;

namespace {

QByteArray save_profile(cmsHPROFILE profile, const char* description) {
    cmsMLU* text = cmsMLUalloc(nullptr, 1);
    cmsMLUsetASCII(text, "en", "US", description);
    cmsWriteTag(profile, cmsSigProfileDescriptionTag, text);
    cmsMLUfree(text);
    cmsUInt32Number size = 0;
    cmsSaveProfileToMem(profile, nullptr, &size);
    QByteArray bytes(static_cast<qsizetype>(size), '\0');
    cmsSaveProfileToMem(profile, bytes.data(), &size);
    cmsCloseProfile(profile);
    return bytes;
}

QByteArray srgb_profile(const char* description) {
    return save_profile(cmsCreate_sRGBProfile(), description);
}

QByteArray grey_profile() {
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsHPROFILE profile = cmsCreateGrayProfile(cmsD50_xyY(), curve);
    cmsFreeToneCurve(curve);
    return save_profile(profile, "Grey Gamma 2.2");
}

// An RGB space with a narrow green primary, so that converting it visibly changes colours.
QByteArray wide_rgb_profile() {
    cmsCIExyYTRIPLE primaries = {{0.64, 0.33, 1}, {0.21, 0.71, 1}, {0.15, 0.06, 1}};
    cmsToneCurve* curve = cmsBuildGamma(nullptr, 2.2);
    cmsToneCurve* curves[3] = {curve, curve, curve};
    cmsHPROFILE profile = cmsCreateRGBProfile(cmsD50_xyY(), &primaries, curves);
    cmsFreeToneCurve(curve);
    return save_profile(profile, "Wide Test RGB");
}

CodecImage tagged(vips::VImage image, const QByteArray& profile) {
    image = image.copy();
    vips_image_set_blob_copy(image.get_image(), "icc-profile-data", profile.constData(),
                             static_cast<size_t>(profile.size()));
    return CodecImage::from_vips(image);
}

vips::VImage uniform(int bands, VipsInterpretation interpretation, double value) {
    initialize_codec_library();
    vips::VImage image =
        (vips::VImage::black(2, 2, vips::VImage::option()->set("bands", bands)) + value)
            .cast(VIPS_FORMAT_UCHAR);
    return image.copy(vips::VImage::option()->set("interpretation", interpretation));
}

}  // namespace

TEST(ColorManagement, SrgbDescriptionInAnyCaseIsSkippedForRgb) {
    for (const char* name : {"sRGB IEC61966-2.1", "my SRGB copy"}) {
        const QByteArray profile = srgb_profile(name);
        EXPECT_EQ(icc_transform(profile, PixelLayout::RGB), nullptr) << name;
        EXPECT_EQ(icc_transform(profile, PixelLayout::RGBA), nullptr) << name;
    }
    EXPECT_EQ(icc_description(srgb_profile("sRGB IEC61966-2.1")),
              QStringLiteral("sRGB IEC61966-2.1"));
}

TEST(ColorManagement, GreyProfileGivesRgb) {
    const CodecImage image = tagged(uniform(1, VIPS_INTERPRETATION_B_W, 128), grey_profile());
    ASSERT_EQ(image.layout(), PixelLayout::Grey8);
    const CodecImage out = apply_icc(image);
    EXPECT_EQ(out.image().bands(), 3);
}

TEST(ColorManagement, MismatchedProfileIsRememberedAsEmpty) {
    const QByteArray rgb = wide_rgb_profile();
    EXPECT_EQ(icc_transform(rgb, PixelLayout::CMYK), nullptr);
    EXPECT_EQ(icc_transform(rgb, PixelLayout::CMYK), nullptr);
    const CodecImage cmyk = tagged(uniform(4, VIPS_INTERPRETATION_CMYK, 10), rgb);
    EXPECT_EQ(apply_icc(cmyk).image().bands(), 4);  // shown unconverted
}

TEST(ColorManagement, TransformIsBuiltOnceAndChangesColours) {
    const QByteArray rgb = wide_rgb_profile();
    const auto first = icc_transform(rgb, PixelLayout::RGB);
    ASSERT_NE(first, nullptr);
    EXPECT_EQ(icc_transform(rgb, PixelLayout::RGB), first);
    std::vector<uint8_t> bytes(2 * 2 * 3, 0);
    for (size_t i = 1; i < bytes.size(); i += 3) bytes[i] = 200;
    const CodecImage image =
        tagged(vips_image_from_pixels(bytes.data(), bytes.size(), 2, 2, 3, VIPS_FORMAT_UCHAR), rgb);
    size_t size = 0;
    const CodecImage out = apply_icc(image);
    auto* data = static_cast<uint8_t*>(out.image().write_to_memory(&size));
    ASSERT_EQ(size, bytes.size());
    EXPECT_NE(std::vector<uint8_t>(data, data + size), bytes);
    g_free(data);
}

TEST(ColorManagement, RgbaKeepsItsAlpha) {
    std::vector<uint8_t> bytes = {200, 10, 10, 77};
    const CodecImage image = tagged(
        vips_image_from_pixels(bytes.data(), 4, 1, 1, 4, VIPS_FORMAT_UCHAR), wide_rgb_profile());
    const CodecImage out = apply_icc(image);
    ASSERT_EQ(out.image().bands(), 4);
    size_t size = 0;
    auto* data = static_cast<uint8_t*>(out.image().write_to_memory(&size));
    EXPECT_EQ(data[3], 77);
    g_free(data);
}
