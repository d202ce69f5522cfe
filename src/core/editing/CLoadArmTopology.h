#pragma once

#include <array>

class CBrivaneDoc;

// How the configuration lays out its load arms: arms, meters per arm, products per
// meter, and whether the bays are in use. The directory tree is arranged by it and
// rebuilt only when it changes.
struct CLoadArmTopology
{
    int armCount = 0;
    std::array<int, 6> armCode = {};
    std::array<int, 6> meterCount = {};
    std::array<std::array<int, 6>, 6> productCount = {};
    bool bayA = false;
    bool bayB = false;

    static CLoadArmTopology compute(const CBrivaneDoc& doc);
    // Meters and products of one arm from its configuration code.
    void setArm(int arm, int code, int products, int ratioProducts);

    bool operator==(const CLoadArmTopology&) const = default;
};
