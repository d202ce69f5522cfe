#include "sim/SimController.h"

QByteArray SimController::respond(int address, const QByteArray& command)
{
    const auto rejected = m_rejections.constFind(command.left(2));
    if (rejected != m_rejections.constEnd())
        return "NO" + QByteArray::number(*rejected).rightJustified(2, '0');
    for (const auto& handler : m_handlers)
        handler->observe(address, command);
    QByteArray answer;
    for (const auto& handler : m_handlers) {
        if (handler->handle(address, command, answer))
            return answer;
    }
    return "NO00";
}
