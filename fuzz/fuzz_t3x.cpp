// A previous-generation configuration file (.t3x) imported into a new configuration.
#include "core/app/CAppSettings.h"
#include "core/app/CDownloadLog.h"
#include "core/config/CBrivaneDoc.h"
#include "core/legacy/CT3xImport.h"
#include "core/session/CCoreSession.h"

#include "FuzzSupport.h"

#include <QFile>

#include <cstdio>
#include <cstdlib>

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size)
{
    FuzzSupport::init();
    // Runs once per process, before any document is opened. It keeps settings in the scratch
    // folder, turns auto-connect off, keeps the session static so it outlives every run, and
    // installs the import.
    static bool ready = [] {
        CAppSettings::setStoreFileForTesting(FuzzSupport::scratchFolder() + QStringLiteral("/settings.ini"));
        CBrivaneDoc::setAutoConnectAllowed(false);
        static CCoreSession session;
        CT3xImport::install();
        return session.start();
    }();
    // Aborting stops the fuzzer outright instead of letting every run pass while doing nothing.
    if (!ready) {
        std::fprintf(stderr, "No session for the import\n");
        std::abort();
    }
    const QString path = FuzzSupport::scratchFolder() + QStringLiteral("/old.t3x");
    {
        QFile out(path);
        if (!out.open(QIODevice::WriteOnly | QIODevice::Truncate))
            return 0;
        out.write(reinterpret_cast<const char*>(data), qint64(size));
    }
    {
        // The document is destroyed at the end of its scope, before the log is cleared.
        CBrivaneDoc doc;
        doc.openDocument(path);
    }
    CDownloadLog::instance().clear();
    return 0;
}
