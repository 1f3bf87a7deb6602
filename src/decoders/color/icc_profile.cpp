/*
 * Owns a LittleCMS profile handle opened from in-memory bytes and closes it on destruction.
 * description() reads the English (US) description, trimmed.
 */
#include "decoders/color/icc_profile.h"

namespace orvane::decoders {

IccProfile::IccProfile(const QByteArray& bytes)
    : handle_(bytes.isEmpty() ? nullptr
                              : cmsOpenProfileFromMem(bytes.constData(),
                                                      static_cast<cmsUInt32Number>(bytes.size()))) {
}

IccProfile::~IccProfile() {
    if (handle_) cmsCloseProfile(handle_);
}

QString IccProfile::description() const {
    if (!handle_) return {};
    wchar_t buffer[512] = {};
    const cmsUInt32Number length =
        cmsGetProfileInfo(handle_, cmsInfoDescription, "en", "US", buffer, sizeof(buffer));
    if (length == 0) return {};
    return QString::fromWCharArray(buffer).trimmed();
}

}  // namespace orvane::decoders
