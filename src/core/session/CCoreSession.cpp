/*
 * Keeps the default database open for the program's run and registers the last constructed session
 * in a file-local pointer. The parameter code cache reaches that database through a lambda handed
 * over in the constructor. start() loads the settings, locates and sets the data folder, and then
 * needs openDefaultDatabase() before loadMetadata(). It stops at the first failure, after the user
 * has been told.
 */
#include "core/session/CCoreSession.h"

#include "core/app/CAppSettings.h"
#include "core/app/CDataFolder.h"
#include "core/app/CUserInterface.h"
#include "core/db/CDbSQLite.h"
#include "core/db/CSqlStatement.h"
#include "core/editing/CParamCodeCache.h"
#include "core/model/CMetadata.h"

#include <QFileInfo>

namespace {
CCoreSession* g_session = nullptr;
}

CCoreSession::CCoreSession()
{
    // The lambda reads g_session on every call, so it yields null once the session is gone.
    g_session = this;
    CParamCodeCache::instance().setDbSource(
        []() -> CDbSQLite* { return g_session ? g_session->defaultDb() : nullptr; });
}

CCoreSession::~CCoreSession()
{
    // Only the registered session clears the pointer, so destroying an older one leaves a newer
    // registration in place.
    if (g_session == this)
        g_session = nullptr;
}

CCoreSession* CCoreSession::instance() { return g_session; }

bool CCoreSession::start()
{
    CAppSettings::active() = CAppSettings::load();
    const CDataFolder::Result found = CDataFolder::locateForThisMachine();
    if (!found.ok) {
        reportMessage(found.error);
        return false;
    }
    CDataFolder::setCurrent(found.folder);
    if (!openDefaultDatabase())
        return false;
    return loadMetadata();
}

bool CCoreSession::openDefaultDatabase()
{
    const QString path = CDataFolder::pathOf(CDataFolder::defaultConfigName());
    // A failed open or probe drops the handle, so the next round opens the file afresh.
    for (int attempt = 0; attempt < 5; ++attempt) {
        if (!m_db) {
            m_db = std::make_unique<CDbSQLite>();
            if (!QFileInfo::exists(path) || !m_db->openExisting(path, true)) {
                m_db.reset();
                continue;
            }
        }
        // The default file must answer before anything is built on it.
        try {
            auto stmt = m_db->newStatement(QStringLiteral("SELECT tarn4_revision FROM core_revisions;"));
            // A probe with no row throws nothing. The handle is kept, and the next round reruns
            // only the query on it.
            if (stmt->nextRow())
                return true;
        } catch (const CSqlPrepareError&) {
            m_db.reset();
        }
    }
    m_db.reset();
    reportMessage(QStringLiteral("Brivane is unable to communicate with its default files and will shutdown now."));
    return false;
}

bool CCoreSession::loadMetadata()
{
    QString problem;
    // Metadata that loads but reports a problem text also counts as failure.
    if (!m_db || !CMetadata::instance().load(*m_db, &problem) || !problem.isEmpty()) {
        reportMessage(QStringLiteral("Brivane is unable to communicate with its default files and will shutdown now."));
        return false;
    }
    return true;
}
