#pragma once

#include <functional>

#include <QDialog>

class QCheckBox;
class QComboBox;
class QSpinBox;

namespace orvane::viewer {
class Settings;
}

namespace orvane::dialogs {

// The settings dialog: eleven preferences of the settings store in three groups, and the button
// that makes this viewer the default image viewer. It reads the store when built and writes it only
// in apply().
class SettingsDialog : public QDialog {
    Q_OBJECT

  public:
    // make_default: the default-viewer routine with its information box; it runs at once when the
    // button is pressed, whether or not the dialog is saved.
    SettingsDialog(viewer::Settings& store, std::function<void()> make_default,
                   QWidget* parent = nullptr);

    // Writes the controls' values to the store.
    void apply();

    QComboBox* wheel = nullptr;
    QComboBox* background = nullptr;
    QCheckBox* upscale = nullptr;
    QCheckBox* checker = nullptr;
    QCheckBox* raw_full = nullptr;
    QCheckBox* wrap = nullptr;
    QSpinBox* slide_time = nullptr;
    QCheckBox* single_window = nullptr;
    QCheckBox* confirm_delete = nullptr;
    QCheckBox* check_updates = nullptr;
    QComboBox* tags_target = nullptr;

  private:
    QCheckBox* check(const QString& text, const QString& key);

    viewer::Settings& store_;
    std::function<void()> make_default_;
};

}  // namespace orvane::dialogs
