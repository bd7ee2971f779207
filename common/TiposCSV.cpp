// Column types that keep a CSV file's values (see TiposCSV.h).
#include "common/TiposCSV.h"

#include "data/AppError.h"

#include <sqlite3.h>

#include <QLocale>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <memory>

const char *const kTiposColumna[] = {"TEXT", "INTEGER", "REAL", "NUMERIC", "BLOB", "INTEGER PRIMARY KEY"};

namespace {

// SQLite's blanks around a number: space, tab, LF, VT, FF, CR.
inline bool blanco(char c) { return c == ' ' || (c >= '\t' && c <= '\r'); }
inline bool digito(char c) { return c >= '0' && c <= '9'; }

// The real in SQLite's own text ("%!.15g"), the one slow path.
QByteArray textoRealSQLite(double v) {
    char buf[64];
    sqlite3_snprintf(sizeof buf, buf, "%!.15g", v);
    return QByteArray(buf);
}

} // namespace

ClaseCampo ClasificarCampo(const char *p, qsizetype n) {
    ClaseCampo c;
    qsizetype i = 0;
    // Most text is told from a number by its first byte.
    if (n == 0) return c;
    {
        const char f = p[0];
        if (!digito(f) && f != '-' && f != '+' && f != '.' && !blanco(f)) return c;
    }
    while (i < n && blanco(p[i])) ++i;
    const bool blancoDelante = i > 0;
    if (i == n) return c;
    bool negativo = false, mas = false;
    if (p[i] == '-') {
        negativo = true;
        ++i;
    } else if (p[i] == '+') {
        mas = true;
        ++i;
    }
    const qsizetype ent = i;
    while (i < n && digito(p[i])) ++i;
    const qsizetype nEnt = i - ent;
    int eType = 1;
    qsizetype frac = i, nFrac = 0;
    if (i < n && p[i] == '.') {
        ++eType;
        ++i;
        frac = i;
        while (i < n && digito(p[i])) ++i;
        nFrac = i - frac;
    }
    if (nEnt + nFrac == 0) return c;
    bool conExp = false, expNeg = false, expMas = false;
    qsizetype exp = i, nExp = 0;
    if (i < n && (p[i] == 'e' || p[i] == 'E')) {
        conExp = true;
        ++eType;
        ++i;
        if (i < n && p[i] == '-') {
            expNeg = true;
            ++i;
        } else if (i < n && p[i] == '+') {
            expMas = true;
            ++i;
        }
        exp = i;
        while (i < n && digito(p[i])) ++i;
        nExp = i - exp;
        if (nExp == 0) return c; // "1e": not a number, kept as text
    }
    const qsizetype finNumero = i;
    while (i < n && blanco(p[i])) ++i;
    if (i != n) return c; // more after the number: text
    c.numero = true;
    if (blancoDelante || finNumero != n) return c; // read back without its blanks

    if (eType == 1) {
        // A whole number as SQLite writes it: no "+", no leading zero, not "-0", and
        // within 64 bits (a larger one becomes a real).
        if (mas) return c;
        if (nEnt > 1 && p[ent] == '0') return c;
        if (negativo && nEnt == 1 && p[ent] == '0') return c;
        if (nEnt > 19) return c;
        if (nEnt == 19) {
            const char *lim = negativo ? "9223372036854775808" : "9223372036854775807";
            if (std::memcmp(p + ent, lim, 19) > 0) return c;
        }
        c.entero = c.numericoExacto = true;
        return c;
    }

    // A real as "%!.15g" writes it: a point always, at most 15 significant digits,
    // trailing zeros dropped but one; the fixed form for exponents -4 to 14, otherwise
    // d.ddde±XX. Such a text reads back as itself, since 15 digits survive a double.
    if (mas || nEnt == 0 || nFrac == 0) return c;
    // The first significant digit, and the decimal exponent it gives.
    qsizetype primero = -1;
    for (qsizetype k = ent; k < ent + nEnt; ++k)
        if (p[k] != '0') { primero = k; break; }
    const bool ceroEntero = primero < 0;
    if (!ceroEntero && p[ent] == '0') return c; // "01.5"
    if (ceroEntero && nEnt != 1) return c;      // "00.5"
    // The fraction: "0" alone, or digits not ending in 0.
    const bool fraccionCero = nFrac == 1 && p[frac] == '0';
    if (!fraccionCero && p[frac + nFrac - 1] == '0') return c;
    int X; // decimal exponent of the value
    int significativas;
    bool integral;
    if (!conExp) {
        if (!ceroEntero) {
            X = int(nEnt) - 1;
            if (X > 14) return c;
            significativas = int(nEnt) + (fraccionCero ? 0 : int(nFrac));
            integral = fraccionCero;
        } else {
            if (fraccionCero) {
                // 0.0: zero, and -0.0 is stored as the integer 0.
                if (negativo) return c;
                c.realExacto = true; // REAL reads it back as 0.0; NUMERIC keeps 0
                return c;
            }
            qsizetype ceros = 0;
            while (ceros < nFrac && p[frac + ceros] == '0') ++ceros;
            X = -int(ceros) - 1;
            if (X < -4) return c;
            significativas = int(nFrac - ceros);
            integral = false;
        }
        if (significativas > 15) return c;
    } else {
        // d.ddde±XX: one digit before the point, a lower-case e, a sign, two digits (three
        // from 100 on), and an exponent outside the fixed form's range.
        if (nEnt != 1 || ceroEntero) return c;
        if (!(expNeg || expMas) || p[exp - 2] != 'e') return c;
        int e = 0;
        for (qsizetype k = exp; k < exp + nExp; ++k) e = e * 10 + (p[k] - '0');
        if (nExp < 2 || nExp > 3 || (nExp == 3 && p[exp] == '0') || (nExp == 2 && e >= 100)) return c;
        X = expNeg ? -e : e;
        if (X >= -4 && X <= 14) return c;
        significativas = 1 + (fraccionCero ? 0 : int(nFrac));
        if (significativas > 15) return c;
        integral = X >= 15;
        if (X >= 300 || X <= -300) {
            // Near the ends of the double range (subnormals, overflow) 15 digits may not
            // survive: ask SQLite.
            const double v = std::strtod(QByteArray(p, int(n)).constData(), nullptr);
            if (!std::isfinite(v) || textoRealSQLite(v) != QByteArrayView(p, n)) return c;
        }
    }
    c.realExacto = true;
    // NUMERIC stores a whole real within 64 bits as an integer, which reads back
    // without its point.
    bool comoEntero = false;
    if (integral) {
        if (X <= 17) {
            comoEntero = true;
        } else if (X == 18) {
            const double v = std::strtod(QByteArray(p, int(n)).constData(), nullptr);
            comoEntero = v < 9223372036854775808.0 && v > -9223372036854775808.0;
        }
    }
    c.numericoExacto = !comoEntero;
    return c;
}

void ResumenColumna::agregar(const char *p, qsizetype n) {
    if (n == 0) {
        ++vacios;
        return;
    }
    ++llenos;
    const ClaseCampo c = ClasificarCampo(p, n);
    if (!c.entero) ++noEnteros;
    if (!c.realExacto) ++noReales;
    if (!c.numericoExacto) {
        if (noNumericos++ == 0) {
            primerNoNumerico = QByteArray(p, int(qMin<qsizetype>(n, 4096)));
            primerNoNumericoEsNumero = c.numero;
        }
    }
    if (c.numero) {
        if (!c.numericoExacto && cambianNumerica++ == 0)
            ejemploNumerica = QByteArray(p, int(qMin<qsizetype>(n, 4096)));
        if (!c.realExacto && cambianReal++ == 0)
            ejemploReal = QByteArray(p, int(qMin<qsizetype>(n, 4096)));
    }
}

void ResumenColumna::unir(const ResumenColumna &d) {
    if (noNumericos == 0 && d.noNumericos > 0) {
        primerNoNumerico = d.primerNoNumerico;
        primerNoNumericoEsNumero = d.primerNoNumericoEsNumero;
    }
    if (cambianNumerica == 0) ejemploNumerica = d.ejemploNumerica;
    if (cambianReal == 0) ejemploReal = d.ejemploReal;
    llenos += d.llenos;
    vacios += d.vacios;
    noEnteros += d.noEnteros;
    noReales += d.noReales;
    noNumericos += d.noNumericos;
    cambianNumerica += d.cambianNumerica;
    cambianReal += d.cambianReal;
}

bool EsClavePrimaria(const QString &tipo) { return tipo == QLatin1String(kTiposColumna[5]); }

QString CitarValor(QByteArrayView texto) {
    QString s = QString::fromUtf8(texto);
    if (s.size() > 40) s = s.left(40) + QChar(0x2026);
    s.replace(QLatin1String("\r\n"), QString(QChar(0x21B5)));
    s.replace(QLatin1Char('\r'), QChar(0x21B5));
    s.replace(QLatin1Char('\n'), QChar(0x21B5));
    return QLatin1Char('\'') + s + QLatin1Char('\'');
}

QString TextoAlmacenado(QByteArrayView texto, Afinidad a) {
    sqlite3 *db = nullptr;
    if (sqlite3_open_v2(":memory:", &db, SQLITE_OPEN_READWRITE | SQLITE_OPEN_NOMUTEX, nullptr) != SQLITE_OK) {
        sqlite3_close(db);
        return QString::fromUtf8(texto);
    }
    std::unique_ptr<sqlite3, int (*)(sqlite3 *)> cierre(db, sqlite3_close);
    const char *tipo = a == Afinidad::Numerica || a == Afinidad::Entera ? "NUMERIC" : a == Afinidad::Real ? "REAL" : a == Afinidad::Texto ? "TEXT" : "";
    const QByteArray crear = QByteArray("CREATE TABLE k(v ") + tipo + ")";
    sqlite3_exec(db, crear.constData(), nullptr, nullptr, nullptr);
    sqlite3_stmt *ins = nullptr;
    sqlite3_prepare_v2(db, "INSERT INTO k VALUES(?)", -1, &ins, nullptr);
    sqlite3_bind_text(ins, 1, texto.data(), int(texto.size()), SQLITE_STATIC);
    sqlite3_step(ins);
    sqlite3_finalize(ins);
    sqlite3_stmt *sel = nullptr;
    sqlite3_prepare_v2(db, "SELECT v FROM k", -1, &sel, nullptr);
    QString out;
    if (sqlite3_step(sel) == SQLITE_ROW)
        out = QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(sel, 0)), sqlite3_column_bytes(sel, 0));
    sqlite3_finalize(sel);
    return out;
}

PropuestaTipo ProponerTipo(const ResumenColumna &r) {
    if (r.llenos == 0)
        return {QStringLiteral("TEXT"), QStringLiteral("TEXT: every field is empty")};
    if (r.noEnteros == 0)
        return {QStringLiteral("INTEGER"), QStringLiteral("INTEGER: whole numbers")};
    if (r.noReales == 0)
        return {QStringLiteral("REAL"), QStringLiteral("REAL: decimal numbers")};
    if (r.noNumericos == 0)
        return {QStringLiteral("NUMERIC"), QStringLiteral("NUMERIC: whole and decimal numbers")};
    const QString valor = CitarValor(r.primerNoNumerico);
    if (!r.primerNoNumericoEsNumero)
        return {QStringLiteral("TEXT"), QStringLiteral("TEXT: ") + valor + QStringLiteral(" is not a number")};
    return {QStringLiteral("TEXT"), QStringLiteral("TEXT: ") + valor + QStringLiteral(" would read back as ") +
                                        CitarValor(TextoAlmacenado(r.primerNoNumerico, Afinidad::Numerica).toUtf8())};
}

qint64 ValoresQueCambian(const ResumenColumna &r, const QString &tipo, bool vaciosComoNull) {
    if (EsClavePrimaria(tipo))
        return r.noEnteros + (vaciosComoNull ? 0 : r.vacios);
    switch (AfinidadDeTipo(tipo)) {
    case Afinidad::Numerica:
    case Afinidad::Entera: return r.cambianNumerica;
    case Afinidad::Real: return r.cambianReal;
    case Afinidad::Texto:
    case Afinidad::Ninguna: break;
    }
    return 0;
}

QString DescribirTipo(const ResumenColumna &r, const QString &tipo, bool vaciosComoNull, const QString &nombre) {
    const PropuestaTipo propuesta = ProponerTipo(r);
    // An existing column (named) is told by what it does to the values, not why another
    // type was not proposed.
    if (tipo == propuesta.tipo && nombre.isEmpty())
        return propuesta.motivo;
    const QString etiqueta = nombre.isEmpty() ? tipo : nombre;
    const qint64 n = ValoresQueCambian(r, tipo, vaciosComoNull);
    const QString cuantos = QLocale().toString(n);
    if (EsClavePrimaria(tipo)) {
        if (n == 0) return etiqueta + QStringLiteral(": the rowid of each row");
        return etiqueta + QStringLiteral(": ") + cuantos +
               (n == 1 ? QStringLiteral(" value is not a whole number") : QStringLiteral(" values are not whole numbers"));
    }
    if (n == 0)
        return etiqueta + QStringLiteral(": no value changes");
    const Afinidad a = AfinidadDeTipo(tipo);
    const QByteArray &ej = a == Afinidad::Real ? r.ejemploReal : r.ejemploNumerica;
    return etiqueta + QStringLiteral(": ") + cuantos + (n == 1 ? QStringLiteral(" value changes (") : QStringLiteral(" values change (")) +
           CitarValor(ej) + QStringLiteral(" is stored as ") + CitarValor(TextoAlmacenado(ej, a).toUtf8()) +
           QLatin1Char(')');
}
