// Reading one stored text or BLOB value piece by piece.
//
// A value of megabytes is not read when its table is opened (the grid keeps only its
// start); the window that shows it whole reads it through a LecturaValor, a few
// megabytes at a time between repaints, so the window is on screen at once and the
// program never stops answering. The value is read from the database file as SQLite
// stores it, through an incremental BLOB handle, without going through a statement
// that would copy it whole first.
#pragma once

#include <QByteArray>
#include <QString>

struct sqlite3;
struct sqlite3_blob;

class LecturaValor {
public:
    // Opens the value of `column` in the row of main.`table` whose rowid is `rowid`.
    // Throws AppError when it cannot: the row is no longer there, or SQLite's message
    // (the value is no longer text or a BLOB, say).
    LecturaValor(sqlite3 *db, const QString &table, const QString &column, qint64 rowid);
    ~LecturaValor();
    LecturaValor(const LecturaValor &) = delete;
    LecturaValor &operator=(const LecturaValor &) = delete;

    // Bytes of the whole value, and how many have been read so far.
    qint64 total() const { return total_; }
    qint64 leidos() const { return leidos_; }
    bool completo() const { return leidos_ >= total_; }

    // Appends up to `maximo` further bytes to `destino`; returns true while bytes remain.
    // The handle closes once the value is whole, so no read lock is held while the value
    // is only being looked at. Throws AppError when the row changed or went meanwhile.
    bool leer(QByteArray &destino, qint64 maximo);

private:
    void cerrar();

    sqlite3 *db_;
    sqlite3_blob *blob_ = nullptr;
    qint64 total_ = 0;
    qint64 leidos_ = 0;
};
