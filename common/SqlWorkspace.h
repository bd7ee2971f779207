// The SQL panel's pieces that need no window: deciding whether a text returns rows,
// the one-line statement text a run sends, the session history file, and reading and
// writing the SQL files the editor opens and saves.
#pragma once

#include <QString>
#include <QStringList>

// True when the text is taken as a row-returning statement: after lower-casing ASCII
// letters and removing leading and trailing characters of code 32 or less, one of
// "select", "pragma", "explain", "analyze" starts at the first or second character.
// Deliberately textual: "(select 1)" counts, a WITH or VALUES query does not.
bool EsConsulta(const QString &sql);

// The statement text of a run, which is also its history entry: each line with its
// leading and trailing blanks (code 32 or less) removed and followed by one space, all on
// one line. No lines give "". The joined text means what the typed lines meant: a "--"
// comment becomes a block comment, so it cannot swallow the lines after it, and quoted
// text spanning lines (a string literal, a quoted name) keeps its line breaks and blanks
// as typed. Quotes and comments are found as SQLite finds them.
QString TextoSentencia(const QStringList &lineas);
// A text cut into lines as the SQL editor gives them: CR LF, CR and LF each end a line,
// an empty text has no lines and a text ending in a line break has an empty last line.
QStringList LineasDeTexto(const QString &texto);
// The same for a UTF-8 text (the editor's), or a null string when that line would take
// `maxBytes` bytes or more in UTF-8. A long text is judged on its start first: a script
// of megabytes is not written out on one line only to be thrown away.
QString TextoSentenciaSiCabe(const QByteArray &utf8, int maxBytes);

// Whether a run shows the text's rows: the textual rule of EsConsulta, or a first
// statement that returns result columns (WITH … SELECT, VALUES, INSERT … RETURNING).
bool MuestraFilas(const QString &texto, int columnas);
// What the user is told after a run whose text held `restantes` statements after the
// first (which only runs); empty for none.
QString AvisoNoEjecutadas(int restantes);

// Replaces the list by the lines of the history file when it exists (a line ends at CR,
// LF or CR LF; a final line break adds no empty entry); otherwise leaves it alone.
// Throws AppError with the system's text when the file exists but cannot be read.
void CargarHistorial(QStringList &lista, const QString &path);
// Writes the first min(size, limite) entries, newest first, each ended by CR LF, in
// UTF-8, replacing the file. A line break inside an entry (from a literal that spanned
// lines) is written as a blank, since each line of the file is one entry. An empty list writes nothing (an existing file is kept).
// Throws AppError with the system's text; a failed write leaves the old file as it was.
void GuardarHistorial(const QStringList &lista, const QString &path, int limite);

// The character encoding of an SQL file.
enum class CodificacionSQL { Utf8, Latin1 };

// An SQL file as read: its text with every line break turned into LF (what the editor
// holds), the line-break style it used and its encoding, so saving it again keeps both.
struct ArchivoSQL {
    QString texto;
    QString saltoLinea = QStringLiteral("\r\n");
    CodificacionSQL codificacion = CodificacionSQL::Utf8;
};

// Reads an SQL file: as UTF-8 when its bytes are valid UTF-8, otherwise as Latin-1
// (every byte one character, so the text goes back byte for byte). The style is the
// file's first line break (CR LF when it has none). Throws AppError with the system's
// text.
ArchivoSQL LeerArchivoSQL(const QString &path);

// The whole content of a file; a file that cannot be read throws AppError with the
// system's reason.
QByteArray LeerArchivoEntero(const QString &path);
// Writes the lines joined by `saltoLinea` (no break after the last line) in the given
// encoding, replacing the file. Text that Latin-1 cannot hold is written in UTF-8
// instead, so no character is lost; the encoding used is returned. Throws AppError
// with the system's text; on an error the file is left as it was.
CodificacionSQL EscribirArchivoSQL(const QString &path, const QStringList &lineas,
                                   const QString &saltoLinea = QStringLiteral("\r\n"),
                                   CodificacionSQL codificacion = CodificacionSQL::Utf8);
