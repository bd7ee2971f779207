/*
 * Builds and keeps the statement log's lines and writes them out as text. Each `anotar` either
 * appends its line at once, telling every listener before and after, or, while a Lote lives,
 * queues it in `espera_`. Whole lines wait in `otras_`, kept in the same order. `publicar` then
 * moves all the waiting lines into `lineas_` under one notification pair. A script's statements
 * stay as ranges of one shared UTF-8 text and become text only in `sentenciaDe`. The helpers write
 * bound values as literals, fold line breaks and tabs into single blanks and show control
 * characters as their pictures.
 */
#include "data/Comillas.h"
#include "data/RegistroSentencias.h"

#include "data/SqliteConnection.h"
#include "data/TramosSQL.h"

#include <cassert>

void RegistroSentencias::anotar(LineaRegistro linea) {
    // While a Lote is open the line waits and no listener hears of it yet.
    if (lotes_ > 0) {
        esperar(std::move(linea));
        return;
    }
    // At capacity, enough of the oldest lines go to leave room for one more. Listeners hear
    // `lineasQuitandose` before the erase and `lineasQuitadas` after it, so a list model can wrap
    // the removal.
    if (int(lineas_.size()) >= kMaxLineas) {
        const int n = int(lineas_.size()) - kMaxLineas + 1;
        avisar([n](OyenteRegistro *o) { o->lineasQuitandose(n); });
        lineas_.erase(lineas_.begin(), lineas_.begin() + n);
        avisar([](OyenteRegistro *o) { o->lineasQuitadas(); });
    }
    // The index the new line will take, announced as both the first and the last row added.
    const int fila = int(lineas_.size());
    avisar([fila](OyenteRegistro *o) { o->lineasAgregandose(fila, fila); });
    lineas_.push_back(std::move(linea));
    avisar([](OyenteRegistro *o) { o->lineaAgregada(); });
}

void RegistroSentencias::anotar(const QString &sql, const std::vector<Cell> &valores, qint64 filas,
                                const QString &error, qint64 ms, bool delUsuario) {
    LineaRegistro l;
    // In UTC: the local time costs the C library a look at the time zone file on every
    // call, which a script of 100,000 statements pays 100,000 times. Shown as local time.
    l.hora = QDateTime::currentDateTimeUtc();
    l.sentencia = sentenciaConValores(sql, valores);
    // A failed statement keeps -1, so `resultadoLinea` shows its error instead of a row count.
    l.filas = error.isEmpty() ? filas : -1;
    l.error = error;
    l.ms = ms;
    // A live DelUsuario marks the line as the user's even when the caller did not.
    l.delUsuario = delUsuario || delUsuario_;
    anotar(std::move(l));
}

void RegistroSentencias::anotar(const QByteArray &utf8, int desde, int hasta, qint64 filas, const QString &error,
                                qint64 ms, bool delUsuario, const QDateTime &hora) {
    // Clamping keeps `sliced` in `sentenciaDe` in range: for a text of 100 bytes, desde 120 and
    // hasta 50 become 100 and 100, an empty statement.
    desde = std::clamp(desde, 0, int(utf8.size()));
    hasta = std::clamp(hasta, desde, int(utf8.size()));
    const QDateTime cuando = hora.isNull() ? QDateTime::currentDateTimeUtc() : hora;
    // In a Lote a script's line is a few numbers until it is shown: the script's text is
    // the Lote's, held once.
    if (lotes_ > 0 && error.isEmpty() && (fuenteLote_.isNull() || fuenteLote_.constData() == utf8.constData())) {
        if (fuenteLote_.isNull())
            fuenteLote_ = utf8;
        esperar({filas, ms, cuando.toMSecsSinceEpoch(), desde, hasta, delUsuario || delUsuario_});
        return;
    }
    LineaRegistro l;
    l.hora = cuando;
    l.filas = error.isEmpty() ? filas : -1;
    l.error = error;
    l.ms = ms;
    l.delUsuario = delUsuario || delUsuario_;
    l.fuente = utf8;
    l.desde = desde;
    l.hasta = hasta;
    anotar(std::move(l));
}

QString sentenciaDe(const LineaRegistro &l) {
    if (l.fuente.isNull())
        return l.sentencia;
    return sentenciaConValores(QString::fromUtf8(QByteArrayView(l.fuente).sliced(l.desde, l.hasta - l.desde)), {});
}

// The whole line goes to `otras_`, and a `Pendiente` marked `entera` holds its place among the
// compact ones, so `publicar` takes them in order.
void RegistroSentencias::esperar(LineaRegistro l) {
    Pendiente p;
    p.entera = true;
    otras_.push_back(std::move(l));
    esperar(p);
}

void RegistroSentencias::esperar(const Pendiente &p) {
    espera_.push_back(p);
    // Past kMaxLineas the oldest waiting line goes. When it is a whole one, its line is the front
    // of `otras_`, because both queues keep the same order.
    if (espera_.size() > size_t(kMaxLineas)) {
        if (espera_.front().entera)
            otras_.pop_front();
        espera_.pop_front();
    }
}

void RegistroSentencias::publicar() {
    if (espera_.empty())
        return;
    // The oldest shown lines make room first, then the waiting ones come in one piece.
    const int caben = kMaxLineas - int(espera_.size());
    if (int(lineas_.size()) > caben) {
        const int n = int(lineas_.size()) - caben;
        avisar([n](OyenteRegistro *o) { o->lineasQuitandose(n); });
        lineas_.erase(lineas_.begin(), lineas_.begin() + n);
        avisar([](OyenteRegistro *o) { o->lineasQuitadas(); });
    }
    const int primera = int(lineas_.size());
    const int ultima = primera + int(espera_.size()) - 1;
    avisar([primera, ultima](OyenteRegistro *o) { o->lineasAgregandose(primera, ultima); });
    for (const Pendiente &p : espera_) {
        if (p.entera) {
            lineas_.push_back(std::move(otras_.front()));
            otras_.pop_front();
            continue;
        }
        LineaRegistro l;
        // Rebuilt as UTC from the milliseconds kept, like every other line's time.
        l.hora = QDateTime::fromMSecsSinceEpoch(p.horaMs, Qt::UTC);
        l.filas = p.filas;
        l.ms = p.ms;
        l.delUsuario = p.delUsuario;
        l.fuente = fuenteLote_;
        l.desde = p.desde;
        l.hasta = p.hasta;
        lineas_.push_back(std::move(l));
    }
    espera_.clear();
    assert(otras_.empty());
    avisar([](OyenteRegistro *o) { o->lineaAgregada(); });
}

void RegistroSentencias::soltarFuentes() {
    for (LineaRegistro &l : lineas_) {
        const int n = l.hasta - l.desde;
        // The shared text is kept unless it is more than twice the piece plus 4096 bytes. A 1 MB
        // script with a 200-byte statement leaves that line holding 200 bytes, with desde 0.
        if (l.fuente.size() <= 2 * qsizetype(n) + 4096)
            continue;
        l.fuente = QByteArray(l.fuente.constData() + l.desde, n);
        l.desde = 0;
        l.hasta = n;
    }
}

void RegistroSentencias::quitarOyente(OyenteRegistro *o) {
    oyentes_.erase(std::remove(oyentes_.begin(), oyentes_.end(), o), oyentes_.end());
}

void RegistroSentencias::vaciar() {
    // Waiting lines are dropped silently: no view has seen them.
    espera_.clear();
    otras_.clear();
    if (lineas_.empty())
        return;
    const int n = int(lineas_.size());
    avisar([n](OyenteRegistro *o) { o->lineasQuitandose(n); });
    lineas_.clear();
    avisar([](OyenteRegistro *o) { o->lineasQuitadas(); });
}

namespace {

// Control characters as their pictures (U+2400…), so a value never breaks its line.
QString visible(QString s) {
    for (QChar &ch : s) {
        const ushort u = ch.unicode();
        // Characters 0x00 to 0x1F map to U+2400 to U+241F, and DEL maps to U+2421.
        if (u < 0x20)
            ch = QChar(0x2400 + u);
        else if (u == 0x7f)
            ch = QChar(0x2421);
    }
    return s;
}

QString tamano(qint64 bytes) { return QStringLiteral(" /* %1 bytes */").arg(bytes); }

} // namespace

QString literalRegistro(const Cell &c) {
    switch (c.type) {
    case CellType::Null: return QStringLiteral("NULL");
    case CellType::Integer: return QString::number(c.integer);
    case CellType::Real:
        // Only NaN differs from itself; it is written as NULL.
        if (c.real != c.real)
            return QStringLiteral("NULL");
        // A value past the largest finite double is infinite, written as a literal too large for a
        // double.
        if (c.real > 1.7976931348623157e308)
            return QStringLiteral("9e999");
        if (c.real < -1.7976931348623157e308)
            return QStringLiteral("-9e999");
        return textoReal(c.real);
    case CellType::Text: {
        // Decoding only the start: a 50 MB text costs what a short one does.
        const int tomar = std::min(c.size, RegistroSentencias::kCorteTexto * 4 + 4);
        QString s = QString::fromUtf8(c.data, tomar);
        const bool cortado = s.size() > RegistroSentencias::kCorteTexto || tomar < c.size;
        if (cortado) {
            s.truncate(RegistroSentencias::kCorteTexto);
            // Dropping a lone high surrogate keeps half of a character pair off the cut.
            if (s.size() > 0 && s.back().isHighSurrogate())
                s.chop(1);
            return LiteralSQL(visible(s) + QChar(0x2026)) + tamano(c.size);
        }
        return LiteralSQL(visible(s));
    }
    case CellType::Blob: {
        const int n = std::min(c.size, RegistroSentencias::kCorteBlob);
        QString s = QStringLiteral("X'") + QString::fromLatin1(QByteArray(c.data, n).toHex().toUpper());
        if (n < c.size)
            return s + QChar(0x2026) + QLatin1Char('\'') + tamano(c.size);
        return s + QLatin1Char('\'');
    }
    }
    return QString();
}

QString sentenciaConValores(const QString &sql, const std::vector<Cell> &valores) {
    // Most statements without values (a script's INSERT lines) have nothing to write in,
    // no line break, control character or run of blanks: they read as they are.
    if (valores.empty() && !sql.isEmpty() && !sql.front().isSpace() && !sql.back().isSpace()) {
        const QChar *d = sql.constData();
        bool tal = true;
        for (qsizetype i = 0, n = sql.size(); i < n && tal; ++i) {
            const ushort u = d[i].unicode();
            // A character passes unless it is a control character or a blank right after another
            // blank.
            tal = u >= 0x20 && u != 0x7f && (u != ' ' || i == 0 || d[i - 1].unicode() != ' ');
        }
        if (tal)
            return sql;
    }
    QString out;
    out.reserve(sql.size() + int(valores.size()) * 8);
    size_t siguiente = 0;
    bool blanco = false;
    for (int i = 0; i < sql.size();) {
        int fin = i;
        // Quoted runs and comments are copied whole, so a "?" inside a string is never taken for a
        // parameter.
        if (tramoEn(sql, i, &fin) != Tramo::Ninguno) {
            out += visible(sql.mid(i, fin - i));
            blanco = false;
            i = fin;
            continue;
        }
        const QChar ch = sql.at(i);
        if (ch == QLatin1Char('?')) {
            // The digits of a numbered parameter belong to it; values are still taken in the order
            // the parameters appear.
            int j = i + 1;
            while (j < sql.size() && sql.at(j).isDigit())
                ++j;
            // With more parameters than values, the extra ones stay as written.
            if (siguiente < valores.size())
                out += literalRegistro(valores[siguiente++]);
            else
                out += sql.mid(i, j - i);
            blanco = false;
            i = j;
            continue;
        }
        if (ch == QLatin1Char('\n') || ch == QLatin1Char('\r') || ch == QLatin1Char('\t')) {
            // A run of line breaks and tabs becomes one blank, and none is written at the very
            // start.
            if (!blanco && !out.isEmpty())
                out += QLatin1Char(' ');
            blanco = true;
            ++i;
            continue;
        }
        if (ch == QLatin1Char(' ') && blanco) {
            ++i;
            continue;
        }
        out += ch;
        blanco = ch == QLatin1Char(' ');
        ++i;
    }
    return out.trimmed();
}

QString resultadoLinea(const LineaRegistro &l) {
    if (!l.error.isEmpty())
        return QStringLiteral("Error: ") + visible(l.error);
    // No error and -1 rows means a read, which has no result text.
    if (l.filas < 0)
        return QString();
    return l.filas == 1 ? QStringLiteral("1 row") : QStringLiteral("%1 rows").arg(l.filas);
}

QString textoLinea(const LineaRegistro &l) {
    return l.hora.toLocalTime().toString(QStringLiteral("hh:mm:ss.zzz")) + QLatin1Char('\t') +
           (l.delUsuario ? QStringLiteral("[user] ") : QString()) + sentenciaDe(l) + QLatin1Char('\t') +
           resultadoLinea(l) + QLatin1Char('\t') + QStringLiteral("%1 ms").arg(l.ms);
}
