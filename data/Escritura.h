// One write with bound values, as the table grid and its undo run them: the file checked
// first (SqliteConnection::comprobarArchivo), the statement stepped to its end, the rows
// it changed returned, and a line left in the connection's statement log either way.
#pragma once

#include "data/RowStore.h"

#include <QString>
#include <vector>

class SqliteConnection;
struct sqlite3;
struct sqlite3_stmt;

// Binds `c` to parameter `index`; the empty text stays text, an empty BLOB a BLOB.
void vincularCelda(sqlite3 *db, sqlite3_stmt *stmt, int index, const Cell &c);
// Runs the first statement of `sql` with `valores` bound in order; returns
// sqlite3_changes. Throws AppError with SQLite's message.
int ejecutarEscritura(SqliteConnection &conn, const QString &sql, const std::vector<Cell> &valores);
