// Writing the SQL script of a set of tables (see ScriptSQL.h).
#include "common/ScriptSQL.h"

#include "common/ArchivoSeguro.h"
#include "common/ArchivosDeLaBase.h"
#include "common/Estructura.h"
#include "common/SalidaArchivo.h"
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/RegistroSentencias.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QSet>

#include <charconv>
#include <cmath>
#include <vector>

namespace {

// Rows between two progress reports: often enough for a smooth display, rarely enough
// to cost nothing measurable.
constexpr qint64 kFilasPorAviso = 256;

struct Columna {
    QString nombre;
    bool numerosSinComillas;
};

// The table's stored columns in order. Generated columns are left out: their values
// are computed, and an INSERT naming them would fail.
std::vector<Columna> columnasDe(SqliteConnection &conn, const QString &tabla) {
    SqliteQuery q(conn);
    q.setSQL(QStringLiteral("PRAGMA table_xinfo(") + NombreSQL(tabla, EstiloNombre::Comillas) + QStringLiteral(")"));
    q.open();
    const int cName = q.fieldIndex(QStringLiteral("name"));
    const int cType = q.fieldIndex(QStringLiteral("type"));
    const int cHidden = q.fieldIndex(QStringLiteral("hidden"));
    std::vector<Columna> out;
    for (int r = 0; r < q.recordCount(); ++r) {
        if (cHidden >= 0 && q.cellAt(r, cHidden).integer != 0)
            continue;
        out.push_back({q.cellAt(r, cName).toString(), NumerosSinComillas(q.cellAt(r, cType).toString())});
    }
    // The pragma answers nothing for a table that is not there.
    if (q.recordCount() == 0)
        throw AppError(QStringLiteral("no such table: ") + tabla);
    return out;
}

// The rows of a table's prepared read, one INSERT line each, written as they are stepped.
void escribirFilas(sqlite3 *db, Sentencia st, const QString &tabla, const std::vector<Columna> &columnas,
                   const QByteArray &prefijo, SalidaArchivo &out, const ProgresoScript &progreso) {
    const int n = int(columnas.size());
    QByteArray &buf = out.buffer();
    qint64 filas = 0;
    int rc;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        buf.append(prefijo);
        for (int c = 0; c < n; ++c) {
            if (c > 0)
                buf.append(',');
            AgregarValorSQL(buf, celdaDe(st.get(), c), columnas[size_t(c)].numerosSinComillas);
        }
        buf.append(");", 2);
        out.finItem();
        if (++filas % kFilasPorAviso == 0 && progreso)
            progreso(tabla, filas);
    }
    terminarSentencia(db, st, rc);
    if (progreso)
        progreso(tabla, filas);
}

// One INSERT line per row of the table; the read is a line of the statement log.
void escribirDatos(SqliteConnection &conn, const QString &tabla, const std::vector<Columna> &columnas, SalidaArchivo &out,
                  const ProgresoScript &progreso) {
    QStringList nombres;
    QString select = QStringLiteral("SELECT ");
    for (size_t i = 0; i < columnas.size(); ++i) {
        nombres << columnas[i].nombre;
        select += (i > 0 ? QStringLiteral(",") : QString()) + NombreSQL(columnas[i].nombre, EstiloNombre::Comillas);
    }
    select += QStringLiteral(" FROM ") + NombreSQL(tabla, EstiloNombre::Comillas);
    const QByteArray prefijo = PrefijoInsert(tabla, nombres).toUtf8();

    sqlite3 *db = conn.handle();
    LineaAnotada linea(conn.registro(), select);
    try {
        escribirFilas(db, prepararPrimera(db, select), tabla, columnas, prefijo, out, progreso);
        linea.terminada();
    } catch (const AppError &e) {
        linea.fallida(e.texto());
        throw;
    }
}

const char kHex[] = "0123456789abcdef";

// A prepared statement with `texto` bound to its parameter ?1.
Sentencia conNombre(sqlite3 *db, const char *sql, const QString &texto) {
    Sentencia st = prepararPrimera(db, QString::fromLatin1(sql));
    const QByteArray t = texto.toUtf8();
    sqlite3_bind_text(st.get(), 1, t.constData(), int(t.size()), SQLITE_TRANSIENT);
    return st;
}

// The two lines that give the table the AUTOINCREMENT counter it has here, after its rows
// (whose inserts have moved the counter to their highest id). A table that never used
// its counter, or has none, gets no line.
void escribirContador(SqliteConnection &conn, const QString &tabla, SalidaArchivo &out) {
    sqlite3 *db = conn.handle();
    {
        Sentencia hay = prepararPrimera(
            db, QStringLiteral("SELECT 1 FROM main.sqlite_master WHERE type = 'table' AND name = 'sqlite_sequence'"));
        if (sqlite3_step(hay.get()) != SQLITE_ROW || !TablaConAutoincrement(conn, tabla))
            return;
    }
    Sentencia st = conNombre(db, "SELECT seq FROM main.sqlite_sequence WHERE name = ?1", tabla);
    const int rc = sqlite3_step(st.get());
    if (rc != SQLITE_ROW) {
        terminarSentencia(db, st, rc);
        return;
    }
    const QByteArray nombre = tabla.toUtf8();
    QByteArray &buf = out.buffer();
    buf.append("DELETE FROM sqlite_sequence WHERE name = ");
    AgregarValorSQL(buf, Cell::fromText(nombre.constData(), int(nombre.size())), false);
    buf.append(';');
    out.finItem();
    buf.append("INSERT INTO sqlite_sequence (name,seq) VALUES(");
    AgregarValorSQL(buf, Cell::fromText(nombre.constData(), int(nombre.size())), false);
    buf.append(',');
    AgregarValorSQL(buf, celdaDe(st.get(), 0), true);
    buf.append(");");
    out.finItem();
}

// The schema objects of `tipo` ("index", "trigger") made on `tabla`: its own indexes,
// not those SQLite makes for UNIQUE and PRIMARY KEY (the CREATE TABLE brings those back).
// A trigger keeps its table's name as its CREATE text wrote it, so letter case is ignored
// as SQLite ignores it.
int objetosDe(sqlite3 *db, const char *tipo, const QString &tabla) {
    const QString sql = QStringLiteral("SELECT count(*) FROM main.sqlite_master WHERE type = '") +
                        QLatin1String(tipo) + QStringLiteral("' AND sql IS NOT NULL AND tbl_name = ?1 COLLATE NOCASE");
    Sentencia st = conNombre(db, sql.toLatin1().constData(), tabla);
    const int rc = sqlite3_step(st.get());
    const int n = rc == SQLITE_ROW ? sqlite3_column_int(st.get(), 0) : 0;
    terminarSentencia(db, st, rc == SQLITE_ROW ? SQLITE_DONE : rc);
    return n;
}

// Whether the view reads one of `tablas`: the b-trees its query opens (tables, or the
// indexes it reads them through), found in the program SQLite compiles for it. A view that
// cannot be compiled (it names something gone) counts as reading nothing.
bool vistaLee(sqlite3 *db, const QString &vista, const QSet<qint64> &raices) {
    sqlite3_stmt *crudo = nullptr;
    const QByteArray sql =
        (QStringLiteral("EXPLAIN SELECT * FROM main.") + NombreSQL(vista, EstiloNombre::Comillas)).toUtf8();
    if (sqlite3_prepare_v2(db, sql.constData(), int(sql.size()), &crudo, nullptr) != SQLITE_OK) {
        sqlite3_finalize(crudo);
        return false;
    }
    const Sentencia st(crudo);
    // EXPLAIN's columns: addr, opcode, p1, p2, p3, p4, p5, comment. p3 is the schema (0 = main).
    while (sqlite3_step(st.get()) == SQLITE_ROW) {
        const char *op = reinterpret_cast<const char *>(sqlite3_column_text(st.get(), 1));
        if (op && (qstrcmp(op, "OpenRead") == 0 || qstrcmp(op, "ReopenIdx") == 0) &&
            sqlite3_column_int(st.get(), 4) == 0 && raices.contains(sqlite3_column_int64(st.get(), 3)))
            return true;
    }
    return false;
}

// What the script of `tablas` leaves out of the database.
void contarNoExportados(SqliteConnection &conn, const QStringList &tablas, ResumenScript &r) {
    sqlite3 *db = conn.handle();
    QSet<qint64> raices; // the tables' b-trees and their indexes'
    for (const QString &t : tablas) {
        r.indices += objetosDe(db, "index", t);
        r.triggers += objetosDe(db, "trigger", t);
        Sentencia st = conNombre(db, "SELECT rootpage FROM main.sqlite_master WHERE type IN ('table', 'index') "
                                     "AND tbl_name = ?1 COLLATE NOCASE", t);
        int rc;
        while ((rc = sqlite3_step(st.get())) == SQLITE_ROW)
            raices.insert(sqlite3_column_int64(st.get(), 0));
        terminarSentencia(db, st, rc);
    }
    if (tablas.isEmpty())
        return;
    Sentencia vistas = prepararPrimera(db, QStringLiteral("SELECT name FROM main.sqlite_master WHERE type = 'view'"));
    QStringList nombres;
    int rc;
    while ((rc = sqlite3_step(vistas.get())) == SQLITE_ROW)
        nombres << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(vistas.get(), 0)));
    terminarSentencia(db, vistas, rc);
    for (const QString &v : nombres)
        if (vistaLee(db, v, raices))
            ++r.vistas;
}

QString cuenta(int n, const char *uno, const char *varios) {
    return QString::number(n) + QLatin1Char(' ') + QLatin1String(n == 1 ? uno : varios);
}

// "a", "a and b", "a, b and c".
QString enumeracion(const QStringList &partes) {
    if (partes.size() < 2)
        return partes.join(QString());
    return partes.mid(0, partes.size() - 1).join(QStringLiteral(", ")) + QStringLiteral(" and ") + partes.last();
}

} // namespace

bool EsTablaInterna(const QString &tabla) { return tabla.startsWith(QLatin1String("sqlite_"), Qt::CaseInsensitive); }

QString MensajeNoExportado(const ResumenScript &r) {
    QStringList partes;
    if (r.indices > 0)
        partes << cuenta(r.indices, "index", "indexes");
    if (r.triggers > 0)
        partes << cuenta(r.triggers, "trigger", "triggers");
    if (r.vistas > 0)
        partes << cuenta(r.vistas, "view", "views");
    QStringList lineas;
    if (!partes.isEmpty())
        lineas << QStringLiteral("The script holds tables only: ") + enumeracion(partes) +
                      QLatin1String(r.indices + r.triggers + r.vistas == 1 ? " was" : " were") +
                      QStringLiteral(" not exported.");
    if (!r.internas.isEmpty())
        lineas << (r.internas.size() == 1 ? QStringLiteral("SQLite's own table ") + r.internas.first() +
                                                QStringLiteral(" was not exported.")
                                          : QStringLiteral("SQLite's own tables ") + enumeracion(r.internas) +
                                                QStringLiteral(" were not exported."));
    return lineas.join(QLatin1Char('\r'));
}

QString PrefijoInsert(const QString &tabla, const QStringList &columnas) {
    QString s = QStringLiteral("INSERT INTO ") + NombreSQL(tabla, EstiloNombre::Comillas) + QStringLiteral(" (");
    for (const QString &c : columnas)
        s += NombreSQL(c, EstiloNombre::SiHaceFalta) + QLatin1Char(',');
    return QuitarUltimaComa(s) + QStringLiteral(") VALUES(");
}

bool NumerosSinComillas(const QString &tipoDeclarado) {
    if (EsTipoNumerico(tipoDeclarado))
        return true;
    // SQLite's affinity rules, in their order: a type naming INT, CHAR, CLOB or TEXT has
    // another affinity; one naming BLOB, or no type, keeps values as they are given.
    const QString t = tipoDeclarado.toLower();
    // ANY keeps values as they are given in a STRICT table (elsewhere it has numeric
    // affinity, where bare numbers read back the same).
    if (t.trimmed() == QLatin1String("any"))
        return true;
    for (const char *otra : {"int", "char", "clob", "text"})
        if (t.contains(QLatin1String(otra)))
            return false;
    return t.trimmed().isEmpty() || t.contains(QLatin1String("blob"));
}

QByteArray TextoRealExacto(double v) {
    if (std::isinf(v))
        return v > 0 ? QByteArrayLiteral("1e999") : QByteArrayLiteral("-1e999");
    if (std::isnan(v)) // SQLite never stores one; a NULL is what it would have become
        return QByteArrayLiteral("NULL");
    char num[40];
    const auto r = std::to_chars(num, num + sizeof num, v);
    QByteArray s(num, int(r.ptr - num));
    if (!s.contains('.') && !s.contains('e'))
        s.append(".0", 2);
    return s;
}

void AgregarValorSQL(QByteArray &out, const Cell &valor, bool numerosSinComillas) {
    switch (valor.type) {
    case CellType::Null:
        out.append("NULL", 4);
        return;
    case CellType::Integer:
    case CellType::Real: {
        char num[24];
        QByteArray real;
        const char *p = num;
        qsizetype n;
        if (valor.type == CellType::Integer) {
            const auto r = std::to_chars(num, num + sizeof num, static_cast<long long>(valor.integer));
            n = r.ptr - num;
        } else {
            real = TextoRealExacto(valor.real);
            p = real.constData();
            n = real.size();
        }
        if (numerosSinComillas) {
            out.append(p, n);
        } else {
            out.append('\'');
            out.append(p, n);
            out.append('\'');
        }
        return;
    }
    case CellType::Text: {
        // Quotes are doubled. A carriage return or a NUL byte is written as char(13) or
        // char(0) joined to the rest: line readers such as the sqlite3 shell drop the CR
        // of a CR LF and stop a line at a NUL, which would change the value.
        out.append('\'');
        const char *p = valor.data;
        const char *end = p + valor.size;
        const char *tramo = p;
        for (; p < end; ++p) {
            const char ch = *p;
            if (ch == '\'') {
                out.append(tramo, p - tramo + 1);
                out.append('\'');
                tramo = p + 1;
            } else if (ch == '\r' || ch == '\0') {
                out.append(tramo, p - tramo);
                out.append(ch == '\r' ? "'||char(13)||'" : "'||char(0)||'");
                tramo = p + 1;
            }
        }
        out.append(tramo, end - tramo);
        out.append('\'');
        return;
    }
    case CellType::Blob: {
        out.append("X'", 2);
        const qsizetype inicio = out.size();
        out.resize(inicio + qsizetype(valor.size) * 2);
        char *d = out.data() + inicio;
        const auto *b = reinterpret_cast<const unsigned char *>(valor.data);
        for (int i = 0; i < valor.size; ++i) {
            *d++ = kHex[b[i] >> 4];
            *d++ = kHex[b[i] & 15];
        }
        out.append('\'');
        return;
    }
    }
}

ResumenScript ExportarScriptSQL(SqliteConnection &conn, const QStringList &tablas, const OpcionesScript &opciones,
                                const QString &destino, const ProgresoScript &progreso) {
    if (!conn.connected())
        throw AppError(QStringLiteral("Database is not open"));
    // Replacing the open database, or a file SQLite keeps beside it, by the script would
    // lose the database or its committed changes.
    const QString choque = DestinoEnLaBase(destino, conn.databasePath());
    if (!choque.isEmpty())
        throw AppError(choque);

    ResumenScript resumen;
    QStringList exportadas;
    for (const QString &tabla : tablas) {
        if (!EsTablaInterna(tabla))
            exportadas << tabla;
        // sqlite_sequence's rows go with their tables as the counter lines.
        else if (!(opciones.estructura && tabla.compare(QLatin1String("sqlite_sequence"), Qt::CaseInsensitive) == 0))
            resumen.internas << tabla;
    }
    // Counted before anything is written: a failure here leaves the destination alone.
    contarNoExportados(conn, exportadas, resumen);

    ArchivoSeguro file(destino);
    SalidaArchivo out(file);
    SqliteQuery q(conn);
    if (opciones.transaccion) {
        out.buffer().append("BEGIN TRANSACTION;");
        out.finItem();
    }
    for (const QString &tabla : exportadas) {
        const std::vector<Columna> columnas = columnasDe(conn, tabla);
        if (opciones.estructura) {
            out.buffer().append((ObtenerSQLCreacion(q, tabla, QStringLiteral("table")) + QLatin1Char(';')).toUtf8());
            out.finItem();
        }
        if (opciones.datos)
            escribirDatos(conn, tabla, columnas, out, progreso);
        else if (progreso)
            progreso(tabla, 0);
        if (opciones.estructura)
            escribirContador(conn, tabla, out);
    }
    if (opciones.transaccion) {
        out.buffer().append("COMMIT;");
        out.finItem();
    }
    out.flush();
    file.confirmar();
    return resumen;
}
