// The worker-thread row count (see ContadorFilas.h).
#include "data/ContadorFilas.h"

#include "data/AperturaSoloLectura.h"

#include <sqlite3.h>

#include <QMetaObject>

#include <mutex>
#include <thread>

// Shared by the owner and the worker through a shared_ptr. `m` guards `db` and `cancelado`, so
// cancelar() can interrupt the worker's connection only while it is open, and a worker that opens
// late still sees a cancel that came first.
struct ContadorFilas::Trabajo {
    std::thread hilo;
    std::mutex m;
    sqlite3 *db = nullptr; // the worker's connection while it is open
    bool cancelado = false;
};

ContadorFilas::ContadorFilas(SqliteConnection &conn) : conn_(conn) { conn_.registerDataSet(this); }

ContadorFilas::~ContadorFilas() {
    cancelar();
    conn_.unregisterDataSet(this);
}

bool ContadorFilas::contar(const QString &sql) {
    // Cancelling first raises the generation, so a result of the previous count already queued is
    // dropped.
    cancelar();
    sqlite3 *principal = conn_.handle();
    if (!principal || conn_.inTransaction())
        return false;
    const char *archivo = sqlite3_db_filename(principal, "main");
    // SQLite gives no name or an empty one for a database without a file, such as one in memory; a
    // second connection would open nothing of it.
    if (!archivo || !*archivo)
        return false;
    QByteArray ruta(archivo);
    int modo = SQLITE_OPEN_READONLY;
    if (conn_.openedReadOnly()) {
        // Opened so that no byte beside the file changes: the worker opens it the same way.
        const QString path = QString::fromUtf8(archivo);
        const AperturaSoloLectura apertura = ElegirAperturaSoloLectura(LeerEstadoArchivoBase(path));
        if (!apertura.rechazo.isEmpty())
            return false;
        ruta = UriSoloLectura(path, apertura).toUtf8();
        modo |= SQLITE_OPEN_URI;
    }
    auto t = std::make_shared<Trabajo>();
    // Tags this count; the queued delivery compares it with `generacion_` before doing anything.
    const quint64 gen = ++generacion_;
    const QByteArray texto = sql.toUtf8();
    QObject *receptor = &receptor_;
    t->hilo = std::thread([this, t, gen, ruta, modo, texto, receptor] {
        sqlite3 *db = nullptr;
        qint64 total = -1;
        QString error;
        int rc = sqlite3_open_v2(ruta.constData(), &db, modo, nullptr);
        if (rc == SQLITE_OK) {
            {
                std::lock_guard<std::mutex> lock(t->m);
                t->db = db;
                // A cancel that arrived before `db` was published interrupts the statement as soon
                // as the handle exists.
                if (t->cancelado)
                    sqlite3_interrupt(db);
            }
            sqlite3_busy_timeout(db, 5000);
            sqlite3_stmt *st = nullptr;
            rc = sqlite3_prepare_v2(db, texto.constData(), int(texto.size()), &st, nullptr);
            if (rc == SQLITE_OK) {
                rc = sqlite3_step(st);
                if (rc == SQLITE_ROW)
                    total = sqlite3_column_int64(st, 0);
            }
            // `total` stays -1 on any failure, including a statement that returns no row, so
            // SQLite's message is kept.
            if (total < 0)
                error = QString::fromUtf8(sqlite3_errmsg(db));
            sqlite3_finalize(st);
        } else {
            // A failed open may still hand back a handle that carries the message; without one,
            // only the result code can be described.
            error = QString::fromUtf8(db ? sqlite3_errmsg(db) : sqlite3_errstr(rc));
        }
        {
            // The handle is closed under the lock, so cancelar() never interrupts one already
            // closed.
            std::lock_guard<std::mutex> lock(t->m);
            t->db = nullptr;
            sqlite3_close(db);
            if (t->cancelado)
                return;
        }
        // The receiver outlives this thread: the counter joins it before it goes.
        QMetaObject::invokeMethod(
            receptor,
            [this, gen, total, error] {
                if (gen != generacion_)
                    return; // cancelled, or another count started, after this one ended
                // Joins this finished thread and drops `trabajo_` before the callbacks, so
                // contando() is false inside them and a callback may start a new count.
                terminar();
                if (total >= 0) {
                    if (listo)
                        listo(total);
                } else if (fallo) {
                    fallo(error);
                }
            },
            Qt::QueuedConnection);
    });
    trabajo_ = std::move(t);
    return true;
}

void ContadorFilas::terminar() {
    if (!trabajo_)
        return;
    if (trabajo_->hilo.joinable())
        trabajo_->hilo.join();
    trabajo_.reset();
}

void ContadorFilas::cancelar() {
    // Raised even with no work going, which also voids a delivery already queued.
    ++generacion_;
    if (!trabajo_)
        return;
    {
        std::lock_guard<std::mutex> lock(trabajo_->m);
        trabajo_->cancelado = true;
        if (trabajo_->db)
            sqlite3_interrupt(trabajo_->db);
    }
    terminar();
}

void ContadorFilas::terminarLectura() {
    if (!trabajo_)
        return;
    cancelar();
    // A later contar() or cancelar() raises the generation again, so `recontar` is then skipped.
    const quint64 gen = generacion_;
    QMetaObject::invokeMethod(
        &receptor_,
        [this, gen] {
            if (gen == generacion_ && recontar)
                recontar();
        },
        Qt::QueuedConnection);
}
