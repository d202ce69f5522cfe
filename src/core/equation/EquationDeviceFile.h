#pragma once

#include "core/equation/CEquation.h"

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <vector>

// The controller's binary equation file ("equation.cfg"): a header, one 50-byte
// record per line, the constants and the parameters the lines read.
namespace EquationDeviceFile {

constexpr int kHeaderSize = 30;
constexpr int kRecordSize = 50;
constexpr int kReferenceSize = 103;
constexpr int kMaxConstantsSize = 1000;
constexpr int kMaxTotalSize = 12000;
// The reader takes the whole file into a buffer of this size.
constexpr int kReadBufferSize = 80000;

using Lines = std::vector<std::unique_ptr<CEquation>>;

struct Compiled {
    QByteArray bytes; // empty when refused
    QString error; // the refusal's message
    int constantsSize = 0;
    int totalSize = 0;
};
Compiled compile(const Lines& lines, bool disableAtDownload);

struct Read {
    bool ok = false;
    QString error;
    QStringList notes; // one per reference that names no parameter
    Lines lines;
    bool disableAtDownload = false;
};
Read read(const QByteArray& bytes);

} // namespace EquationDeviceFile
