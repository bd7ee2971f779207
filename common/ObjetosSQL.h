// The statements behind the index, trigger and view dialogs and their drop and show
// commands: CREATE INDEX, CREATE TRIGGER, CREATE VIEW, the three DROPs and the SELECT
// that opens a view.
//
// Their look is fixed (users see the index statement before it runs, and the stored
// trigger and view texts keep it), so they are built here, away from any window, and
// compared byte for byte in tests. Names typed by the user or read from the database
// stay bare when SQLite reads them bare and are quoted otherwise, so a name with a
// blank, a quote or a keyword still means exactly that object.
#pragma once

#include <QString>
#include <QStringList>

// "CREATE [UNIQUE ]INDEX name ON table (a ASC, b ASC) " and, when `conflicto` is not
// empty, " ON CONFLICT " + conflicto (one of ROLLBACK, ABORT, FAIL, IGNORE, REPLACE).
QString ArmarCreateIndex(const QString &tabla, const QString &nombre, bool unico, const QStringList &columnas,
                         const QString &conflicto);

// "CREATE [TEMPORARY ]TRIGGER name timing event [a,b ]ON table " + CR + body. The columns
// are written only for the event "UPDATE OF"; timing and event are the dialog's fixed
// words and go in as they are, empty or not, for the database to judge.
QString ArmarCreateTrigger(const QString &tabla, const QString &nombre, const QStringList &columnas, bool temporal,
                           const QString &cuerpo, const QString &evento, const QString &momento);

// "CREATE [TEMPORARY ]VIEW name AS " + CR + the statement exactly as typed.
QString ArmarCreateView(const QString &nombre, const QString &sentencia, bool temporal);

// "DROP INDEX [name] ", "DROP TRIGGER main.[name] ", "DROP VIEW main.[name] ". Triggers
// and views are listed from the main database, and a TEMP one of the same name would
// otherwise be the one dropped.
QString ArmarDropIndex(const QString &nombre);
QString ArmarDropTrigger(const QString &nombre);
QString ArmarDropView(const QString &nombre);

// "SELECT * FROM main.name " (with its trailing blank): the rows of a view of the main
// database, not of a TEMP view that shadows it.
QString ArmarSelectView(const QString &nombre);
