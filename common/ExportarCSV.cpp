// Writing CSV files (see ExportarCSV.h).
#include "common/ExportarCSV.h"

#include "common/ArchivoSeguro.h"
#include "common/ArchivosDeLaBase.h"
#include "common/SalidaArchivo.h"
#include "common/ScriptSQL.h"
#include "data/AppError.h"
#include "data/Comillas.h"
#include "data/RegistroSentencias.h"
#include "data/RowStore.h"
#include "data/SqliteConnection.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QFileInfo>

#include <charconv>
#include <cstring>
#include <vector>

namespace {

// The outcome of writing one field. Ninguno means it was written. Latin1 means a character outside
// Latin-1, or bytes that are not UTF-8. SinComillas means the value needs quotes but no quote
// character is set.
enum class Rechazo { Ninguno, Latin1, SinComillas };

const char kHex[] = "0123456789ABCDEF";

// Appends UTF-8 text as Latin-1; false (and nothing appended) when a character is not
// in Latin-1 or the bytes are not UTF-8.
bool agregarLatin1(QByteArray &out, const char *p, qsizetype n) {
    // Remembers where this value began, so a failure removes exactly its partial output and
    // nothing before it.
    const qsizetype inicio = out.size();
    const auto *s = reinterpret_cast<const unsigned char *>(p);
    for (qsizetype i = 0; i < n; ++i) {
        const unsigned char b = s[i];
        if (b < 0x80) {
            out.append(char(b));
        } else if ((b == 0xC2 || b == 0xC3) && i + 1 < n && (s[i + 1] & 0xC0) == 0x80) {
            out.append(char(((b & 0x03) << 6) | (s[i + 1] & 0x3F)));
            ++i;
        } else {
            out.truncate(inicio);
            return false;
        }
    }
    return true;
}

class Escritor {
public:
    explicit Escritor(const OpcionesEscrituraCSV &o) : o_(o) {
        // Marks the bytes that force quoting: the separator, CR, LF, and the quote character when
        // there is one. A quote of 0 means none, so byte 0 is not marked.
        especial_[static_cast<unsigned char>(o.separador)] = 1;
        especial_[static_cast<unsigned char>('\r')] = 1;
        especial_[static_cast<unsigned char>('\n')] = 1;
        if (o.comilla) especial_[static_cast<unsigned char>(o.comilla)] = 1;
    }

    // Text bytes as one field.
    Rechazo texto(QByteArray &out, const char *p, qsizetype n) {
        // When a quote character exists, an empty field is always quoted ("" ), which tells empty
        // text from NULL written as nothing. A non-empty field is quoted when it starts or ends
        // with a blank.
        bool comillas = n == 0 ? o_.comilla != 0 : (blanco(p[0]) || blanco(p[n - 1]));
        if (!comillas) {
            for (qsizetype i = 0; i < n; ++i)
                if (especial_[static_cast<unsigned char>(p[i])]) {
                    comillas = true;
                    break;
                }
        }
        // With nullComoTexto, a text whose bytes are exactly NULL is quoted so it does not read
        // back as a real NULL; without a quote character it is written bare.
        if (!comillas && o_.nullComoTexto && o_.comilla && n == 4 && std::memcmp(p, "NULL", 4) == 0)
            comillas = true;
        if (comillas && !o_.comilla) {
            // Blanks at the ends only need quotes for readers that trim; a separator or
            // a line break cannot be written without them.
            for (qsizetype i = 0; i < n; ++i)
                if (p[i] == o_.separador || p[i] == '\r' || p[i] == '\n') return Rechazo::SinComillas;
            // Only blanks at the ends called for quotes, so the value goes out unquoted.
            comillas = false;
        }
        const qsizetype inicio = out.size();
        if (comillas) out.append(o_.comilla);
        // Unquoted text never reaches this branch holding the quote character, because that byte
        // is marked special and would have forced quotes.
        if (comillas && n > 0 && std::memchr(p, o_.comilla, size_t(n))) {
            // Doubled quotes: the text goes through in runs between them.
            const char *run = p, *end = p + n;
            // Each run is written up to and including a quote, then one more quote follows. So a"b
            // becomes a""b inside the surrounding quotes.
            for (const char *q = p; q < end; ++q) {
                if (*q == o_.comilla) {
                    // falla truncates back to inicio, which also removes the opening quote already
                    // appended.
                    if (!agregar(out, run, q - run + 1)) return falla(out, inicio);
                    out.append(o_.comilla);
                    run = q + 1;
                }
            }
            if (!agregar(out, run, end - run)) return falla(out, inicio);
        } else if (!agregar(out, p, n)) {
            return falla(out, inicio);
        }
        if (comillas) out.append(o_.comilla);
        return Rechazo::Ninguno;
    }

    Rechazo valor(QByteArray &out, const Cell &c) {
        switch (c.type) {
        case CellType::Null:
            // By default NULL adds no bytes. The field can still be told from empty text, because
            // empty text is quoted whenever a quote character exists.
            if (o_.nullComoTexto) out.append("NULL", 4);
            return Rechazo::Ninguno;
        case CellType::Integer: {
            // 24 bytes fit any 64-bit integer in decimal with its sign (at most 20 characters), so
            // to_chars has room.
            char num[24];
            const auto r = std::to_chars(num, num + sizeof num, static_cast<long long>(c.integer));
            out.append(num, r.ptr - num);
            return Rechazo::Ninguno;
        }
        case CellType::Real:
            // The shortest text that reads back as the same double, as SQL scripts write it.
            out.append(TextoRealExacto(c.real));
            return Rechazo::Ninguno;
        case CellType::Text:
            return texto(out, c.data, c.size);
        case CellType::Blob: {
            // An empty BLOB is written "" like the empty text, so it is not read as NULL.
            if (c.size == 0 && o_.comilla) {
                out.append(o_.comilla);
                out.append(o_.comilla);
                return Rechazo::Ninguno;
            }
            const qsizetype inicio = out.size();
            // Each byte becomes two hex digits, so the buffer grows by exactly twice the size
            // before it is filled. Example: bytes 0A FF are written 0AFF. With no quote character,
            // an empty BLOB writes nothing.
            out.resize(inicio + qsizetype(c.size) * 2);
            char *w = out.data() + inicio;
            const auto *b = reinterpret_cast<const unsigned char *>(c.data);
            for (int i = 0; i < c.size; ++i) {
                *w++ = kHex[b[i] >> 4];
                *w++ = kHex[b[i] & 15];
            }
            return Rechazo::Ninguno;
        }
        }
        return Rechazo::Ninguno;
    }

    void finLinea(QByteArray &out) const {
        if (o_.finCRLF) out.append("\r\n", 2);
        else out.append('\n');
    }

private:
    static bool blanco(char c) { return c == ' ' || c == '\t'; }
    bool agregar(QByteArray &out, const char *p, qsizetype n) const {
        if (o_.codificacion != CodificacionEscritura::Latin1) {
            out.append(p, n);
            return true;
        }
        return agregarLatin1(out, p, n);
    }
    static Rechazo falla(QByteArray &out, qsizetype inicio) {
        out.truncate(inicio);
        return Rechazo::Latin1;
    }

    // Held by reference, so the options must outlive the writer; both AgregarCampoCSV and Salida
    // build it from options that stay alive for the whole write.
    const OpcionesEscrituraCSV &o_;
    // One flag per byte value, all zero until the constructor marks the special bytes.
    unsigned char especial_[256] = {};
};

QString mensajeRechazo(Rechazo r, QByteArrayView valor, const QString &donde) {
    if (r == Rechazo::Latin1)
        return QStringLiteral("The value ") + CitarValor(valor) + QStringLiteral(" (") + donde +
               QStringLiteral(") cannot be written in Latin-1.");
    return QStringLiteral("The value ") + CitarValor(valor) + QStringLiteral(" (") + donde +
           QStringLiteral(") holds the separator or a line break and cannot be written without a quote character.");
}

void validar(SqliteConnection &conn, const OpcionesEscrituraCSV &o, const QString &destino) {
    // Replacing the open database, or a file SQLite keeps beside it, by a CSV file would
    // lose the database or its committed changes.
    const QString choque = DestinoEnLaBase(destino, conn.databasePath());
    if (!choque.isEmpty())
        throw AppError(choque);
    // A separator that is 0, CR, LF, or the quote itself could not be told apart from field
    // content or a line end. It is refused before any file is touched.
    if (o.separador == 0 || o.separador == '\r' || o.separador == '\n' || o.separador == o.comilla)
        throw AppError(QStringLiteral("The separator cannot be a line break or the quote."));
}

// The file being written: header, rows, progress, the end.
class Salida {
public:
    // out_ is built on archivo_, which works because archivo_ is declared first. When asked for,
    // the byte-order mark is the first thing written.
    Salida(const OpcionesEscrituraCSV &o, const QString &destino, const AvisosCSV &avisos)
        : o_(o), esc_(o), archivo_(destino), out_(archivo_), ritmo_(avisos) {
        if (o.codificacion == CodificacionEscritura::Utf8ConBOM)
            out_.add("\xEF\xBB\xBF", 3);
    }

    void cabecera(const QStringList &nombres) {
        if (!o_.cabecera) return;
        QByteArray &buf = out_.buffer();
        for (int c = 0; c < nombres.size(); ++c) {
            if (c > 0) buf.append(o_.separador);
            const QByteArray n = nombres.at(c).toUtf8();
            // Column names follow the same rules as values: a name holding the separator is
            // quoted, and under Latin-1 a name that cannot be written stops the export.
            const Rechazo r = esc_.texto(buf, n.constData(), n.size());
            if (r != Rechazo::Ninguno)
                throw AppError(mensajeRechazo(r, n, QStringLiteral("the name of column %1").arg(c + 1)));
        }
        esc_.finLinea(buf);
    }

    // False when the user cancelled.
    bool fila(const Cell *celdas, int n, const QStringList &nombres) {
        QByteArray &buf = out_.buffer();
        for (int c = 0; c < n; ++c) {
            if (c > 0) buf.append(o_.separador);
            const Rechazo r = esc_.valor(buf, celdas[c]);
            if (r != Rechazo::Ninguno)
                throw AppError(mensajeRechazo(r, QByteArrayView(celdas[c].data, celdas[c].size),
                                              QStringLiteral("row %1, column %2")
                                                  .arg(filas_ + 1)
                                                  .arg(NombreSQL(nombres.value(c), EstiloNombre::Comillas))));
        }
        esc_.finLinea(buf);
        // The buffer is flushed once it reaches SalidaArchivo's threshold, so memory stays bounded
        // however many rows there are.
        if (buf.size() >= SalidaArchivo::kFlushBytes)
            out_.flush();
        ++filas_;
        // The pacing check runs only on every 64th row. Rows 1 to 63 return true at once; row 64
        // asks ritmo_.paso, where false means Cancel.
        return (filas_ % 64) != 0 || ritmo_.paso(filas_);
    }

    ResultadoExportacion terminar(bool cancelado) {
        ResultadoExportacion r;
        r.filas = filas_;
        r.cancelado = cancelado;
        if (cancelado) {
            // Discarding the file leaves the destination as it was; filas still reports how many
            // rows were written before the stop.
            archivo_.descartar();
            return r;
        }
        // Flushed before final and confirmar, so every byte is in the file before it replaces the
        // destination.
        out_.flush();
        ritmo_.final(filas_);
        archivo_.confirmar();
        return r;
    }

    RitmoCSV &ritmo() { return ritmo_; }

private:
    const OpcionesEscrituraCSV &o_;
    Escritor esc_;
    ArchivoSeguro archivo_;
    SalidaArchivo out_;
    RitmoCSV ritmo_;
    qint64 filas_ = 0;
};

} // namespace

void AgregarCampoCSV(QByteArray &out, const Cell &valor, const OpcionesEscrituraCSV &o, const QString &donde) {
    // A new writer for each call. The field is appended with no separator or line end; when it is
    // refused, out keeps what it held before.
    Escritor esc(o);
    const Rechazo r = esc.valor(out, valor);
    if (r != Rechazo::Ninguno)
        throw AppError(mensajeRechazo(r, QByteArrayView(valor.data, valor.size), donde));
}

namespace {

// The rows of a table's prepared read, written as they are stepped.
ResultadoExportacion escribirTabla(sqlite3 *db, Sentencia &st, const OpcionesEscrituraCSV &o, const QString &destino,
                                   const AvisosCSV &avisos) {
    const int n = sqlite3_column_count(st.get());
    QStringList nombres;
    for (int c = 0; c < n; ++c)
        nombres << QString::fromUtf8(sqlite3_column_name(st.get(), c));
    Salida salida(o, destino, avisos);
    salida.cabecera(nombres);
    // Sized for at least one cell, so data() gives a valid pointer even when the statement has no
    // columns.
    std::vector<Cell> fila(size_t(n > 0 ? n : 1));
    int rc;
    bool cancelado = false;
    while ((rc = sqlite3_step(st.get())) == SQLITE_ROW) {
        for (int c = 0; c < n; ++c)
            fila[size_t(c)] = celdaDe(st.get(), c);
        if (!salida.fila(fila.data(), n, nombres)) {
            cancelado = true;
            break;
        }
    }
    // A cancelled read only resets the statement. Otherwise the last step code (SQLITE_DONE or an
    // error) goes to terminarSentencia.
    if (cancelado)
        st.reset();
    else
        terminarSentencia(db, st, rc);
    return salida.terminar(cancelado);
}

} // namespace

ResultadoExportacion ExportarTablaCSV(SqliteConnection &conn, const QString &tabla, const OpcionesEscrituraCSV &o,
                                      const QString &destino, const AvisosCSV &avisos) {
    // The destination and separator are checked before the handle, the statement or the output
    // file exists.
    validar(conn, o, destino);
    sqlite3 *db = conn.handle();
    if (!db)
        throw AppError(QStringLiteral("No database is open."));
    // The double-quoted name lets any table name work in the SELECT.
    const QString select = QStringLiteral("SELECT * FROM ") + NombreSQL(tabla, EstiloNombre::Comillas);
    // The SELECT goes to the statement log. Every exit marks its line as finished, stopped, or
    // failed with the error text, and an error is thrown on after being logged.
    LineaAnotada linea(conn.registro(), select);
    try {
        Sentencia st = prepararPrimera(db, select);
        ResultadoExportacion r = escribirTabla(db, st, o, destino, avisos);
        if (r.cancelado)
            linea.fallida(QStringLiteral("stopped"));
        else
            linea.terminada();
        return r;
    } catch (const AppError &e) {
        linea.fallida(e.texto());
        throw;
    }
}

ResultadoExportacion ExportarResultadoCSV(SqliteConnection &conn, SqliteQuery &query, const OpcionesEscrituraCSV &o,
                                          const QString &destino, const AvisosCSV &avisos) {
    validar(conn, o, destino);
    if (!query.active())
        query.open();
    {
        // First the whole result is read, 50 rows per fetch, with the pacing check between
        // fetches. A Cancel here ends before any file exists and reports zero rows, cancelled.
        RitmoCSV ritmo(avisos);
        while (query.fetching()) {
            query.fetchMore(50);
            if (!ritmo.paso(query.recordCount()))
                return ResultadoExportacion{0, true};
        }
    }
    const QStringList &nombres = query.fieldNames();
    const int n = int(nombres.size());
    Salida salida(o, destino, avisos);
    salida.cabecera(nombres);
    bool cancelado = false;
    // Complete means every row is already held by the query, so rows are copied from it by index;
    // any other state runs the statement again.
    if (query.fetchState() == SqliteQuery::FetchState::Complete) {
        std::vector<Cell> fila(size_t(n > 0 ? n : 1));
        for (int r = 0; r < query.recordCount(); ++r) {
            query.readRow(r, fila.data());
            if (!salida.fila(fila.data(), n, nombres)) {
                cancelado = true;
                break;
            }
        }
    } else {
        // Stopped or capped: every row comes from running the statement again.
        struct Cancelado {};
        try {
            query.rerun([&](const Cell *fila) {
                if (!salida.fila(fila, n, nombres)) throw Cancelado{};
            });
        } catch (const Cancelado &) {
            cancelado = true;
        }
    }
    return salida.terminar(cancelado);
}
