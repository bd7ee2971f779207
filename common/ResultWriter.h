// The result writer behind "Save as XML", "Save as HTML" and "Save as Text": it writes
// the rows of a query to a file in one of three fixed layouts.
//
// The file is a list of items, each followed by CR LF; an item may itself hold LF
// characters (the XML and HTML layouts put one after every tag line). The layouts are
// kept exactly as files written by earlier versions look, odd HTML head included,
// because users' scripts read them. Every file is valid UTF-8 (a value stored as other
// bytes, Latin-1 text say, is decoded with the replacement character, as the grids show
// it), and the XML one is well-formed: column names that are not XML names are mended
// (see nombreXml) and characters XML cannot hold are written as visible stand-ins.
// Rows are read straight from the query's row store and written through a buffer, so a
// large result is never copied in memory; the query's current row is not touched. A
// result the store holds only in part (its reading was stopped, or reached the memory
// ceiling) is written whole all the same: the statement runs again and its rows go
// straight to the file. The file is replaced only when every byte was written, so an
// error never leaves half a file behind.
#pragma once

#include <QDate>
#include <QString>
#include <functional>

class SqliteQuery;

class ResultWriter {
public:
    // Layout by first letter, any case: X = XML, H = HTML, anything else = text.
    QString OutputType = QStringLiteral("textfile");
    // Inline styles of the HTML table, header cells and data cells.
    QString TableClass = QStringLiteral(
        "font-size: 11px;font-family: Verdana; ;padding:3px; border: 1px solid black; width: 100%;");
    QString HeaderClass = QStringLiteral("font-weight: bold;");
    QString CellClass = QStringLiteral("padding:3px;");
    // Between the columns of the text layout.
    QString FieldSeparator = QStringLiteral(";");
    // The name the XML root and the HTML title give the result.
    QString NombreResultado = QStringLiteral("LQuerySQL");
    // The CreationDate text; when unset, today in the user's short date form.
    std::function<QString()> fechaCreacion;

    // Called now and then while a save runs, with the rows read or written so far; it
    // may throw (an AppError saying why) to stop the save, and then no file is written.
    std::function<void(qint64 filas)> progreso;

    // Writes every row of `query` to `path` in the chosen layout, replacing the file.
    // A query that is not open is opened first (its statement runs again); one still
    // being read is read to its end first; one stopped or capped runs again (a statement
    // that changes data is not, and the save fails saying so). Errors (the query's, the
    // file's) throw AppError; then no file is written or changed.
    void Guardar(SqliteQuery &query, const QString &path) const;

    // A column name as an XML element name: every character a name cannot hold under
    // either edition of XML 1.0 in use (and the colon) becomes "_", and "_" goes before
    // a name that cannot start as it does ("1x" gives "_1x"). A valid name comes back
    // unchanged.
    static QString nombreXml(const QString &name);

    // `date` in the user's short date form.
    static QString fechaCorta(const QDate &date);

private:
    void avanzar(qint64 filas) const;
};
