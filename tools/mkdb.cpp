// brivane-mkdb OUT.dat SCRIPT.sql...
// Runs the scripts in order into a new database written beside OUT and renamed
// over it only when every script succeeded, so a broken script never leaves a
// half-built default file behind.
#include <cstdio>
#include <fstream>
#include <sqlite3.h>
#include <sstream>
#include <string>

int main(int argc, char** argv)
{
    if (argc < 2) {
        std::fprintf(stderr, "usage: brivane-mkdb OUT.dat SCRIPT.sql...\n");
        return 2;
    }
    const std::string out = argv[1];
    const std::string tmp = out + ".tmp";
    std::remove(tmp.c_str());

    sqlite3* db = nullptr;
    if (sqlite3_open(tmp.c_str(), &db) != SQLITE_OK) {
        std::fprintf(stderr, "brivane-mkdb: cannot create %s\n", tmp.c_str());
        return 1;
    }
    sqlite3_exec(db, "PRAGMA journal_mode=OFF; PRAGMA synchronous=OFF;", nullptr, nullptr, nullptr);
    for (int i = 2; i < argc; ++i) {
        std::ifstream in(argv[i], std::ios::binary);
        if (!in) {
            std::fprintf(stderr, "brivane-mkdb: cannot read %s\n", argv[i]);
            sqlite3_close(db);
            std::remove(tmp.c_str());
            return 1;
        }
        std::stringstream ss;
        ss << in.rdbuf();
        char* err = nullptr;
        if (sqlite3_exec(db, ss.str().c_str(), nullptr, nullptr, &err) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", argv[i], err ? err : "error");
            sqlite3_free(err);
            sqlite3_close(db);
            std::remove(tmp.c_str());
            return 1;
        }
    }
    sqlite3_exec(db, "VACUUM;", nullptr, nullptr, nullptr);
    if (sqlite3_close(db) != SQLITE_OK || std::rename(tmp.c_str(), out.c_str()) != 0) {
        std::fprintf(stderr, "brivane-mkdb: cannot write %s\n", out.c_str());
        std::remove(tmp.c_str());
        return 1;
    }
    return 0;
}
