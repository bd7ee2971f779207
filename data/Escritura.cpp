/*
 * Runs one write with bound values and reports the rows it changed. ejecutarEscritura checks the
 * connection and the file, prepares only the first statement of the text, and binds each Cell
 * through vincularCelda in order from parameter 1. It then steps the statement to its end and
 * writes a log line with the change count, or with -1 and the error text before rethrowing. A
 * failed bind throws from vincularCelda and is logged the same way.
 */
#include "data/Escritura.h"

#include "data/AppError.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <QElapsedTimer>
#include <sqlite3.h>

void vincularCelda(sqlite3 *db, sqlite3_stmt *stmt, int index, const Cell &c) {
    int rc = SQLITE_OK;
    switch (c.type) {
    case CellType::Null: rc = sqlite3_bind_null(stmt, index); break;
    case CellType::Integer: rc = sqlite3_bind_int64(stmt, index, c.integer); break;
    case CellType::Real: rc = sqlite3_bind_double(stmt, index, c.real); break;
    case CellType::Text:
        // A null pointer would bind NULL; the empty text must stay text.
        rc = sqlite3_bind_text(stmt, index, c.data ? c.data : "", c.size, SQLITE_TRANSIENT);
        break;
    case CellType::Blob:
        // A zero-length BLOB goes through sqlite3_bind_zeroblob, so it binds as an empty BLOB
        // whatever `c.data` holds.
        rc = c.size == 0 ? sqlite3_bind_zeroblob(stmt, index, 0)
                         : sqlite3_bind_blob(stmt, index, c.data, c.size, SQLITE_TRANSIENT);
        break;
    }
    if (rc != SQLITE_OK)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
}

int ejecutarEscritura(SqliteConnection &conn, const QString &sql, const std::vector<Cell> &valores) {
    if (!conn.connected())
        throw AppError(QStringLiteral("Database is not open"));
    QElapsedTimer reloj;
    reloj.start();
    try {
        conn.comprobarArchivo();
        sqlite3 *db = conn.handle();
        Sentencia stmt = prepararPrimera(db, sql);
        conn.antesDeEscribir();
        int index = 1;
        for (const Cell &c : valores)
            vincularCelda(db, stmt.get(), index++, c);
        int rc;
        // With count_changes on, a write returns a row with its count before it ends.
        while ((rc = sqlite3_step(stmt.get())) == SQLITE_ROW) {
        }
        terminarSentencia(db, stmt, rc);
        // Read after the statement has ended and before the log line, so it counts this
        // statement's rows. The undo history reads a 0 here as a guarded row that no longer
        // matched.
        const int cambios = sqlite3_changes(db);
        conn.registro().anotar(sql, valores, cambios, QString(), reloj.elapsed());
        return cambios;
    } catch (const AppError &e) {
        conn.registro().anotar(sql, valores, -1, e.texto(), reloj.elapsed());
        throw;
    }
}
