#pragma once

#include "sim/SimCommandHandler.h"

#include <QMap>
#include <QSet>

#include <memory>
#include <vector>

// The controller behind every link: which addresses answer and what they answer.
class SimController {
public:
    explicit SimController(QSet<int> addresses)
        : m_addresses(std::move(addresses))
    {
    }

    void addHandler(std::unique_ptr<SimCommandHandler> handler) { m_handlers.push_back(std::move(handler)); }
    void setRejection(const QByteArray& code, int rejection) { m_rejections.insert(code, rejection); }
    // The command is answered with its code, a blank and digits, size characters in all.
    void setLongAnswer(const QByteArray& code, int size) { m_longAnswers.insert(code, size); }

    bool answers(int address) const { return m_addresses.contains(address); }
    // The answer text; "NO00" for a command nobody knows.
    QByteArray respond(int address, const QByteArray& command);

private:
    QSet<int> m_addresses;
    QMap<QByteArray, int> m_rejections;
    QMap<QByteArray, int> m_longAnswers;
    std::vector<std::unique_ptr<SimCommandHandler>> m_handlers;
};
