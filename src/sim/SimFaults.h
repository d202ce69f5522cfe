#pragma once

#include <QByteArray>
#include <QList>
#include <QPair>

// How a link misbehaves.
struct SimFaults {
    bool echo = false;
    bool silent = false;
    int noiseBytes = 0;
    bool badLrc = false;
    int dropAfter = -1;
    int delayMs = 0;
    bool trace = false; // print every frame on standard output
    // Answers to commands that start with the text wait this long; the answers to
    // the commands that follow are not held up by them.
    QList<QPair<QByteArray, int>> delayedCommands;
    int duplicate = -1; // the answer to this frame (counted from 1) is sent again before the next answer
    int dripMs = 0; // instead of answering, one noise byte every dripMs milliseconds
    int silentAfter = -1; // frames answered before the controller stops answering
};
