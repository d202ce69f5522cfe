#pragma once

#include <QString>
#include <QStringList>

#include <cstdint>

// How the rows of a data table are addressed in register codes: its offset levels
// (arm, product, recipe ... each with a label and a number of entries), and the
// restriction conditions that depend on them.
namespace ReportOffsets {

struct Level {
    QString keyName;
    QString label;
    int entries = 0;
};

// The table's offset count from the parameter metadata.
int levelCount(const QString& table);
// Level k: its key name (the k-th offset column, or table + "_id" when the table
// has none) with the label and entries the key name gives.
Level level(const QString& table, int k);
// Label and entries for a key name alone.
Level levelOfKey(const QString& keyName, const QString& table = QString());

// A level that the device does not count from 1: an arm level (but not an alarm
// one), or a bay level.
bool isUnnumbered(const QString& keyName);

// The row offset of level values A (level 0, from 1) and B (level 1): B + n x (A - 1),
// with A - 1 taken as 0 when A is 0 and n the entries of level 1 (1 when 0).
int levelOffset(const QString& table, int a, int b);

bool hasBatchOffset(const QString& table);
bool hasProductOffset(const QString& table);
bool hasRecipeOffset(const QString& table);

QStringList restrictionTexts();
constexpr int kRestrictionCount = 9;

} // namespace ReportOffsets
