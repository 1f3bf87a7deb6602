/*
 * Asks one modal question with custom buttons before photos are sent to the trash.
 */
#include "gallery/trash_question.h"

#include <QMessageBox>
#include <QPushButton>

namespace orvane::gallery {

bool confirm_trash(QWidget* parent, const QString& question) {
    QMessageBox box(QMessageBox::Question, QStringLiteral("Mandar para a lixeira"), question,
                    QMessageBox::NoButton, parent);
    box.setInformativeText(QStringLiteral("Dá para recuperar depois pela lixeira do sistema."));
    QPushButton* accept =
        box.addButton(QStringLiteral("Mandar para a lixeira"), QMessageBox::AcceptRole);
    box.addButton(QStringLiteral("Cancelar"), QMessageBox::RejectRole);
    box.exec();
    // Any ending other than a click on the accept button, Escape included, returns false.
    return box.clickedButton() == accept;
}

}  // namespace orvane::gallery
