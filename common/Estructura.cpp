// Structure reads of a table (see Estructura.h).
#include "common/Estructura.h"

#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

namespace {

// Positions of sqlite_master's columns in SELECT *: type, name, tbl_name, rootpage, sql.
constexpr int kMasterName = 1;
// Read together with kMasterName by CargarTriggers, so each trigger's name and CREATE text come
// from the same SELECT * row; any query read through these positions must select every column in
// sqlite_master's order.
constexpr int kMasterSql = 4;

// Opens `sql` on the helper query from a clean state; the caller reads and closes.
void abrir(SqliteQuery &q, const QString &sql) {
    // Closing and clearing first means an open cursor or an earlier statement on the shared helper
    // query cannot mix into this one; after open the rows stay in the query for the caller to read
    // by position or name.
    q.close();
    q.clearSQL();
    q.setSQL(sql);
    q.open();
}

// Every value of one column of the open query, in row order.
QStringList columna(const SqliteQuery &q, const QString &campo) {
    QStringList out;
    // The field index is looked up once and reused for every row. The caller makes sure the column
    // exists: CargarIndices checks for "origin" before asking for it.
    const int f = q.fieldIndex(campo);
    for (int r = 0; r < q.recordCount(); ++r)
        out << q.cellAt(r, f).toString();
    return out;
}

// SQLite's own record of the column: whether it is the table's rowid key declared with
// AUTOINCREMENT. A missing table or column gives false.
bool autoincrementSegunSqlite(SqliteConnection &conn, const QString &tabla, const QString &campo) {
    // Without an open handle there is no schema to ask, so the answer is false rather than a call
    // on a null handle.
    if (!conn.handle())
        return false;
    // These byte arrays keep the UTF-8 copies alive for the whole call, which takes C strings.
    const QByteArray t = tabla.toUtf8();
    const QByteArray c = campo.toUtf8();
    int autoinc = 0;
    // A null database name lets SQLite search its schemas in its own order. Only the autoincrement
    // output is wanted, so the other out-pointers are null. An unknown table or column gives a
    // code other than SQLITE_OK, and then the flag is not trusted.
    const int rc = sqlite3_table_column_metadata(conn.handle(), nullptr, t.constData(), c.constData(),
                                                 nullptr, nullptr, nullptr, nullptr, &autoinc);
    return rc == SQLITE_OK && autoinc != 0;
}

} // namespace

// Closed first so a statement still open on the helper query is not active while this one runs;
// execSQL runs a statement that leaves no rows to read.
void EjecutarSentencia(SqliteQuery &q, const QString &sql) {
    q.close();
    q.setSQL(sql);
    q.execSQL();
}

QString SQLListaViews() { return QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'view' "); }

// Names are read by position because SQLListaViews selects every column. The query is closed
// before returning so the helper is free for the next caller.
QStringList NombresViews(SqliteQuery &q) {
    abrir(q, SQLListaViews());
    QStringList nombres;
    for (int r = 0; r < q.recordCount(); ++r)
        nombres << q.cellAt(r, kMasterName).toString();
    q.close();
    return nombres;
}

QString SQLNombresObjetos() { return QStringLiteral("SELECT name FROM sqlite_master"); }

// Only ends a transaction: true gives COMMIT, false gives ROLLBACK, and nothing here begins one.
QString SQLFinTransaccion(bool confirmar) { return confirmar ? QStringLiteral("COMMIT") : QStringLiteral("ROLLBACK"); }

// Type and name both go in as quoted literals, so a name with quotes or spaces still matches
// exactly. Only main's schema table is read, and only the first row's sql is taken; no matching
// row gives a null QString.
QString ObtenerSQLCreacion(SqliteQuery &q, const QString &nombre, const QString &tipo) {
    abrir(q, QStringLiteral("SELECT sql FROM main.sqlite_master WHERE type = ") + LiteralSQL(tipo) +
                 QStringLiteral(" AND name = ") + LiteralSQL(nombre) + QLatin1Char(' '));
    const QString sql = q.recordCount() > 0 ? q.cellAt(0, 0).toString() : QString();
    q.close();
    return sql;
}

// The bracket-quoted name keeps names with spaces or keywords usable. The alias "total" is what
// ContarRegistros reads back, so the two must change together.
QString SQLContarRegistros(const QString &tabla) {
    return QStringLiteral("SELECT COUNT(*) as total FROM ") + NombreSQL(tabla, EstiloNombre::Corchetes);
}

qint64 ContarRegistros(SqliteQuery &q, const QString &tabla) {
    abrir(q, SQLContarRegistros(tabla));
    const qint64 total = q.asInteger(QStringLiteral("total"));
    q.close();
    return total;
}

QVector<FilaCampo> CargarIndices(SqliteQuery &q, const QString &tabla, QVector<TIndice> &indices) {
    indices.clear();
    q.close();

    // Names and origins first: the helper query is reused for each index's columns.
    abrir(q, SqliteConnection::indexListSql(tabla));
    // Both lists are copied out before the loop, because every index_info query below replaces the
    // helper query's rows.
    const QStringList nombresPragma = columna(q, QStringLiteral("name"));
    const QStringList origenesPragma = q.fieldIndex(QStringLiteral("origin")) >= 0
                                           ? columna(q, QStringLiteral("origin"))
                                           : QStringList();
    q.close();

    QVector<FilaCampo> filas;
    for (int i = nombresPragma.size() - 1; i >= 0; --i) {
        const QString &nombre = nombresPragma.at(i);
        FilaCampo fila{nombre, {}};
        abrir(q,
              QStringLiteral("PRAGMA index_info(") + NombreSQL(nombre, EstiloNombre::Corchetes) + QStringLiteral(") "));
        const QStringList columnas = columna(q, QStringLiteral("name"));
        q.close();
        if (!columnas.isEmpty()) {
            // The columns are joined by commas: an index on (x, y) gives "x,y". That whole text is
            // the Campos that EsCampoUnique compares with a single column name, so a multi-column
            // index never marks a field unique.
            const QString campos = QuitarUltimaComa(columnas.join(QLatin1Char(',')));
            fila.cells << campos;
            indices.append(TIndice{nombre, campos, origenesPragma.value(i)});
        }
        // The row is added even when the index reports no column, so the list shows the name with
        // no cell, while indices leaves that index out.
        filas.append(fila);
    }
    return filas;
}

// The whole Campos text is compared with the field, ignoring case. An index on "ID" makes field
// "id" unique; one on "a,b" makes neither a nor b unique.
bool EsCampoUnique(const QVector<TIndice> &indices, const QString &campo) {
    const QString buscado = campo.toLower();
    for (const TIndice &i : indices)
        if (i.Origen == QLatin1String("u") && i.Campos.toLower() == buscado)
            return true;
    return false;
}

// Only key columns are asked, since SQLite reports AUTOINCREMENT only for the rowid key; the first
// match ends the scan.
bool TablaConAutoincrement(SqliteConnection &conn, const QString &tabla) {
    for (const ColumnInfo &c : conn.tableInfo(tabla))
        if (c.pk != 0 && autoincrementSegunSqlite(conn, tabla, c.name))
            return true;
    return false;
}

bool EsCampoAutoincrement(SqliteConnection &conn, const QString &tabla, const QString &campo) {
    return autoincrementSegunSqlite(conn, tabla, campo);
}

ListaCampos CargarCampos(SqliteConnection &conn, const QString &tabla, const QVector<TIndice> &indices) {
    const QVector<ColumnInfo> columnas = conn.tableInfo(tabla);
    bool conAutoincrement = false;
    for (const ColumnInfo &c : columnas)
        if (c.pk != 0 && autoincrementSegunSqlite(conn, tabla, c.name))
            conAutoincrement = true;

    ListaCampos campos;
    campos.reserve(columnas.size());
    for (const ColumnInfo &c : columnas) {
        TCampo campo;
        campo.Nombre = c.name;
        campo.Tipo = c.type;
        campo.Default = c.dfltValue;
        // notnull is 0 or 1, so Null is true exactly when the column accepts NULL. pk is the
        // column's position in the key, and 0 when it is not a key, so any non-zero value marks a
        // key column.
        campo.Null = c.notnull == 0;
        campo.PrimaryKey = c.pk != 0;
        // A field is flagged only if it is a key column and SQLite reports that column itself as
        // AUTOINCREMENT.
        campo.AutoIncrement = conAutoincrement && c.pk != 0 && EsCampoAutoincrement(conn, tabla, c.name);
        // indices must come from CargarIndices for this same table; indexes from another table
        // would give wrong Unique flags.
        campo.Unique = EsCampoUnique(indices, c.name);
        FilaCampo fila = campo.fila();
        fila.cargarDefault(c.dfltValue);
        campos.append(fila);
    }
    return campos;
}

// tbl_name is compared as a quoted literal. Each row's name and CREATE text are read by position
// from the SELECT * columns.
QVector<FilaCampo> CargarTriggers(SqliteQuery &q, const QString &tabla) {
    abrir(q, QStringLiteral("SELECT * FROM sqlite_master WHERE type = 'trigger' AND tbl_name = ") + LiteralSQL(tabla) +
                 QLatin1Char(' '));
    QVector<FilaCampo> filas;
    for (int r = 0; r < q.recordCount(); ++r)
        filas.append(FilaCampo{q.cellAt(r, kMasterName).toString(), {q.cellAt(r, kMasterSql).toString()}});
    q.close();
    return filas;
}
