#pragma once

#include "core/model/CDirectory.h"

#include <QHash>
#include <QString>

#include <array>
#include <memory>
#include <vector>

// The directory model of one configuration and the directories that are looked
// up by role. The pointers all point into dirs.
struct CConfigModel {
    std::vector<std::unique_ptr<CDirectory>> dirs;
    CDirectory* root = nullptr;
    CDirectory* comm = nullptr;
    CDirectory* system = nullptr;
    std::array<CDirectory*, 6> arms = {};
    std::array<CDirectory*, 2> bays = {};
    QHash<QString, CDirectory*> special;
    QString securityScreenName;
    int securityScreenNumber = 0;
    int paramTotal = 0;

    void clear()
    {
        dirs.clear();
        root = comm = system = nullptr;
        arms.fill(nullptr);
        bays.fill(nullptr);
        special.clear();
        securityScreenName.clear();
        securityScreenNumber = 0;
        paramTotal = 0;
    }
};
