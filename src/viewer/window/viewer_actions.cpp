/*
 * Creates the viewer window's actions with their text, icon, shortcuts and checkability, parented
 * to and added to the window. act also records each action it makes in all_. The sort and
 * background choices are checkable actions in exclusive groups. Each is tagged with its key in
 * data() and kept in a (key, action) list that sort_action and bg_action search.
 */
#include "viewer/window/viewer_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>
#include <QWidget>

#include "theme/icons.h"

namespace orvane::viewer {

namespace {
// Turns UTF-8 C strings into the QStringList that act takes.
QStringList keys(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* k : list) out.append(QString::fromUtf8(k));
    return out;
}
}  // namespace

QAction* ViewerActions::act(const QString& text, const QStringList& shortcuts,
                            const QString& icon_name, bool checkable) {
    auto* a = new QAction(text, &window_);
    if (!icon_name.isEmpty()) a->setIcon(theme::icon(icon_name));
    QList<QKeySequence> sequences;
    for (const QString& s : shortcuts)
        sequences.append(QKeySequence(s, QKeySequence::PortableText));
    // Order matters: TopBar tooltips show only the first sequence.
    a->setShortcuts(sequences);
    // WindowShortcut fires while any widget of the window has focus. It needs the action added to
    // the window, done next.
    a->setShortcutContext(Qt::WindowShortcut);
    a->setCheckable(checkable);
    // Added to the window so its shortcuts work even when no button or menu shows the action.
    window_.addAction(a);
    // all_ keeps creation order.
    all_.push_back(a);
    return a;
}

ViewerActions::ViewerActions(QWidget& window) : QObject(&window), window_(window) {
    a_library =
        act(QStringLiteral("Biblioteca de imagens"), keys({"Ctrl+B"}), QStringLiteral("folder"));
    // An empty list leaves the action with no shortcut and a tooltip of its text alone.
    a_check_updates = act(QStringLiteral("Verificar atualizações"), {}, QStringLiteral("update"));
    a_open = act(QStringLiteral("Abrir imagem…"), keys({"Ctrl+O"}), QStringLiteral("image"));
    a_open_folder =
        act(QStringLiteral("Abrir pasta…"), keys({"Ctrl+Shift+O"}), QStringLiteral("folder"));
    a_prev = act(QStringLiteral("Foto anterior"), keys({"Left", "PgUp", "Backspace"}),
                 QStringLiteral("prev"));
    a_next = act(QStringLiteral("Próxima foto"), keys({"Right", "PgDown"}), QStringLiteral("next"));
    a_first = act(QStringLiteral("Primeira foto"), keys({"Home"}));
    a_last = act(QStringLiteral("Última foto"), keys({"End"}));
    // Space goes to one action whose text names both next and pause.
    a_space = act(QStringLiteral("Próxima / pausar"), keys({"Space"}));
    a_zoom_in = act(QStringLiteral("Aumentar zoom"), keys({"+", "=", "Ctrl++", "Ctrl+="}),
                    QStringLiteral("zoom-in"));
    a_zoom_out =
        act(QStringLiteral("Diminuir zoom"), keys({"-", "Ctrl+-"}), QStringLiteral("zoom-out"));
    a_fit =
        act(QStringLiteral("Ajustar à janela"), keys({"0", "*", "Ctrl+0"}), QStringLiteral("fit"));
    a_fill = act(QStringLiteral("Preencher a janela"), keys({"Shift+0"}));
    a_actual =
        act(QStringLiteral("Tamanho real (100%)"), keys({"1", "Ctrl+1"}), QStringLiteral("actual"));
    a_rot_l = act(QStringLiteral("Girar para a esquerda"), keys({"Shift+R", "L", "Ctrl+L"}),
                  QStringLiteral("rotate-left"));
    a_rot_r = act(QStringLiteral("Girar para a direita"), keys({"R", "Ctrl+R"}),
                  QStringLiteral("rotate-right"));
    a_flip_h = act(QStringLiteral("Espelhar na horizontal"), keys({"H"}), QStringLiteral("flip-h"));
    a_flip_v = act(QStringLiteral("Espelhar na vertical"), keys({"V"}), QStringLiteral("flip-v"));
    // F11, F and Return all trigger the same toggle.
    a_full = act(QStringLiteral("Tela cheia"), keys({"F11", "F", "Return"}),
                 QStringLiteral("fullscreen"));
    a_maximize = act(QStringLiteral("Maximizar / restaurar janela"), keys({"Ctrl+Shift+M"}));
    a_escape = act(QStringLiteral("Sair da tela cheia"), keys({"Esc"}));
    a_slide =
        act(QStringLiteral("Apresentação de slides"), keys({"F5"}), QStringLiteral("slideshow"));
    // Checkable: update_panels reads this state, and toggle_info stores it.
    a_info = act(QStringLiteral("Informações da foto"), keys({"I", "Ctrl+I"}),
                 QStringLiteral("info"), true);
    a_thumbs = act(QStringLiteral("Miniaturas"), keys({"T"}), QStringLiteral("grid"), true);
    a_delete = act(QStringLiteral("Mandar para a lixeira"), keys({"Del"}), QStringLiteral("trash"));
    a_similar = act(QStringLiteral("Fotos parecidas"), {}, QStringLiteral("grid"));
    a_similar->setToolTip(QStringLiteral("Mostrar na biblioteca as fotos parecidas com esta"));
    a_rename = act(QStringLiteral("Renomear…"), keys({"F2"}), QStringLiteral("edit"));
    a_save = act(QStringLiteral("Salvar giro/espelho no arquivo"), keys({"Ctrl+S"}),
                 QStringLiteral("save"));
    a_save_as = act(QStringLiteral("Salvar como / converter…"), keys({"Ctrl+Shift+S"}),
                    QStringLiteral("save"));
    a_print = act(QStringLiteral("Imprimir…"), keys({"Ctrl+P"}), QStringLiteral("print"));
    a_copy = act(QStringLiteral("Copiar imagem"), keys({"Ctrl+C"}), QStringLiteral("copy"));
    a_copy_file =
        act(QStringLiteral("Copiar arquivo"), keys({"Ctrl+Shift+C"}), QStringLiteral("copy"));
    a_copy_path = act(QStringLiteral("Copiar caminho do arquivo"), {}, QStringLiteral("copy"));
    a_reveal = act(QStringLiteral("Mostrar na pasta"), keys({"Ctrl+E"}), QStringLiteral("folder"));
    a_open_with = act(QStringLiteral("Abrir com outro programa…"), {}, QStringLiteral("external"));
    a_wallpaper = act(QStringLiteral("Usar como papel de parede"), {}, QStringLiteral("wallpaper"));
    a_raw_full = act(QStringLiteral("Revelar RAW em qualidade total"), keys({"Ctrl+D"}),
                     QStringLiteral("raw"));
    a_page_prev = act(QStringLiteral("Página anterior"), keys({"Ctrl+PgUp", "Ctrl+Left"}),
                      QStringLiteral("page-prev"));
    a_page_next = act(QStringLiteral("Próxima página"), keys({"Ctrl+PgDown", "Ctrl+Right"}),
                      QStringLiteral("page-next"));
    a_frame_prev = act(QStringLiteral("Quadro anterior"), keys({","}));
    a_frame_next = act(QStringLiteral("Próximo quadro"), keys({"."}));
    a_bg_cycle = act(QStringLiteral("Trocar fundo"), keys({"B"}));
    a_settings =
        act(QStringLiteral("Configurações…"), keys({"Ctrl+,"}), QStringLiteral("settings"));
    a_default =
        act(QStringLiteral("Definir como visualizador padrão…"), {}, QStringLiteral("image"));
    a_about = act(QStringLiteral("Sobre o Orvane Photos"), keys({"F1"}), QStringLiteral("info"));
    // Both Ctrl+Q and Ctrl+W trigger quit.
    a_quit = act(QStringLiteral("Sair"), keys({"Ctrl+Q", "Ctrl+W"}), QStringLiteral("close"));

    sort_group_ = new QActionGroup(this);
    // Exclusive: checking one sort key unchecks the others.
    sort_group_->setExclusive(true);
    const std::pair<const char*, const char*> sorts[] = {{"nome", "Nome"},
                                                         {"data", "Data de modificação"},
                                                         {"tamanho", "Tamanho"},
                                                         {"tipo", "Tipo de arquivo"}};
    for (const auto& [key, label] : sorts) {
        // Unlike act's actions, these are not added to the window or to all_ and have no shortcuts
        // or icons.
        auto* a = new QAction(QString::fromUtf8(label), &window_);
        a->setCheckable(true);
        // The key is stored in data() as well as in sort_actions, so a triggered action can report
        // its own key.
        a->setData(QString::fromLatin1(key));
        sort_group_->addAction(a);
        sort_actions.emplace_back(QString::fromLatin1(key), a);
    }
    // Direction is a separate checkable action outside the group, independent of the chosen key.
    a_sort_desc = new QAction(QStringLiteral("Ordem decrescente"), &window_);
    a_sort_desc->setCheckable(true);

    bg_group_ = new QActionGroup(this);
    // Exclusive, so exactly one background stays checked once any is set.
    bg_group_->setExclusive(true);
    const std::pair<const char*, const char*> bgs[] = {{"escuro", "Escuro"},
                                                       {"preto", "Preto"},
                                                       {"cinza", "Cinza"},
                                                       {"branco", "Branco"},
                                                       {"xadrez", "Xadrez"}};
    for (const auto& [key, label] : bgs) {
        auto* a = new QAction(QString::fromUtf8(label), &window_);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(key));
        bg_group_->addAction(a);
        bg_actions.emplace_back(QString::fromLatin1(key), a);
    }
}

// A linear search of a short list; an unknown key returns null, so callers must check.
QAction* ViewerActions::sort_action(const QString& key) const {
    for (const auto& [k, a] : sort_actions)
        if (k == key) return a;
    return nullptr;
}

// Same lookup over the background list; null for an unknown key.
QAction* ViewerActions::bg_action(const QString& key) const {
    for (const auto& [k, a] : bg_actions)
        if (k == key) return a;
    return nullptr;
}

}  // namespace orvane::viewer
