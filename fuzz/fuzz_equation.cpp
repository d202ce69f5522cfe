// Equation sets: the set's own file (.tk4equ, and the previous generation's .EQX,
// both archives), the controller's "equation.cfg", and equation lines as typed.
#include "core/equation/CEquation.h"
#include "core/equation/CEquationDoc.h"
#include "core/equation/EquationDeviceFile.h"
#include "core/equation/EquationSyntax.h"

#include "FuzzSupport.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    FuzzSupport::loadMetadata();
    if (size < 1)
        return 0;
    const QByteArray bytes(reinterpret_cast<const char*>(data + 1), qsizetype(size - 1));
    switch (data[0] % 4) {
    case 0:
    case 1: {
        CEquationDoc doc;
        QString error;
        QStringList notes;
        if (doc.readArchive(bytes, data[0] % 4 == 1, &error, &notes)) {
            // Every line read is checked again as the editor does on opening.
            for (const auto& line : doc.lines())
                doc.revalidate(*line);
            (void)doc.archiveBytes();
        }
        break;
    }
    case 2: {
        const EquationDeviceFile::Read read = EquationDeviceFile::read(bytes);
        if (read.ok)
            (void)EquationDeviceFile::compile(read.lines, read.disableAtDownload);
        break;
    }
    default: {
        // A typed line: the result type and register from the next two bytes, then
        // the expression.
        if (bytes.size() < 2)
            break;
        CEquationDoc doc;
        CEquation line;
        line.resultType = uint32_t(quint8(bytes.at(0)) % EquationSyntax::TypeCount);
        line.registerNumber = uint16_t(quint8(bytes.at(1)));
        if (doc.parseLine(line, QString::fromLatin1(bytes.mid(2))) == 0)
            doc.revalidate(line);
        break;
    }
    }
    return 0;
}
