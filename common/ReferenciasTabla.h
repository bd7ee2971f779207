// What emptying or dropping a table does to the rows of other tables that point at it
// through their foreign keys, counted before the user is asked.
//
// With foreign keys on, SQLite's DROP TABLE first deletes every row, so both operations
// act alike: ON DELETE CASCADE deletes the rows that point at a deleted row (and, in
// turn, the rows that point at those), SET NULL and SET DEFAULT change them, RESTRICT and
// NO ACTION make the statement fail while such rows exist. With foreign keys off nothing
// happens to them: they keep pointing at rows that are gone. The confirmation of Empty
// Table and Delete Table names these tables and rows in front of its usual question.
//
// Every name read from the database is quoted by the one helper for names (or for
// literals, where a pragma takes the name as a value), so no name changes what a count
// does.
#pragma once

#include <QString>
#include <QStringList>
#include <QVector>

class SqliteQuery;

// One foreign key of the database: `hija` (its columns `desde`) points at `padre` (its
// columns `hacia`; empty when the key names the parent's primary key).
struct ClaveForanea {
    QString hija;
    int id = 0;
    QString padre;
    QStringList desde, hacia;
    QString alBorrar; // "CASCADE", "SET NULL", "SET DEFAULT", "RESTRICT", "NO ACTION"
};

// What an operation does to the rows of one other table (for one kind of action).
struct EfectoReferencia {
    enum class Tipo {
        Borra,     // deleted by ON DELETE CASCADE
        Cambia,    // changed by ON DELETE SET NULL / SET DEFAULT
        Impide,    // RESTRICT / NO ACTION: the operation fails while these rows exist
        Huerfanas, // foreign keys off: the rows keep pointing at rows that are gone
        SinContar, // the rows could not be counted (`error` says why)
    };
    Tipo tipo = Tipo::Borra;
    QString tabla;
    QString accion; // the ON DELETE action, as the schema states it
    qint64 filas = 0;
    QString error;
};

struct EfectosReferencias {
    bool clavesActivas = false;
    // Other tables with a foreign key to the table, in name order.
    QStringList tablasQueReferencian;
    // Only effects on at least one row (and the counts that failed), in table order.
    QVector<EfectoReferencia> efectos;
};

// Every foreign key of the main schema's tables, by child table, key and column order.
QString SentenciaClavesForaneas();
// The primary-key columns of a table, in key order (what a foreign key without parent
// columns points at).
QString SentenciaClavePrimaria(const QString &tabla);

// The count statements of the effects of deleting every row of `tabla`, given the
// database's foreign keys (with parent columns filled in) and whether they are enforced:
// one per affected table and kind of action, in the order of the result's effects.
struct ConteoReferencia {
    EfectoReferencia::Tipo tipo;
    QString tabla;
    QString accion;
    QString sql; // SELECT count(*) …
};
QVector<ConteoReferencia> ConteosReferencias(const QString &tabla, const QVector<ClaveForanea> &claves,
                                             bool clavesActivas);

// Reads the foreign keys and counts the rows through the helper query. A count that
// fails becomes a SinContar effect; the operation is never held up by a count.
EfectosReferencias ContarEfectosReferencias(SqliteQuery &q, const QString &tabla);

// The confirmations of Empty Table and Delete Table: what they do to other tables, one
// sentence a line, then after a blank line the usual question ("Are you sure …?"), which
// stands alone when nothing else is touched.
QString PreguntaVaciarTabla(const QString &tabla, const EfectosReferencias &efectos);
QString PreguntaBorrarTabla(const QString &tabla, const EfectosReferencias &efectos);
