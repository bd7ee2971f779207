// The piecewise reader of one stored value (see LecturaValor.h).
#include "data/LecturaValor.h"

#include "data/AppError.h"

#include <sqlite3.h>

#include <algorithm>

// Opens the value read-only (flags 0) in the "main" schema, so a table of an attached database is
// never reached by this name alone.
LecturaValor::LecturaValor(sqlite3 *db, const QString &table, const QString &column, qint64 rowid) : db_(db) {
    const QByteArray t = table.toUtf8(), c = column.toUtf8();
    if (sqlite3_blob_open(db, "main", t.constData(), c.constData(), rowid, 0, &blob_) != SQLITE_OK) {
        QString msg = QString::fromUtf8(sqlite3_errmsg(db));
        // SQLite's "no such rowid: 4" says nothing a user can act on.
        if (msg.startsWith(QLatin1String("no such rowid")))
            msg = QStringLiteral("The row is no longer in the table: another program deleted or changed it.");
        // Leaving `blob_` null after closing keeps the destructor's `cerrar()` from closing the
        // handle a second time.
        sqlite3_blob_close(blob_); // a failed open may still hand back a handle
        blob_ = nullptr;
        throw AppError(msg);
    }
    total_ = sqlite3_blob_bytes(blob_);
    // An empty value needs no handle: `completo()` is already true (0 >= 0), so the first `leer`
    // returns false without reading.
    if (total_ == 0)
        cerrar();
}

LecturaValor::~LecturaValor() { cerrar(); }

void LecturaValor::cerrar() {
    if (blob_)
        sqlite3_blob_close(blob_);
    blob_ = nullptr;
}

bool LecturaValor::leer(QByteArray &destino, qint64 maximo) {
    if (completo())
        return false;
    // Takes at most what remains: with 10 MB in total, 8 MB read and `maximo` 4 MB, n is 2 MB.
    const qint64 n = std::min(maximo, total_ - leidos_);
    // A `maximo` of zero or less reads nothing and only reports whether bytes remain.
    if (n <= 0)
        return !completo();
    const qsizetype antes = destino.size();
    destino.resize(antes + qsizetype(n));
    const int rc = sqlite3_blob_read(blob_, destino.data() + antes, int(n), int(leidos_));
    if (rc != SQLITE_OK) {
        // `destino` shrinks back so it holds only the bytes of earlier, successful reads.
        destino.resize(antes);
        const QString msg = rc == SQLITE_ABORT
                                ? QStringLiteral("The row was changed or deleted while its value was being read.")
                                : QString::fromUtf8(sqlite3_errstr(rc));
        cerrar();
        throw AppError(msg);
    }
    leidos_ += n;
    if (completo())
        cerrar();
    return !completo();
}
