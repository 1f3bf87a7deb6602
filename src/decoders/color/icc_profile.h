#pragma once

#include <lcms2.h>

#include <QByteArray>
#include <QString>

namespace orvane::decoders {

// An ICC profile opened with LittleCMS; empty (false) when the bytes are not a profile.
class IccProfile {
  public:
    explicit IccProfile(const QByteArray& bytes);
    ~IccProfile();
    IccProfile(const IccProfile&) = delete;
    IccProfile& operator=(const IccProfile&) = delete;
    cmsHPROFILE get() const { return handle_; }
    explicit operator bool() const { return handle_ != nullptr; }
    QString description() const;

  private:
    cmsHPROFILE handle_ = nullptr;
};

}  // namespace orvane::decoders
