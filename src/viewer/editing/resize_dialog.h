#pragma once

#include <QDialog>
#include <QSize>

class QCheckBox;
class QDoubleSpinBox;
class QLabel;
class QPushButton;
class QSpinBox;

namespace orvane::viewer {

// The resize dialog: width and height linked by the image's ratio (unless unlinked), a
// percentage, the quick sizes, "never enlarge" unless asked, and the result's size and estimated
// file size. Ends with "Salvar no arquivo" (when in_place is offered) or "Salvar como…".
class ResizeDialog : public QDialog {
    Q_OBJECT

  public:
    ResizeDialog(QSize source, qint64 source_bytes, bool in_place, QWidget* parent = nullptr);

    // The size chosen, after the enlarging rule.
    QSize result_size() const;
    // The dialog ended with "Salvar no arquivo".
    bool in_place() const { return in_place_chosen_; }

    // The controls, for the tests.
    QSpinBox* width_box() const { return width_; }
    QSpinBox* height_box() const { return height_; }
    QDoubleSpinBox* percent_box() const { return percent_; }
    QCheckBox* link_box() const { return link_; }
    QCheckBox* enlarge_box() const { return enlarge_; }
    QLabel* result_label() const { return result_; }
    // Chooses quick size i (as its button does).
    void choose_preset(int i);

  private:
    void set_size(QSize size, QObject* from);
    void show_result();

    QSize source_;
    qint64 source_bytes_;
    QSize size_;
    bool in_place_chosen_ = false;
    bool updating_ = false;
    QSpinBox* width_ = nullptr;
    QSpinBox* height_ = nullptr;
    QDoubleSpinBox* percent_ = nullptr;
    QCheckBox* link_ = nullptr;
    QCheckBox* enlarge_ = nullptr;
    QLabel* result_ = nullptr;
    QPushButton* in_place_btn_ = nullptr;
    QPushButton* copy_btn_ = nullptr;
};

}  // namespace orvane::viewer
