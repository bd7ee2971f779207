// What the user types over the Table Data grid's column titles, turned into the WHERE and
// ORDER BY of the SELECT that reads the rows.
//
// A column's filter is one of these forms (the text is trimmed first):
//
//   text            the value's text contains `text`, ASCII letter case ignored
//   =v <>v <v <=v >v >=v   a comparison with v: a number when it reads as one, else text;
//                   the column's affinity then decides as in any SQL (an "=" with a number
//                   also finds that number stored as text)
//   a..b            between a and b, both included
//   v*              the text starts with v: a GLOB, which SQLite answers from an index
//                   on a TEXT column (case is then exact, as the index is)
//   /re/            matches the regular expression (the `regexp` function below)
//   !f              f does not hold (a NULL value holds no filter but NULL, so !f finds it)
//   NULL  !NULL     is NULL / is not NULL (any letter case)
//   ''              the empty text
//
// Every typed value is bound as a parameter; only quoted column names and fixed words go
// into the SQL text. A filter that cannot be read gives its reason instead of SQL, and
// the caller reads nothing new.
#pragma once

#include <QString>
#include <QVariant>

#include <map>
#include <vector>

struct sqlite3;
struct sqlite3_stmt;

enum class OrdenFiltro { Tabla, Ascendente, Descendente };

// Everything typed over one table: kept per table for the session.
struct FiltrosTabla {
    std::map<QString, QString> columnas; // column name → what was typed
    QString todas;                       // "Filter all columns"
    QString columnaOrden;                // sorted column, when `orden` is not Tabla
    OrdenFiltro orden = OrdenFiltro::Tabla;

    // True when some filter text is not blank.
    bool filtra() const;
    bool vacio() const { return !filtra() && orden == OrdenFiltro::Tabla; }
};

// A column as the builder needs it: its name and declared type (for its affinity).
struct ColumnaFiltro {
    QString nombre;
    QString tipoDeclarado;
};

// The type affinity SQLite gives a declared type.
enum class Afinidad { Texto, Numerica, Entera, Real, Ninguna };
Afinidad AfinidadDeTipo(const QString &tipoDeclarado);

// One column's filter as a condition over `columnaSQL` (a quoted name). The values are
// appended to `parametros` and referred to as ?N by their 1-based place there.
struct CondicionFiltro {
    QString sql;   // empty for a blank filter or an error
    QString error; // why the text cannot be read; empty when it can
};
CondicionFiltro CondicionDeFiltro(const QString &texto, const QString &columnaSQL, Afinidad afinidad,
                                  std::vector<QVariant> &parametros);

// The clauses for a whole table. Errors are by column name ("" for the all-columns
// filter); when there is any, `donde` is empty and nothing should be read.
struct ConsultaFiltrada {
    QString donde;                    // "WHERE …" or empty
    QString orden;                    // "ORDER BY …" or empty
    std::vector<QVariant> parametros; // bound as ?1, ?2, …
    std::map<QString, QString> errores;
    bool valida() const { return errores.empty(); }
};
// `clave` is the name the rows are addressed by (rowid, _rowid_, oid; empty when none):
// a sort takes it as the second key, so the order is total and an index on the column
// (which ends with the rowid) serves both. Filters and a sort naming a column the table
// no longer has are left out.
ConsultaFiltrada ConstruirFiltro(const FiltrosTabla &filtros, const std::vector<ColumnaFiltro> &columnas,
                                 const QString &clave);

// "SELECT count(*) FROM <table> <donde>": the rows the filters let through.
QString SqlCuentaFiltrada(const QString &tabla, const ConsultaFiltrada &consulta);

// Binds the values as ?1, ?2, … (QString as text, integers, doubles); false when SQLite
// refuses one.
bool EnlazarParametros(sqlite3_stmt *stmt, const std::vector<QVariant> &parametros);

// Registers `regexp(pattern, value)` on the connection, so `value REGEXP pattern` works in
// the filters and in the user's own SQL: QRegularExpression, compiled once per statement;
// NULL for a NULL value, an error for an invalid pattern.
void RegistrarRegexp(sqlite3 *db);
