#pragma once

#include <QDialog>

namespace orvane::dialogs {

// The About dialog: logo, version, the supported formats by group and a link to the product page.
class AboutDialog : public QDialog {
    Q_OBJECT

  public:
    explicit AboutDialog(QWidget* parent = nullptr);
};

}  // namespace orvane::dialogs
