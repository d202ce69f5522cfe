#include "sim/SimBasicCommands.h"

bool SimBasicCommands::handle(int address, const QByteArray& command, QByteArray& answer)
{
    // Only these few are ours; every parameter command passes here, so the others go
    // by without a copy.
    const QByteArrayView v = QByteArrayView(command).trimmed();
    if (!v.startsWith("HI") && !v.startsWith("LO")
        && !(v.startsWith("DV") && (v.endsWith("flow_rate_units") || v.endsWith("com_lnk_prog"))))
        return false;
    const QByteArray c = command.simplified();
    if (c == "HI") {
        answer = "HI Tarnvik IV simulator 1.4.0";
        return true;
    }
    if (c == "LO") {
        m_checking[address] = m_verifyPolls;
        answer = "LO";
        return true;
    }
    if (c == "DV system_config flow_rate_units") {
        // The fourth character carries status flags; bit 3 means the controller is
        // still checking the entries made in program mode. '?' has it, 's' not.
        int& left = m_checking[address];
        if (left > 0) {
            --left;
            answer = "DV ?checking entries";
            return true;
        }
        // A parameter store, when there is one, answers with the stored value.
        if (m_hasStore)
            return false;
        answer = "DV system_config flow_rate_units 1";
        return true;
    }
    if (c == "DV comm_config com_lnk_prog") {
        if (m_hasStore)
            return false;
        answer = "DV comm_config com_lnk_prog " + m_linkProgramming;
        return true;
    }
    return false;
}
