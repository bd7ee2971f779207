// Changing a table's columns by rebuilding it: the statements that copy the rows into a
// temporary table made from the new field list, drop and create the table again and
// copy the rows back, all inside one transaction; and what keeps the rebuild from
// losing anything the user did not ask to lose:
//   - a renamed column is renamed by SQLite itself first (ALTER TABLE … RENAME COLUMN),
//     which rewrites every trigger, view, index and child table's REFERENCES that names
//     it; a change that only renames is done that way alone, without a rebuild. When
//     SQLite refuses (an object of the schema no longer works, say), the program's own
//     scanner renames the column in the table's indexes and triggers and in the views
//     and triggers that name the table;
//   - the table's indexes and triggers are read before and made again afterwards; those
//     that cannot be made again are named to the user after the commit, and so is every
//     other trigger or view of the schema that worked before and fails now;
//   - parts of the table's definition the field list cannot express are named before
//     anything runs, so the user can decline;
//   - foreign keys are switched off around the rebuild (so dropping the table deletes
//     no child rows) and checked before the commit, whether they are enforced or not;
//   - the AUTOINCREMENT counter survives, so ids of deleted rows are not handed out again;
//   - every name is quoted where it is not an ordinary identifier.
//
// The main window asks the questions and reloads its views; everything that touches
// the database is here, tested without a window.
#pragma once

#include "common/UTipos.h"

#include <QMap>
#include <QString>
#include <QStringList>
#include <functional>

class SqliteConnection;
class SqliteQuery;

enum class CambioCampos { Agregar, Editar, Borrar };

struct PlanReconstruccion {
    CambioCampos cambio = CambioCampos::Agregar;
    QString tabla;      // the table being changed
    QString intermedia; // the temporary copy: ten random capitals, "_", the table's name
    ListaCampos campos; // the field list the table is rebuilt from
    QStringList origen;  // columns read from the table
    QStringList destino; // the columns they go to, position by position
    // Columns renamed by an edit (old name lower-cased → new name) and dropped columns.
    QMap<QString, QString> renombradas;
    QStringList borradas;
    // An edit that changes nothing but column names: done by ALTER TABLE … RENAME COLUMN
    // alone, which keeps everything the field list cannot express.
    bool soloRenombre = false;
};

// The plan of a change, from the field list before it and after it:
//   Agregar: the old columns are copied as they are (the new one gets its default);
//   Editar:  the old columns go, by position, to the first as many new ones;
//   Borrar:  the columns left are copied.
// `prefijo` names the temporary table; empty gives ten random capitals.
PlanReconstruccion ArmarPlanReconstruccion(CambioCampos cambio, const QString &tabla, const ListaCampos &antes,
                                           const ListaCampos &despues, const QString &prefijo = QString());

// The rebuild's statements, in order, without the transaction around them: create the
// temporary table, copy into it, drop the table, create it, copy back, drop the copy.
QStringList SentenciasReconstruccion(const PlanReconstruccion &plan);

// What a table's stored CREATE text holds that a field list cannot express (being a
// virtual table, CHECK, foreign keys, COLLATE, multi-column UNIQUE, conflict clauses,
// generated columns, WITHOUT ROWID, STRICT), one description each, in that order;
// empty when nothing.
QStringList PartesNoExpresables(const QString &createTable);
// The question asked before a rebuild that would lose those parts.
QString PreguntaPartesPerdidas(const QString &tabla, const QStringList &partes);

// An index's stored CREATE text made to fit the rebuilt table: renamed columns renamed
// wherever the index names them. Empty, with `motivo` set, when the index names a
// dropped column.
QString ReescribirIndice(const QString &createIndex, const PlanReconstruccion &plan, QString *motivo = nullptr);

// A trigger's or view's stored CREATE text with the renamed columns of the plan's table
// renamed where the text names them as that table's: bare, or qualified by the table's
// name, an alias given to it, or (in a trigger of the table, `deLaTabla`) NEW and OLD.
// Names qualified by anything else, functions, collations and aliases defined in the
// text are left alone. Unchanged when nothing is renamed.
QString ReescribirReferencias(const QString &create, const PlanReconstruccion &plan, bool deLaTabla);

struct ResultadoReconstruccion {
    bool hecho = false; // committed
    QString error;      // why not, for the user (SQLite's message or the check's report)
    // After a commit: one line per index, trigger or view that could not be kept.
    QStringList noConservados;
    // Only from EjecutarRenombre: SQLite refused the rename itself (not a lock or an open
    // transaction), so a rebuild may still do it.
    bool sinAlterTable = false;
};

// An edit that only renames columns (plan.soloRenombre), by ALTER TABLE … RENAME COLUMN
// in one transaction: triggers, views, indexes and the foreign keys of child tables
// follow the new names, and nothing else of the table changes. Never throws for a
// database error.
ResultadoReconstruccion EjecutarRenombre(SqliteConnection &conn, SqliteQuery &q, const PlanReconstruccion &plan);

// Runs the rebuild in one transaction through the helper query. `antesDeCrear` is
// called with the first statement before anything runs (the add shows it to the user). Never
// throws for a database error: on any error the transaction is rolled back (only when
// this rebuild began it) and the result says why.
ResultadoReconstruccion EjecutarReconstruccion(SqliteConnection &conn, SqliteQuery &q, const PlanReconstruccion &plan,
                                               const std::function<void(const QString &)> &antesDeCrear = {});

// The message shown after a committed rebuild that could not keep everything.
QString MensajeNoConservados(const QString &tabla, const QStringList &noConservados);
