// Qt's own texts (standard buttons, the file dialog) in the interface's language.
#include <gtest/gtest.h>

#include <QApplication>
#include <QDialogButtonBox>
#include <QFileInfo>
#include <QPushButton>

#include "app/qt_translations.h"

using namespace orvane::app;

TEST(QtTranslations, StandardButtonsAndDialogTextsSpeakPortuguese) {
    // install_qt_translations is called on the running application. An empty result means no
    // translation file was found; otherwise the result names the loaded file, which is checked
    // here by its file name only.
    const QString loaded = install_qt_translations(*qApp);
    ASSERT_FALSE(loaded.isEmpty()) << "Qt's pt_BR translations were not found";
    EXPECT_EQ(QFileInfo(loaded).fileName(), QStringLiteral("qtbase_pt_BR.qm"));

    struct Case {
        QDialogButtonBox::StandardButton button;
        const char* text;
    };
    const Case cases[] = {{QDialogButtonBox::Cancel, "Cancelar"},
                          {QDialogButtonBox::Save, "Salvar"},
                          {QDialogButtonBox::Yes, "&Sim"},
                          {QDialogButtonBox::No, "&Não"}};
    for (const Case& c : cases) {
        // Each box holds a single standard button whose text Qt takes from the installed
        // translation. The ampersands in the expected texts mark the shortcut letter and are part
        // of the text, and fromUtf8 keeps the ã of Não.
        QDialogButtonBox box(c.button);
        EXPECT_EQ(box.button(c.button)->text(), QString::fromUtf8(c.text));
    }
    // The overwrite question of the file dialog.
    EXPECT_NE(QCoreApplication::translate("QFileDialog",
                                          "%1 already exists.\nDo you want to replace it?"),
              QStringLiteral("%1 already exists.\nDo you want to replace it?"));
}
