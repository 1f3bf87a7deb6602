#pragma once

#include <array>
#include <utility>

#include <QString>

namespace orvane::dialogs {

// Canvas background keys with their labels in the settings dialog, in cycling order.
inline const std::array<std::pair<QString, QString>, 5> BG_LABELS{{
    {QStringLiteral("escuro"), QStringLiteral("Escuro (padrão)")},
    {QStringLiteral("preto"), QStringLiteral("Preto")},
    {QStringLiteral("cinza"), QStringLiteral("Cinza")},
    {QStringLiteral("branco"), QStringLiteral("Branco")},
    {QStringLiteral("xadrez"), QStringLiteral("Xadrez")},
}};

}  // namespace orvane::dialogs
