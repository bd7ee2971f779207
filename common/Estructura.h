// Reading a table's structure: its CREATE text, row count, indexes, fields and
// triggers, in the forms the structure view and the schema editing work with.
//
// Everything here runs through the helper query the caller owns (close, set the one
// statement, open, read, close) or asks the connection directly; nothing touches a
// window, so the main window fills its lists from the results and tests check them
// without one. Names always travel into SQL quoted, so any table name works.
#pragma once

#include "common/UTipos.h"

#include <QString>
#include <QVector>

class SqliteConnection;
class SqliteQuery;

// Runs a statement that returns no rows through the helper query.
void EjecutarSentencia(SqliteQuery &q, const QString &sql);

// The schema rows of the database's views (every column of sqlite_master), for the views list.
QString SQLListaViews();
// The names of every schema object (tables, views, indexes, triggers), compared by the caller
// so a typed name never becomes part of a statement.
QString SQLNombresObjetos();
// The statement that ends the open transaction: COMMIT to keep its changes, ROLLBACK to drop them.
QString SQLFinTransaccion(bool confirmar);

// The stored CREATE text (sqlite_master.sql) of a table, view, index or trigger, compared
// by exact name; the empty text when there is none.
QString ObtenerSQLCreacion(SqliteQuery &q, const QString &nombre);

// The table's row count.
qint64 ContarRegistros(SqliteQuery &q, const QString &tabla);
// The statement ContarRegistros runs, for a count made elsewhere (ContadorFilas).
QString SQLContarRegistros(const QString &tabla);

// Loads the table's indexes: `indices` is replaced by one record per index that has
// columns, and the result holds the rows of the Indexes list (caption = index name, one
// cell with its columns joined by ",", no cell when the index reports no column), in
// the reverse of PRAGMA index_list's order.
QVector<FilaCampo> CargarIndices(SqliteQuery &q, const QString &tabla, QVector<TIndice> &indices);

// The table's field list (PRAGMA table_info) with the Unique and Autoincrement flags;
// `indices` must hold the same table's indexes. The Default cell holds the pragma's
// text exactly; each row also carries it as its loaded default (see FilaCampo).
ListaCampos CargarCampos(SqliteConnection &conn, const QString &tabla, const QVector<TIndice> &indices);

// The table's triggers as list rows: caption = trigger name, one cell = its CREATE text.
QVector<FilaCampo> CargarTriggers(SqliteQuery &q, const QString &tabla);

// True when the field alone carries a UNIQUE constraint (an index SQLite made for that
// constraint, on that one column). Indexes made with CREATE INDEX do not count: they
// stay indexes and are not turned into constraints.
bool EsCampoUnique(const QVector<TIndice> &indices, const QString &campo);

// True when the table was declared with AUTOINCREMENT (on its INTEGER PRIMARY KEY).
bool TablaConAutoincrement(SqliteConnection &conn, const QString &tabla);
// True only for the table's INTEGER PRIMARY KEY column when it was declared AUTOINCREMENT.
bool EsCampoAutoincrement(SqliteConnection &conn, const QString &tabla, const QString &campo);

