#pragma once

// How a link misbehaves.
struct SimFaults {
    bool echo = false;
    bool silent = false;
    int noiseBytes = 0;
    bool badLrc = false;
    int dropAfter = -1;
    int delayMs = 0;
    bool trace = false; // print every frame on standard output
};
