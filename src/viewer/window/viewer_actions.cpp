#include "viewer/window/viewer_actions.h"

#include <QAction>
#include <QActionGroup>
#include <QKeySequence>

#include "theme/icons.h"
#include "viewer/canvas/image_canvas.h"
#include "viewer/window/main_window.h"
#include "viewer/browsing/navigator.h"
#include "viewer/browsing/page_player.h"
#include "viewer/window/presentation.h"

namespace orvane::viewer {

namespace {
QStringList keys(std::initializer_list<const char*> list) {
    QStringList out;
    for (const char* k : list) out.append(QString::fromUtf8(k));
    return out;
}
}  // namespace

QAction* ViewerActions::act(const QString& text, std::function<void(bool)> slot,
                            const QStringList& shortcuts, const QString& icon_name,
                            bool checkable) {
    auto* a = new QAction(text, &w_);
    if (!icon_name.isEmpty()) a->setIcon(theme::icon(icon_name));
    QList<QKeySequence> sequences;
    for (const QString& s : shortcuts)
        sequences.append(QKeySequence(s, QKeySequence::PortableText));
    a->setShortcuts(sequences);
    a->setShortcutContext(Qt::WindowShortcut);
    if (checkable) {
        a->setCheckable(true);
        connect(a, &QAction::toggled, &w_, [slot](bool on) { slot(on); });
    } else {
        connect(a, &QAction::triggered, &w_, [slot] { slot(false); });
    }
    w_.addAction(a);
    all_.push_back(a);
    return a;
}

ViewerActions::ViewerActions(MainWindow& window) : QObject(&window), w_(window) {
    MainWindow* w = &w_;
    auto call = [](auto f) { return [f](bool) { f(); }; };

    a_library = act(QStringLiteral("Biblioteca de imagens"), call([w] { w->open_library(); }),
                    keys({"Ctrl+B"}), QStringLiteral("folder"));
    a_check_updates = act(QStringLiteral("Verificar atualizações"),
                          call([w] { w->check_updates(); }), {}, QStringLiteral("update"));
    a_open = act(QStringLiteral("Abrir imagem…"), call([w] { w->open_dialog(); }), keys({"Ctrl+O"}),
                 QStringLiteral("image"));
    a_open_folder = act(QStringLiteral("Abrir pasta…"), call([w] { w->open_folder_dialog(); }),
                        keys({"Ctrl+Shift+O"}), QStringLiteral("folder"));
    a_prev = act(QStringLiteral("Foto anterior"), call([w] { w->step(-1); }),
                 keys({"Left", "PgUp", "Backspace"}), QStringLiteral("prev"));
    a_next = act(QStringLiteral("Próxima foto"), call([w] { w->step(+1); }),
                 keys({"Right", "PgDown"}), QStringLiteral("next"));
    a_first = act(QStringLiteral("Primeira foto"), call([w] { w->go(0); }), keys({"Home"}));
    a_last = act(QStringLiteral("Última foto"), call([w] { w->go(int(w->files.size()) - 1, -1); }),
                 keys({"End"}));
    a_space =
        act(QStringLiteral("Próxima / pausar"), call([w] { w->player->space(); }), keys({"Space"}));
    a_zoom_in = act(QStringLiteral("Aumentar zoom"), call([w] { w->canvas->zoom_step(+1); }),
                    keys({"+", "=", "Ctrl++", "Ctrl+="}), QStringLiteral("zoom-in"));
    a_zoom_out = act(QStringLiteral("Diminuir zoom"), call([w] { w->canvas->zoom_step(-1); }),
                     keys({"-", "Ctrl+-"}), QStringLiteral("zoom-out"));
    a_fit = act(QStringLiteral("Ajustar à janela"), call([w] { w->canvas->zoom_fit(); }),
                keys({"0", "*", "Ctrl+0"}), QStringLiteral("fit"));
    a_fill = act(QStringLiteral("Preencher a janela"), call([w] { w->canvas->zoom_fill(); }),
                 keys({"Shift+0"}));
    a_actual = act(QStringLiteral("Tamanho real (100%)"), call([w] { w->canvas->zoom_actual(); }),
                   keys({"1", "Ctrl+1"}), QStringLiteral("actual"));
    a_rot_l = act(QStringLiteral("Girar para a esquerda"), call([w] { w->player->rotate(-90); }),
                  keys({"Shift+R", "L", "Ctrl+L"}), QStringLiteral("rotate-left"));
    a_rot_r = act(QStringLiteral("Girar para a direita"), call([w] { w->player->rotate(+90); }),
                  keys({"R", "Ctrl+R"}), QStringLiteral("rotate-right"));
    a_flip_h = act(QStringLiteral("Espelhar na horizontal"), call([w] { w->player->flip(true); }),
                   keys({"H"}), QStringLiteral("flip-h"));
    a_flip_v = act(QStringLiteral("Espelhar na vertical"), call([w] { w->player->flip(false); }),
                   keys({"V"}), QStringLiteral("flip-v"));
    a_full = act(QStringLiteral("Tela cheia"), call([w] { w->toggle_fullscreen(); }),
                 keys({"F11", "F", "Return"}), QStringLiteral("fullscreen"));
    a_maximize = act(QStringLiteral("Maximizar / restaurar janela"),
                     call([w] { w->toggle_maximized(); }), keys({"Ctrl+Shift+M"}));
    a_escape = act(QStringLiteral("Sair da tela cheia"), call([w] { w->escape(); }), keys({"Esc"}));
    a_slide = act(QStringLiteral("Apresentação de slides"), call([w] { w->toggle_slideshow(); }),
                  keys({"F5"}), QStringLiteral("slideshow"));
    a_info = act(
        QStringLiteral("Informações da foto"), [w](bool on) { w->presentation->toggle_info(on); },
        keys({"I", "Ctrl+I"}), QStringLiteral("info"), true);
    a_thumbs = act(
        QStringLiteral("Miniaturas"), [w](bool on) { w->presentation->toggle_thumbs(on); },
        keys({"T"}), QStringLiteral("grid"), true);
    a_delete = act(QStringLiteral("Mandar para a lixeira"), call([w] { w->delete_current(); }),
                   keys({"Del"}), QStringLiteral("trash"));
    a_rename = act(QStringLiteral("Renomear…"), call([w] { w->rename_current(); }), keys({"F2"}),
                   QStringLiteral("edit"));
    a_save = act(QStringLiteral("Salvar giro/espelho no arquivo"),
                 call([w] { w->save_in_place(); }), keys({"Ctrl+S"}), QStringLiteral("save"));
    a_save_as = act(QStringLiteral("Salvar como / converter…"), call([w] { w->save_as(); }),
                    keys({"Ctrl+Shift+S"}), QStringLiteral("save"));
    a_print = act(QStringLiteral("Imprimir…"), call([w] { w->print_image(); }), keys({"Ctrl+P"}),
                  QStringLiteral("print"));
    a_copy = act(QStringLiteral("Copiar imagem"), call([w] { w->copy_image(); }), keys({"Ctrl+C"}),
                 QStringLiteral("copy"));
    a_copy_file = act(QStringLiteral("Copiar arquivo"), call([w] { w->copy_file(); }),
                      keys({"Ctrl+Shift+C"}), QStringLiteral("copy"));
    a_copy_path = act(QStringLiteral("Copiar caminho do arquivo"), call([w] { w->copy_path(); }),
                      {}, QStringLiteral("copy"));
    a_reveal = act(QStringLiteral("Mostrar na pasta"), call([w] { w->reveal(); }), keys({"Ctrl+E"}),
                   QStringLiteral("folder"));
    a_open_with = act(QStringLiteral("Abrir com outro programa…"), call([w] { w->open_with(); }),
                      {}, QStringLiteral("external"));
    a_wallpaper = act(QStringLiteral("Usar como papel de parede"),
                      call([w] { w->set_wallpaper(); }), {}, QStringLiteral("wallpaper"));
    a_raw_full = act(QStringLiteral("Revelar RAW em qualidade total"),
                     call([w] { w->develop_raw_full(); }), keys({"Ctrl+D"}), QStringLiteral("raw"));
    a_page_prev = act(QStringLiteral("Página anterior"), call([w] { w->player->go_page(-1); }),
                      keys({"Ctrl+PgUp", "Ctrl+Left"}), QStringLiteral("page-prev"));
    a_page_next = act(QStringLiteral("Próxima página"), call([w] { w->player->go_page(+1); }),
                      keys({"Ctrl+PgDown", "Ctrl+Right"}), QStringLiteral("page-next"));
    a_frame_prev = act(QStringLiteral("Quadro anterior"), call([w] { w->player->frame_step(-1); }),
                       keys({","}));
    a_frame_next = act(QStringLiteral("Próximo quadro"), call([w] { w->player->frame_step(+1); }),
                       keys({"."}));
    a_bg_cycle =
        act(QStringLiteral("Trocar fundo"), call([w] { w->cycle_background(); }), keys({"B"}));
    a_settings = act(QStringLiteral("Configurações…"), call([w] { w->open_settings(); }),
                     keys({"Ctrl+,"}), QStringLiteral("settings"));
    a_default = act(QStringLiteral("Definir como visualizador padrão…"),
                    call([w] { w->make_default_viewer(); }), {}, QStringLiteral("image"));
    a_about = act(QStringLiteral("Sobre o Orvane Photos"), call([w] { w->show_about(); }),
                  keys({"F1"}), QStringLiteral("info"));
    a_quit = act(QStringLiteral("Sair"), call([w] { w->close(); }), keys({"Ctrl+Q", "Ctrl+W"}),
                 QStringLiteral("close"));

    sort_group_ = new QActionGroup(this);
    sort_group_->setExclusive(true);
    const std::pair<const char*, const char*> sorts[] = {{"nome", "Nome"},
                                                         {"data", "Data de modificação"},
                                                         {"tamanho", "Tamanho"},
                                                         {"tipo", "Tipo de arquivo"}};
    for (const auto& [key, label] : sorts) {
        auto* a = new QAction(QString::fromUtf8(label), &w_);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(key));
        sort_group_->addAction(a);
        connect(a, &QAction::triggered, &w_,
                [w, k = QString::fromLatin1(key)] { w->nav->set_sort(k, std::nullopt); });
        sort_actions.emplace_back(QString::fromLatin1(key), a);
    }
    a_sort_desc = new QAction(QStringLiteral("Ordem decrescente"), &w_);
    a_sort_desc->setCheckable(true);
    connect(a_sort_desc, &QAction::toggled, &w_,
            [w](bool on) { w->nav->set_sort(std::nullopt, on); });

    bg_group_ = new QActionGroup(this);
    bg_group_->setExclusive(true);
    const std::pair<const char*, const char*> bgs[] = {{"escuro", "Escuro"},
                                                       {"preto", "Preto"},
                                                       {"cinza", "Cinza"},
                                                       {"branco", "Branco"},
                                                       {"xadrez", "Xadrez"}};
    for (const auto& [key, label] : bgs) {
        auto* a = new QAction(QString::fromUtf8(label), &w_);
        a->setCheckable(true);
        a->setData(QString::fromLatin1(key));
        bg_group_->addAction(a);
        connect(a, &QAction::triggered, &w_,
                [w, k = QString::fromLatin1(key)] { w->set_background(k); });
        bg_actions.emplace_back(QString::fromLatin1(key), a);
    }
}

QAction* ViewerActions::sort_action(const QString& key) const {
    for (const auto& [k, a] : sort_actions)
        if (k == key) return a;
    return nullptr;
}

QAction* ViewerActions::bg_action(const QString& key) const {
    for (const auto& [k, a] : bg_actions)
        if (k == key) return a;
    return nullptr;
}

}  // namespace orvane::viewer
