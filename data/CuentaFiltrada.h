// Counting a table's rows and the rows its filters let through, off the window's way.
//
// A count over millions of rows takes seconds, and the rows never wait for it: it runs
// on a thread of its own, over a read-only connection of its own to the same file, and
// its result comes back to the window's thread. A new count, a write on the window's
// connection (it registers as a data set, whose read ends before any write) or the
// connection closing cancels it at once: SQLite's progress handler ends its step, so the
// file's shared lock is let go and a write never waits for a count.
//
// A second connection does not see what the window's connection has not committed, and
// a database without a file of its own has nothing to open, and a database open read-only
// is opened in a way that leaves every byte beside it as it was: in these cases the count
// runs on the window's connection instead, before the result is handed back.
#pragma once

#include "data/FiltroTabla.h"
#include "data/SqliteConnection.h"

#include <QObject>
#include <QString>

#include <atomic>
#include <functional>
#include <memory>
#include <thread>

class CuentaFiltrada : public DataSetBase {
public:
    struct Resultado {
        qint64 filtradas = -1; // -1: not counted
        qint64 total = -1;
        QString error;
    };

    explicit CuentaFiltrada(SqliteConnection &conn);
    ~CuentaFiltrada() override;
    CuentaFiltrada(const CuentaFiltrada &) = delete;
    CuentaFiltrada &operator=(const CuentaFiltrada &) = delete;

    // Starts counting `tabla`'s rows and those `consulta` selects; a count still going is
    // cancelled first. `listo` runs on `receptor`'s thread, unless the count is cancelled
    // first; the receptor must outlive this object.
    void iniciar(const QString &tabla, const ConsultaFiltrada &consulta, QObject *receptor,
                 std::function<void(const Resultado &)> listo);
    // Cancels a count still going and waits for its thread (which then ends at once).
    void cancelar();
    bool enCurso() const { return estado_ && !estado_->terminado.load(); }

    void close() override { cancelar(); }
    void terminarLectura() override { cancelar(); }

    // The count itself, on an open connection: (filtered, total), or throws AppError.
    // `cancelado` is polled while SQLite steps.
    static std::pair<qint64, qint64> contar(sqlite3 *db, const QString &tabla, const ConsultaFiltrada &consulta,
                                            const std::atomic<bool> *cancelado);

private:
    struct Estado {
        std::atomic<bool> cancelado{false};
        std::atomic<bool> terminado{false};
    };
    SqliteConnection &conn_;
    std::shared_ptr<Estado> estado_;
    std::thread hilo_;
};
