#pragma once

#include "sim/SimCommandHandler.h"

#include <QMap>

// Identification, leaving program mode, and the two status values the program polls
// around them.
class SimBasicCommands : public SimCommandHandler {
public:
    SimBasicCommands(int verifyPolls, QByteArray linkProgramming)
        : m_verifyPolls(verifyPolls)
        , m_linkProgramming(std::move(linkProgramming))
    {
    }

    bool handle(int address, const QByteArray& command, QByteArray& answer) override;
    // With a parameter store the ordinary answers to the polled values come from it.
    void setHasStore(bool hasStore) { m_hasStore = hasStore; }

private:
    int m_verifyPolls;
    QByteArray m_linkProgramming;
    QMap<int, int> m_checking; // address -> polls still reporting "checking entries"
    bool m_hasStore = false;
};
