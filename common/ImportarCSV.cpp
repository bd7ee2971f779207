// Importing a CSV file into a table (see ImportarCSV.h).
#include "common/ImportarCSV.h"

#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QElapsedTimer>
#include <QFileInfo>
#include <QSet>
#include <QThread>

#include <charconv>
#include <memory>

namespace {

// Rows between two looks at the clock.
constexpr qint64 kFilasPorMirada = 64;

// Copies each field's bytes into a row that owns them, together with whether the field was quoted.
FilaGuardada guardar(const std::vector<CampoCSV> &campos) {
    FilaGuardada f;
    f.reserve(campos.size());
    for (const CampoCSV &c : campos)
        f.push_back(CampoGuardado{QByteArray(c.p, qsizetype(c.n)), c.entreComillas});
    return f;
}

// How a column's fields are bound: as text (the column's affinity does the rest), or,
// for a new table's numeric column, a field the affinity would store as a number is
// bound as that number straight away, which stores the same value without SQLite
// reading the text again.
enum class Enlace { Texto, Numerica, Real };

// Numeric and integer affinities bind as Numerica and real affinity as Real; text, blob and no
// affinity bind as text.
Enlace enlaceDeTipo(const QString &tipo) {
    switch (AfinidadDeTipo(tipo)) {
    case Afinidad::Numerica:
    case Afinidad::Entera: return Enlace::Numerica;
    case Afinidad::Real: return Enlace::Real;
    default: return Enlace::Texto;
    }
}

int enlazar(sqlite3_stmt *st, int i, const char *p, qsizetype n, bool entreComillas, Enlace modo, bool vaciosComoNull) {
    // An empty unquoted field becomes NULL only when asked; a quoted empty field ("" ) always
    // stays empty text.
    if (n == 0 && !entreComillas && vaciosComoNull)
        return sqlite3_bind_null(st, i);
    // Fields of 400 bytes or more skip the number check and go as text, where the column's
    // affinity still applies.
    if (modo != Enlace::Texto && n > 0 && n < 400) {
        const ClaseCampo k = ClasificarCampo(p, n);
        // In a numeric column a whole number binds as int64. In a Real column it falls through to
        // the double test below.
        if (k.entero && modo == Enlace::Numerica) {
            long long v = 0;
            std::from_chars(p, p + n, v);
            return sqlite3_bind_int64(st, i, v);
        }
        // A double is bound only when ClasificarCampo says the text reads back exactly:
        // numericoExacto for Numerica, realExacto for Real. Anything else goes as text, and the
        // conversion is left to SQLite.
        if (modo == Enlace::Numerica ? k.numericoExacto : k.realExacto) {
            double v = 0;
            std::from_chars(p, p + n, v);
            return sqlite3_bind_double(st, i, v);
        }
    }
    // SQLITE_STATIC makes SQLite use the bytes without copying them. The bytes must stay valid
    // until the step that reads them, and every caller steps before moving on to the next row.
    return sqlite3_bind_text64(st, i, p, sqlite3_uint64(n), SQLITE_STATIC, SQLITE_UTF8);
}

// Runs one statement of our own; a failure throws SQLite's message.
void ejecutar(sqlite3 *db, const char *sql) {
    char *err = nullptr;
    // sqlite3_exec allocates the message it returns; it is freed once copied. When no message is
    // given, the connection's last error is used.
    if (sqlite3_exec(db, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err ? err : sqlite3_errmsg(db));
        sqlite3_free(err);
        throw AppError(msg);
    }
}

void ejecutar(sqlite3 *db, const QString &sql) { ejecutar(db, sql.toUtf8().constData()); }

// The same, for a statement that works on the user's database: a line of the statement log.
void ejecutar(SqliteConnection &conn, const QString &sql) {
    LineaAnotada linea(conn.registro(), sql);
    sqlite3 *db = conn.handle();
    // The change total is read before the statement, so the logged count covers only this
    // statement's rows.
    const qint64 antes = sqlite3_total_changes64(db);
    try {
        Sentencia st = prepararPrimera(db, sql);
        // As the runner logs it: no row count for what changes no row (BEGIN, COMMIT).
        const bool lectura = sqlite3_stmt_readonly(st.get()) != 0;
        int rc;
        // Any rows are stepped through and dropped; only the final code matters for
        // terminarSentencia.
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        }
        terminarSentencia(db, st, rc);
        linea.terminada(lectura ? -1 : sqlite3_total_changes64(db) - antes);
    } catch (const AppError &e) {
        linea.fallida(e.texto());
        throw;
    }
}

// A rollback after a failure: logged, and its own failure (nothing left to undo) ignored.
void deshacerAnotado(SqliteConnection &conn, const QString &sql) {
    try {
        ejecutar(conn, sql);
    } catch (const AppError &) {
    }
}

// While the import waits for another program's lock, the window keeps answering; the
// wait ends after the connection's usual timeout, or at once on Cancel.
struct EsperaBloqueo {
    EsperaBloqueo(const AvisosCSV *a, int ms) : avisos(a), limiteMs(ms) {}
    const AvisosCSV *avisos;
    int limiteMs;
    bool cancelado = false;
    QElapsedTimer reloj;

    // SQLite's busy handler. Try 0 starts the clock. Returning 0 stops waiting, and SQLite then
    // reports the lock; returning 1 tries again after 10 ms. Example: a 5000 ms limit allows at
    // most about 500 sleeps.
    static int manejar(void *yo, int intento) {
        auto *e = static_cast<EsperaBloqueo *>(yo);
        if (intento == 0)
            e->reloj.start();
        if (e->reloj.elapsed() >= e->limiteMs)
            return 0;
        // atender returning false is a Cancel. The flag lets the caller tell a Cancel from a plain
        // timeout, since both end with the lock error.
        if (e->avisos->atender && !e->avisos->atender()) {
            e->cancelado = true;
            return 0;
        }
        QThread::msleep(10);
        return 1;
    }
};

} // namespace

RitmoCSV::RitmoCSV(const AvisosCSV &a) : a_(a) {
    atender_.start();
    progreso_.start();
}

bool RitmoCSV::paso(qint64 filas, qint64 leidos, qint64 total) {
    // Calls closer together than kMsAtender do nothing and return true. The very first call always
    // goes through.
    if (!primero_ && atender_.elapsed() < kMsAtender)
        return true;
    primero_ = false;
    atender_.restart();
    // Progress has its own clock, so it is reported at most once every kMsProgreso ms, however
    // often paso runs.
    if (a_.progreso && progreso_.elapsed() >= kMsProgreso) {
        progreso_.restart();
        a_.progreso(filas, leidos, total);
    }
    // With no atender callback, the work is never cancelled.
    return !a_.atender || a_.atender();
}

// The last progress report is sent whatever the clocks say, so the final counts are always shown.
void RitmoCSV::final(qint64 filas, qint64 leidos, qint64 total) {
    if (a_.progreso)
        a_.progreso(filas, leidos, total);
}

std::vector<ResumenColumna> AnalisisCSV::resumen(bool cabecera) const {
    // With a header the first record's summary is left out; without one it is the starting point.
    // The result is then sized to columnas, and the other records' summaries are merged in column
    // by column.
    std::vector<ResumenColumna> out = cabecera ? std::vector<ResumenColumna>(size_t(columnas)) : resumenPrimera;
    out.resize(size_t(columnas));
    for (size_t c = 0; c < out.size() && c < resumenResto.size(); ++c)
        out[c].unir(resumenResto[c]);
    return out;
}

bool PareceCabecera(const FilaGuardada &fila) {
    // Every field must be non-empty, not a number, and distinct once trimmed and lower-cased.
    // Example: "id,name,ID" fails on the repeat, and "id,42" fails on the number.
    if (fila.empty())
        return false;
    QSet<QString> vistos;
    for (const CampoGuardado &c : fila) {
        if (c.bytes.isEmpty() || ClasificarCampo(c.bytes.constData(), c.bytes.size()).numero)
            return false;
        const QString nombre = QString::fromUtf8(c.bytes).trimmed().toLower();
        if (nombre.isEmpty() || vistos.contains(nombre))
            return false;
        vistos.insert(nombre);
    }
    return true;
}

AnalisisCSV AnalizarCSV(const QString &archivo, const OpcionesLecturaCSV &pedidas, const AvisosCSV &avisos) {
    AnalisisCSV a;
    a.opciones = pedidas;
    // A separator of 0 means it is detected from a sample of the file, using the requested quote
    // character.
    if (a.opciones.separador == 0) {
        CodificacionLeida cod;
        a.opciones.separador = DetectarSeparador(MuestraCSV(archivo, pedidas.codificacion, cod), pedidas.comilla);
    }
    RitmoCSV ritmo(avisos);
    // A first read uses the requested encoding. When the request was Auto and bytes that are not
    // UTF-8 turn up, the file is read again from the start as Latin-1, with every count cleared.
    for (;;) {
        LectorCSV lector(archivo, a.opciones);
        a.codificacion = lector.codificacion();
        a.columnas = 0;
        a.registros = 0;
        a.primeras.clear();
        a.resumenPrimera.clear();
        a.resumenResto.clear();
        a.error.clear();
        bool releer = false;
        try {
            while (lector.siguiente()) {
                if (!lector.utf8Valido()) {
                    releer = true;
                    break;
                }
                const std::vector<CampoCSV> &campos = lector.campos();
                // The first record sets the column count and goes alone into resumenPrimera, so
                // resumen can leave it out when it is a header.
                if (a.registros == 0) {
                    a.columnas = int(campos.size());
                    a.resumenPrimera.resize(campos.size());
                    a.resumenResto.resize(campos.size());
                    for (size_t c = 0; c < campos.size(); ++c)
                        a.resumenPrimera[c].agregar(campos[c].p, campos[c].n);
                } else {
                    ResumenColumna *r = a.resumenResto.data();
                    for (size_t c = 0; c < campos.size(); ++c)
                        r[c].agregar(campos[c].p, campos[c].n);
                }
                // Keeps kFilasVistaPrevia + 1 rows: the preview rows plus a possible header row.
                if (a.primeras.size() < size_t(kFilasVistaPrevia + 1))
                    a.primeras.push_back(guardar(campos));
                ++a.registros;
                // Every 64 records the pacing check may cancel; a cancelled analysis returns what
                // it had counted so far.
                if ((a.registros % kFilasPorMirada) == 0 &&
                    !ritmo.paso(a.registros, lector.bytesLeidos(), lector.tamano())) {
                    a.cancelado = true;
                    return a;
                }
            }
            if (!lector.utf8Valido())
                releer = true;
        } catch (const AppError &e) {
            // A parse error after invalid UTF-8 is treated as a question of encoding and leads to
            // a re-read, not an error message.
            if (!lector.utf8Valido()) {
                releer = true;
            } else {
                a.error = e.texto();
            }
        }
        if (releer && pedidas.codificacion == CodificacionCSV::Auto) {
            // Bytes that are not UTF-8: the whole file is Latin-1.
            a.opciones.codificacion = CodificacionCSV::Latin1;
            continue;
        }
        ritmo.final(a.registros, lector.bytesLeidos(), lector.tamano());
        break;
    }
    // opciones gets back the requested encoding, which may be Auto. The encoding actually found
    // stays in a.codificacion, and OpcionesAsentadas turns it into fixed options.
    a.opciones.codificacion = pedidas.codificacion;
    // A header is only suggested when there are at least two records, so a one-line file is always
    // taken as data.
    a.pareceCabecera = !a.primeras.empty() && a.registros > 1 && PareceCabecera(a.primeras.front());
    return a;
}

OpcionesLecturaCSV OpcionesAsentadas(const AnalisisCSV &a) {
    OpcionesLecturaCSV o = a.opciones;
    switch (a.codificacion) {
    case CodificacionLeida::Utf8: o.codificacion = CodificacionCSV::Utf8; break;
    case CodificacionLeida::Latin1: o.codificacion = CodificacionCSV::Latin1; break;
    case CodificacionLeida::Utf16LE:
    case CodificacionLeida::Utf16BE: o.codificacion = CodificacionCSV::Utf16; break;
    }
    return o;
}

QString NombreTablaDeArchivo(const QString &archivo) {
    // completeBaseName keeps every dot except the last: "a.b.csv" gives "a.b" and then "a_b". A
    // name starting with a digit gets "_" in front ("2x" gives "_2x"), and one starting with
    // sqlite_ gets "t_" in front.
    QString base = QFileInfo(archivo).completeBaseName();
    QString out;
    for (const QChar ch : base)
        out += (ch.isLetterOrNumber() || ch == QLatin1Char('_')) ? ch : QLatin1Char('_');
    if (out.isEmpty())
        return QStringLiteral("imported");
    if (out.at(0).isDigit())
        out.prepend(QLatin1Char('_'));
    if (out.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive))
        out.prepend(QLatin1String("t_"));
    return out;
}

namespace {

// SQLite compares names ignoring the case of ASCII letters only.
QString claveNombre(const QString &nombre) {
    QString k = nombre;
    for (QChar &ch : k)
        if (ch.unicode() < 128) ch = ch.toLower();
    return k;
}

} // namespace

bool MismoNombreSQL(const QString &a, const QString &b) { return claveNombre(a) == claveNombre(b); }

QStringList NombresDeColumnas(const FilaGuardada *cabecera, int columnas) {
    QStringList out;
    QSet<QString> usados;
    for (int c = 0; c < columnas; ++c) {
        QString n;
        if (cabecera && size_t(c) < cabecera->size())
            n = QString::fromUtf8((*cabecera)[size_t(c)].bytes).trimmed();
        // Blank header names become FieldN, counted from 1. Repeats, compared the way SQLite
        // compares names, get _1, _2 and so on. Example: a header of id,ID,(empty) gives id, ID_1,
        // Field3.
        if (n.isEmpty())
            n = QStringLiteral("Field%1").arg(c + 1);
        QString unico = n;
        for (int k = 1; usados.contains(claveNombre(unico)); ++k)
            unico = n + QLatin1Char('_') + QString::number(k);
        usados.insert(claveNombre(unico));
        out << unico;
    }
    return out;
}

QStringList EmparejarColumnas(const FilaGuardada *cabecera, int columnas, const QStringList &columnasTabla) {
    QStringList out;
    QSet<QString> usadas;
    for (int c = 0; c < columnas; ++c) {
        QString destino;
        // Without a header, file columns go to table columns by position, and extra file columns
        // get no destination. With a header, matching is by name, the way SQLite compares names,
        // and each table column is taken once. An empty destination means the file column is
        // skipped.
        if (!cabecera) {
            if (c < columnasTabla.size()) destino = columnasTabla.at(c);
        } else if (size_t(c) < cabecera->size()) {
            const QString k = claveNombre(QString::fromUtf8((*cabecera)[size_t(c)].bytes).trimmed());
            for (const QString &t : columnasTabla) {
                if (claveNombre(t) == k && !usadas.contains(claveNombre(t))) {
                    destino = t;
                    break;
                }
            }
        }
        if (!destino.isEmpty())
            usadas.insert(claveNombre(destino));
        out << destino;
    }
    return out;
}

QString SentenciaCrearTablaCSV(const QString &tabla, const QStringList &nombres, const QStringList &tipos) {
    QString s = QStringLiteral("CREATE TABLE ") + NombreSQL(tabla, EstiloNombre::Comillas) + QStringLiteral(" (");
    for (int c = 0; c < nombres.size(); ++c) {
        if (c > 0) s += QStringLiteral(", ");
        // A column with no type in tipos is created as TEXT.
        s += NombreSQL(nombres.at(c), EstiloNombre::Comillas) + QLatin1Char(' ') +
             tipos.value(c, QStringLiteral("TEXT"));
    }
    return s + QLatin1Char(')');
}

QString SentenciaInsertarCSV(const QString &tabla, const QStringList &columnas) {
    QString s = QStringLiteral("INSERT INTO ") + NombreSQL(tabla, EstiloNombre::Comillas) + QStringLiteral(" (");
    QString valores;
    for (int c = 0; c < columnas.size(); ++c) {
        if (c > 0) {
            s += QStringLiteral(", ");
            valores += QStringLiteral(", ");
        }
        s += NombreSQL(columnas.at(c), EstiloNombre::Comillas);
        valores += QLatin1Char('?');
    }
    return s + QStringLiteral(") VALUES (") + valores + QLatin1Char(')');
}

std::vector<ColumnaDestino> ColumnasDeDestino(SqliteConnection &conn, const QString &tabla) {
    std::vector<ColumnaDestino> out;
    bool estricta = false;
    {
        SqliteQuery q(conn);
        q.setSQL(QStringLiteral("SELECT strict FROM pragma_table_list WHERE schema = 'main' AND name = ") +
                 LiteralSQL(tabla));
        try {
            q.open();
            estricta = q.recordCount() > 0 && q.cellAt(0, 0).integer != 0;
        } catch (const AppError &) {
            // An SQLite without table_list has no STRICT tables either.
        }
    }
    const QVector<ColumnInfo> info = conn.tableInfo(tabla);
    int claves = 0;
    for (const ColumnInfo &ci : info)
        if (ci.pk > 0) ++claves;
    for (const ColumnInfo &ci : info) {
        QString tipo = ci.type;
        // In a STRICT table, an ANY column is reported with the type BLOB.
        if (estricta && tipo.compare(QLatin1String("ANY"), Qt::CaseInsensitive) == 0)
            tipo = QStringLiteral("BLOB");
        // The one key column declared INTEGER is the rowid: it takes whole numbers only.
        if (claves == 1 && ci.pk > 0 && tipo.compare(QLatin1String("INTEGER"), Qt::CaseInsensitive) == 0)
            tipo = QLatin1String(kTiposColumna[5]);
        out.push_back({ci.name, tipo});
    }
    return out;
}

ResultadoImportacion ImportarCSV(SqliteConnection &conn, const PlanImportacion &plan, const AvisosCSV &avisos) {
    ResultadoImportacion res;
    sqlite3 *db = conn.handle();
    if (!db)
        throw AppError(QStringLiteral("No database is open."));
    // A new table gets one INSERT parameter for each file column. An existing table gets one for
    // each file column whose destination is not empty; the other file columns are read but not
    // stored.
    const int ncampos = int(plan.tablaNueva ? plan.nombres.size() : plan.destinos.size());

    // Which file columns go where, and how each is bound.
    std::vector<int> campoDe; // per INSERT parameter, the file column
    std::vector<Enlace> enlaces;
    QStringList columnas;
    for (int c = 0; c < ncampos; ++c) {
        if (plan.tablaNueva) {
            campoDe.push_back(c);
            columnas << plan.nombres.at(c);
            enlaces.push_back(enlaceDeTipo(plan.tipos.value(c)));
        } else if (!plan.destinos.at(c).isEmpty()) {
            campoDe.push_back(c);
            columnas << plan.destinos.at(c);
            // An existing column may be STRICT, or ANY: its own rules apply to the text.
            enlaces.push_back(Enlace::Texto);
        }
    }
    if (columnas.isEmpty())
        throw AppError(QStringLiteral("No column of the file goes to a column of the table."));

    // The file is opened before anything is written, so a missing file changes nothing.
    LectorCSV lector(plan.archivo, plan.lectura);
    // With a single column an empty line can be a value, so blank lines are skipped only when
    // there are several columns.
    lector.esperarCampos(ncampos);
    lector.saltarLineasVacias(ncampos > 1);

    // SQLite refuses a change to a table another statement is still reading.
    conn.terminarLecturas(nullptr);
    // Inside a transaction the user already opened, the import uses a savepoint, so a failure
    // undoes only the import. Otherwise BEGIN IMMEDIATE takes the write lock before any row is
    // read.
    const bool anidada = !sqlite3_get_autocommit(db);

    EsperaBloqueo espera(&avisos, conn.busyTimeout);
    // Setting a busy handler replaces the connection's busy timeout. The Restaurar object below
    // sets that timeout back on every exit, exceptions included.
    sqlite3_busy_handler(db, &EsperaBloqueo::manejar, &espera);
    struct Restaurar {
        sqlite3 *db;
        int ms;
        ~Restaurar() { sqlite3_busy_timeout(db, ms); }
    } restaurar{db, conn.busyTimeout};

    try {
        ejecutar(conn, anidada ? QStringLiteral("SAVEPOINT tarnwick_import_csv") : QStringLiteral("BEGIN IMMEDIATE"));
    } catch (const AppError &) {
        // A lock wait ended by Cancel is reported as cancelled with nothing changed, not as an
        // error.
        if (espera.cancelado) {
            res.cancelado = true;
            return res;
        }
        throw;
    }

    Sentencia st;
    std::unique_ptr<LineaAnotada> insercion; // the INSERT, one line for every row it adds
    // deshacer first drops the INSERT statement and its log line, then undoes the work. Inside a
    // user transaction it rolls back to the savepoint and releases it; otherwise it rolls back the
    // whole transaction if one is still open. If SQLite has already ended the user's transaction,
    // it returns a note to add to the error.
    auto deshacer = [&]() -> QString {
        st.reset();
        insercion.reset();
        if (anidada) {
            if (sqlite3_get_autocommit(db))
                return QStringLiteral("\rSQLite ended the transaction that was open: its changes were rolled back.");
            deshacerAnotado(conn, QStringLiteral("ROLLBACK TO tarnwick_import_csv"));
            deshacerAnotado(conn, QStringLiteral("RELEASE tarnwick_import_csv"));
        } else if (!sqlite3_get_autocommit(db)) {
            deshacerAnotado(conn, QStringLiteral("ROLLBACK"));
        }
        return QString();
    };

    try {
        if (plan.tablaNueva)
            ejecutar(conn, SentenciaCrearTablaCSV(plan.tabla, plan.nombres, plan.tipos));
        const QString insertar = SentenciaInsertarCSV(plan.tabla, columnas);
        insercion = std::make_unique<LineaAnotada>(conn.registro(), insertar);
        st = prepararPrimera(db, insertar);
        RitmoCSV ritmo(avisos);
        const int nparam = int(campoDe.size());
        bool primera = true;
        while (lector.siguiente()) {
            // The first record is skipped only when the plan says it is a header.
            if (primera) {
                primera = false;
                if (plan.cabecera) continue;
            }
            const CampoCSV *campos = lector.campos().data();
            for (int k = 0; k < nparam; ++k) {
                // campoDe maps parameter k to its file column; SQLite numbers parameters from 1,
                // hence k + 1.
                const CampoCSV &c = campos[campoDe[size_t(k)]];
                enlazar(st.get(), k + 1, c.p, c.n, c.entreComillas, enlaces[size_t(k)], plan.vaciosComoNull);
            }
            const int rc = sqlite3_step(st.get());
            // A failed row is logged and thrown with its line number in the file. The catch below
            // then rolls back every row already inserted.
            if (rc != SQLITE_DONE) {
                const QString msg = QString::fromUtf8(sqlite3_errmsg(db));
                insercion->fallida(QStringLiteral("Line %1: ").arg(lector.linea()) + msg);
                throw AppError(QStringLiteral("Line %1: ").arg(lector.linea()) + msg);
            }
            // Every parameter is bound again for each row, so the reset does not need to clear the
            // old bindings.
            sqlite3_reset(st.get());
            ++res.filas;
            if ((res.filas % kFilasPorMirada) == 0 && !ritmo.paso(res.filas, lector.bytesLeidos(), lector.tamano())) {
                res.cancelado = true;
                break;
            }
        }
        // A Cancel rolls back every inserted row, so the result reports zero rows.
        if (res.cancelado) {
            insercion->fallida(QStringLiteral("stopped"));
            deshacer();
            res.filas = 0;
            return res;
        }
        // The INSERT is finished and its log line closed before RELEASE or COMMIT runs.
        st.reset();
        insercion->terminada(res.filas);
        insercion.reset();
        ritmo.final(res.filas, lector.bytesLeidos(), lector.tamano());
        ejecutar(conn, anidada ? QStringLiteral("RELEASE tarnwick_import_csv") : QStringLiteral("COMMIT"));
    } catch (const AppError &e) {
        if (insercion)
            insercion->fallida(e.texto());
        // A COMMIT that fails (another program reading, a full disk) leaves the
        // transaction open: it is rolled back like any other failure.
        const QString nota = deshacer();
        throw AppError(e.texto() + nota);
    } catch (...) {
        deshacer();
        throw;
    }
    return res;
}

std::vector<std::vector<CeldaVista>> VistaAlmacenada(const std::vector<FilaGuardada> &filas, const QStringList &tipos,
                                                     bool vaciosComoNull) {
    // Starts from the file's own text, so if anything below fails the preview still shows
    // something usable.
    std::vector<std::vector<CeldaVista>> out(filas.size());
    const int ncol = int(tipos.size());
    for (size_t r = 0; r < filas.size(); ++r) {
        out[r].resize(size_t(ncol));
        for (int c = 0; c < ncol && size_t(c) < filas[r].size(); ++c)
            out[r][size_t(c)].texto = QString::fromUtf8(filas[r][size_t(c)].bytes);
    }
    sqlite3 *db = nullptr;
    // A private in-memory database shows what the chosen types would store, without touching the
    // user's database.
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return out;
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> cierre(db, sqlite3_close);
    QStringList nombres, declarados, almacenadas;
    std::vector<int> cols;
    for (int c = 0; c < ncol; ++c) {
        // A column whose type is null is left out of the table and keeps the file's text.
        if (tipos.at(c).isNull()) continue;
        cols.push_back(c);
        nombres << QStringLiteral("c%1").arg(c);
        // The type's affinity, without constraints: a key would refuse what the preview
        // should still show.
        QString t = tipos.at(c);
        if (EsClavePrimaria(t)) t = QStringLiteral("INTEGER");
        declarados << t;
    }
    if (cols.empty())
        return out;
    try {
        ejecutar(db, SentenciaCrearTablaCSV(QStringLiteral("v"), nombres, declarados));
        Sentencia ins = prepararPrimera(db, SentenciaInsertarCSV(QStringLiteral("v"), nombres));
        for (const FilaGuardada &f : filas) {
            for (size_t k = 0; k < cols.size(); ++k) {
                const int c = cols[k];
                if (size_t(c) < f.size())
                    enlazar(ins.get(), int(k) + 1, f[size_t(c)].bytes.constData(), f[size_t(c)].bytes.size(),
                            f[size_t(c)].entreComillas, Enlace::Texto, vaciosComoNull);
                else
                    sqlite3_bind_null(ins.get(), int(k) + 1);
            }
            sqlite3_step(ins.get());
            sqlite3_reset(ins.get());
        }
        ins.reset();
        Sentencia sel = prepararPrimera(db, QStringLiteral("SELECT * FROM v ORDER BY rowid"));
        size_t r = 0;
        // Rows come back in the order they were inserted, and reading stops once every preview row
        // has been filled.
        while (sqlite3_step(sel.get()) == SQLITE_ROW && r < out.size()) {
            for (size_t k = 0; k < cols.size(); ++k) {
                CeldaVista &cv = out[r][size_t(cols[k])];
                // clase keeps SQLite's storage class for each cell; a NULL gives a null text.
                cv.clase = sqlite3_column_type(sel.get(), int(k));
                cv.texto = cv.clase == SQLITE_NULL
                               ? QString()
                               : QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel.get(), int(k))),
                                                   sqlite3_column_bytes(sel.get(), int(k)));
            }
            ++r;
        }
    } catch (const AppError &) {
        // The preview then shows the file's text.
    }
    return out;
}
