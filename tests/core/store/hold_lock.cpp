// Holds a database file the way another program can (a second client of the same user, a backup
// tool): opens it, takes an exclusive lock, says "locked" on stdout, and keeps the lock until its
// stdin closes or gives a line.
#include <sqlite3.h>

#include <cstdio>

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "usage: %s <database>\n", argv[0]);
        return 2;
    }
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(argv[1], &db, SQLITE_OPEN_READWRITE, nullptr) != SQLITE_OK)
        return 1;
    const char *const steps[] = { "PRAGMA locking_mode=EXCLUSIVE", "BEGIN EXCLUSIVE",
        "CREATE TABLE IF NOT EXISTS Held (x)", "INSERT INTO Held VALUES (1)" };
    for (const char *sql : steps) {
        if (sqlite3_exec(db, sql, nullptr, nullptr, nullptr) != SQLITE_OK) {
            std::fprintf(stderr, "%s: %s\n", sql, sqlite3_errmsg(db));
            return 1;
        }
    }
    std::printf("locked\n");
    std::fflush(stdout);
    char line[16];
    (void)std::fgets(line, sizeof line, stdin);
    sqlite3_exec(db, "ROLLBACK", nullptr, nullptr, nullptr);
    sqlite3_close(db);
    return 0;
}
