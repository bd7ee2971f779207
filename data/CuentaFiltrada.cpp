// Counts on a thread and connection of their own (see CuentaFiltrada.h).
#include "data/CuentaFiltrada.h"

#include "data/AppError.h"
#include "data/SqliteQuery.h"

#include <QMetaObject>
#include <sqlite3.h>

namespace {

// A nonzero return makes SQLite stop the step it is running, so setting the flag ends the count
// within about 1000 virtual machine instructions.
int alProgreso(void *p) { return static_cast<const std::atomic<bool> *>(p)->load() ? 1 : 0; }

// Prepares and binds the statement, then steps it once; any failure throws AppError with SQLite's
// message. The count is column 0 of the first row.
qint64 contarUna(sqlite3 *db, const QString &sql, const std::vector<QVariant> &parametros) {
    Sentencia s = prepararPrimera(db, sql);
    if (!EnlazarParametros(s.get(), parametros))
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    const int rc = sqlite3_step(s.get());
    if (rc != SQLITE_ROW)
        throw AppError(QString::fromUtf8(sqlite3_errmsg(db)));
    return sqlite3_column_int64(s.get(), 0);
}

} // namespace

CuentaFiltrada::CuentaFiltrada(SqliteConnection &conn) : conn_(conn) { conn_.registerDataSet(this); }

CuentaFiltrada::~CuentaFiltrada() {
    cancelar();
    conn_.unregisterDataSet(this);
}

std::pair<qint64, qint64> CuentaFiltrada::contar(sqlite3 *db, const QString &tabla, const ConsultaFiltrada &consulta,
                                                 const std::atomic<bool> *cancelado) {
    if (cancelado)
        sqlite3_progress_handler(db, 1000, alProgreso, const_cast<std::atomic<bool> *>(cancelado));
    // Removes the handler when contar() ends, even when contarUna throws, so the connection keeps
    // no pointer to the flag.
    struct Quitar {
        sqlite3 *db;
        bool activo;
        ~Quitar() {
            if (activo)
                sqlite3_progress_handler(db, 0, nullptr, nullptr);
        }
    } quitar{db, cancelado != nullptr};
    const qint64 filtradas = contarUna(db, SqlCuentaFiltrada(tabla, consulta), consulta.parametros);
    // With no WHERE text, the filtered count is the total; for example, 500 rows give {500, 500}
    // from one scan instead of two.
    const qint64 total = consulta.donde.isEmpty() ? filtradas
                                                  : contarUna(db, SqlCuentaFiltrada(tabla, ConsultaFiltrada()), {});
    return {filtradas, total};
}

void CuentaFiltrada::iniciar(const QString &tabla, const ConsultaFiltrada &consulta, QObject *receptor,
                             std::function<void(const Resultado &)> listo) {
    cancelar();
    if (!conn_.connected())
        return;
    sqlite3 *db = conn_.handle();
    const char *archivo = sqlite3_db_filename(db, "main");
    const QByteArray ruta = archivo ? QByteArray(archivo) : QByteArray();
    // A zero from sqlite3_get_autocommit means a transaction is open, whose rows a second
    // connection would not see.
    if (ruta.isEmpty() || !sqlite3_get_autocommit(db) || conn_.openedReadOnly()) {
        // Only the window's connection sees these rows (or, open read-only, may look at
        // the file without changing a byte beside it).
        Resultado r;
        try {
            const auto [f, t] = contar(db, tabla, consulta, nullptr);
            r.filtradas = f;
            r.total = t;
        } catch (const AppError &e) {
            r.error = e.texto();
        }
        // On this path `listo` runs before iniciar() returns.
        listo(r);
        return;
    }
    auto estado = std::make_shared<Estado>();
    estado_ = estado;
    QObject *destino = receptor; // outlives this object, whose end waits for the thread
    hilo_ = std::thread([estado, ruta, tabla, consulta, destino, listo = std::move(listo)]() mutable {
        Resultado r;
        sqlite3 *h = nullptr;
        // The connection is used only by this thread.
        if (sqlite3_open_v2(ruta.constData(), &h, SQLITE_OPEN_READONLY | SQLITE_OPEN_NOMUTEX, nullptr) == SQLITE_OK) {
            RegistrarRegexp(h);
            try {
                const auto [f, t] = contar(h, tabla, consulta, &estado->cancelado);
                r.filtradas = f;
                r.total = t;
            } catch (const AppError &e) {
                r.error = e.texto();
            }
        } else {
            // `h` is null only when SQLite could not allocate a handle.
            r.error = h ? QString::fromUtf8(sqlite3_errmsg(h)) : QStringLiteral("out of memory");
        }
        sqlite3_close_v2(h);
        // Set before delivery, so enCurso() is already false when `listo` runs.
        estado->terminado = true;
        if (estado->cancelado)
            return;
        QMetaObject::invokeMethod(
            destino,
            [estado, r, listo = std::move(listo)] {
                // Checked again on the receiver's thread: a cancel after the result was queued
                // still drops it.
                if (!estado->cancelado)
                    listo(r);
            },
            Qt::QueuedConnection);
    });
}

void CuentaFiltrada::cancelar() {
    if (estado_)
        estado_->cancelado = true;
    // Waits for the worker; the progress handler makes its step end soon once the flag is set.
    if (hilo_.joinable())
        hilo_.join();
    estado_.reset();
}
