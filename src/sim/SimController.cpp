/*
 * Answers one command for one address: a configured rejection first, then a configured long
 * answer, then the handlers in the order they were added, and "NO00" when none takes it.
 */
#include "sim/SimController.h"

QByteArray SimController::respond(int address, const QByteArray& command)
{
    const auto rejected = m_rejections.constFind(command.left(2));
    if (rejected != m_rejections.constEnd())
        return "NO" + QByteArray::number(*rejected).rightJustified(2, '0');
    const auto longAnswer = m_longAnswers.constFind(command.left(2));
    if (longAnswer != m_longAnswers.constEnd()) {
        QByteArray answer = command.left(2) + ' ';
        // Digits cycle 0 to 9 until the size is reached, so a size of 8 for "DV" gives "DV 01234".
        for (int i = 0; answer.size() < *longAnswer; ++i)
            answer += char('0' + i % 10);
        return answer;
    }
    // Rejected and long-answered commands have already returned, so they never reach observe.
    for (const auto& handler : m_handlers)
        handler->observe(address, command);
    QByteArray answer;
    for (const auto& handler : m_handlers) {
        if (handler->handle(address, command, answer))
            return answer;
    }
    return "NO00";
}
