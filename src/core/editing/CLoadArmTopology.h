#pragma once

#include "core/model/ControllerLayout.h"

#include <array>

class CBrivaneDoc;

// How the configuration lays out its load arms: arms, meters per arm, products per
// meter, and whether the bays are in use. The directory tree is arranged by it and
// rebuilt only when it changes.
struct CLoadArmTopology {
    int armCount = 0;
    std::array<int, ControllerLayout::kArms> armCode = {};
    std::array<int, ControllerLayout::kArms> meterCount = {};
    // Products of each meter of each arm.
    std::array<std::array<int, ControllerLayout::kMetersPerArm>, ControllerLayout::kArms> productCount = {};
    bool bayA = false;
    bool bayB = false;

    static CLoadArmTopology compute(const CBrivaneDoc& doc);
    // Meters and products of one arm from its configuration code.
    void setArm(int arm, int code, int products, int ratioProducts);

    bool operator==(const CLoadArmTopology&) const = default;
};
