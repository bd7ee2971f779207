// Writing the SQL script of a set of tables (see ScriptSQL.h).
#include "common/ScriptSQL.h"

#include "common/ArchivoSeguro.h"
#include "common/Estructura.h"
#include "common/SalidaArchivo.h"
#include "common/SqlTexto.h"
#include "common/UComun.h"
#include "data/AppError.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QFileInfo>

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
    q.setSQL(QStringLiteral("PRAGMA table_xinfo(") + comillasDobles(tabla) + QStringLiteral(")"));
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

// One INSERT line per row of the table, written as the rows are stepped.
void escribirDatos(SqliteConnection &conn, const QString &tabla, const std::vector<Columna> &columnas, SalidaArchivo &out,
                  const ProgresoScript &progreso) {
    QStringList nombres;
    QString select = QStringLiteral("SELECT ");
    for (size_t i = 0; i < columnas.size(); ++i) {
        nombres << columnas[i].nombre;
        select += (i > 0 ? QStringLiteral(",") : QString()) + comillasDobles(columnas[i].nombre);
    }
    select += QStringLiteral(" FROM ") + comillasDobles(tabla);
    const QByteArray prefijo = PrefijoInsert(tabla, nombres).toUtf8();

    sqlite3 *db = conn.handle();
    Sentencia st = prepararPrimera(db, select);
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

const char kHex[] = "0123456789abcdef";

} // namespace

QString PrefijoInsert(const QString &tabla, const QStringList &columnas) {
    QString s = QStringLiteral("INSERT INTO ") + comillasDobles(tabla) + QStringLiteral(" (");
    for (const QString &c : columnas)
        s += NombreColumnaSQL(c) + QLatin1Char(',');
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

void ExportarScriptSQL(SqliteConnection &conn, const QStringList &tablas, const OpcionesScript &opciones,
                       const QString &destino, const ProgresoScript &progreso) {
    if (!conn.connected())
        throw AppError(QStringLiteral("Database is not open"));
    // Replacing the open database by its own script would lose it.
    const QFileInfo archivo(destino);
    if (archivo.exists() && archivo.canonicalFilePath() == QFileInfo(conn.databasePath()).canonicalFilePath())
        throw AppError(QStringLiteral("The destination file is the open database: ") + destino);

    ArchivoSeguro file(destino);
    SalidaArchivo out(file);
    SqliteQuery q(conn);
    if (opciones.transaccion) {
        out.buffer().append("BEGIN TRANSACTION;");
        out.finItem();
    }
    for (const QString &tabla : tablas) {
        const std::vector<Columna> columnas = columnasDe(conn, tabla);
        if (opciones.estructura) {
            out.buffer().append((ObtenerSQLCreacion(q, tabla, QStringLiteral("table")) + QLatin1Char(';')).toUtf8());
            out.finItem();
        }
        if (opciones.datos)
            escribirDatos(conn, tabla, columnas, out, progreso);
        else if (progreso)
            progreso(tabla, 0);
    }
    if (opciones.transaccion) {
        out.buffer().append("COMMIT;");
        out.finItem();
    }
    out.flush();
    file.confirmar();
}
