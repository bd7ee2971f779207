// Statement classification, the run's text, the history file and SQL files
// (see SqlWorkspace.h).
#include "common/SqlWorkspace.h"

#include "common/ArchivoSeguro.h"
#include "data/TramosSQL.h"
#include "data/AppError.h"

#include <QFile>
#include <QRegularExpression>

#include <algorithm>

namespace {

inline bool esBlanco(QChar c) { return c.unicode() <= 32; }

// Trims characters of code 32 or less, the way the program has always trimmed lines.
QString recortar(const QString &s) {
    int a = 0, b = s.size();
    while (a < b && esBlanco(s.at(a))) ++a;
    while (b > a && esBlanco(s.at(b - 1))) --b;
    return s.mid(a, b - a);
}

QString minusculasAscii(QString s) {
    for (QChar &c : s)
        if (c.unicode() >= 'A' && c.unicode() <= 'Z')
            c = QChar(c.unicode() + ('a' - 'A'));
    return s;
}

// Splits at CR, LF or CR LF; a final line break ends the last line without adding one.
QStringList dividirLineas(const QString &text) {
    QStringList out;
    const int n = text.size();
    int start = 0;
    for (int i = 0; i < n; ++i) {
        const QChar c = text.at(i);
        if (c == QLatin1Char('\r') || c == QLatin1Char('\n')) {
            out.append(text.mid(start, i - start));
            if (c == QLatin1Char('\r') && i + 1 < n && text.at(i + 1) == QLatin1Char('\n'))
                ++i;
            start = i + 1;
        }
    }
    if (start < n)
        out.append(text.mid(start));
    return out;
}

} // namespace

bool EsConsulta(const QString &sql) {
    const QString t = minusculasAscii(recortar(sql));
    for (const char *kw : {"select", "pragma", "explain", "analyze"}) {
        const int at = t.indexOf(QLatin1String(kw));
        if (at == 0 || at == 1)
            return true;
    }
    return false;
}

QString TextoSentencia(const QStringList &lineas) {
    const QString texto = lineas.join(QLatin1Char('\n'));
    QString out, linea;
    auto terminarLinea = [&] {
        out += recortar(linea);
        out += QLatin1Char(' ');
        linea.clear();
    };
    const int n = int(texto.size());
    for (int i = 0; i < n;) {
        int fin = i;
        switch (tramoEn(texto, i, &fin)) {
        case Tramo::Cadena:
        case Tramo::Nombre:
            // Kept as typed, line breaks and blanks inside included: they are the value.
            linea += QStringView(texto).mid(i, fin - i);
            i = fin;
            continue;
        case Tramo::ComentarioLinea: {
            // Joined to the next line it would swallow it; as a block comment it ends
            // where it ended when typed.
            QString cuerpo = recortar(texto.mid(i + 2, fin - i - 2));
            cuerpo.replace(QLatin1String("*/"), QLatin1String("* /"));
            linea += QStringLiteral("/* ") + cuerpo + QStringLiteral(" */");
            i = fin;
            continue;
        }
        case Tramo::ComentarioBloque:
        case Tramo::Ninguno:
            break;
        }
        // Ordinary text and block comments: each line trimmed and joined by one space.
        const int hasta = qMax(fin, i + 1);
        for (; i < hasta; ++i) {
            if (texto.at(i) == QLatin1Char('\n'))
                terminarLinea();
            else
                linea += texto.at(i);
        }
    }
    if (!lineas.isEmpty())
        terminarLinea();
    return out;
}

QStringList LineasDeTexto(const QString &texto) {
    if (texto.isEmpty())
        return {};
    QString norm = texto;
    norm.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    norm.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return norm.split(QLatin1Char('\n'));
}

QString TextoSentenciaSiCabe(const QByteArray &utf8, int maxBytes) {
    auto unaLinea = [](QByteArrayView u) {
        return u.isEmpty() ? QStringLiteral("") : TextoSentencia(LineasDeTexto(QString::fromUtf8(u)));
    };
    if (utf8.size() > 2 * qsizetype(maxBytes)) {
        // Every character but blanks at a line's ends stays in the line, so the start's
        // line is, within its last blank, the start of the whole one.
        const qsizetype corte = utf8.indexOf('\n', 2 * qsizetype(maxBytes));
        if (corte >= 0 && unaLinea(QByteArrayView(utf8).first(corte + 1)).toUtf8().size() >= qsizetype(maxBytes) + 2)
            return QString();
    }
    const QString s = unaLinea(utf8);
    return s.toUtf8().size() < maxBytes ? s : QString();
}

bool MuestraFilas(const QString &texto, int columnas) { return columnas > 0 || EsConsulta(texto); }

QString AvisoNoEjecutadas(int restantes) {
    if (restantes <= 0)
        return QString();
    if (restantes == 1)
        return QStringLiteral("Only the first statement was executed; the next statement was not.");
    return QStringLiteral("Only the first statement was executed; the next %1 statements were not.").arg(restantes);
}

void CargarHistorial(QStringList &lista, const QString &path) {
    if (!QFile::exists(path))
        return;
    lista = dividirLineas(QString::fromUtf8(LeerArchivoEntero(path)));
}

void GuardarHistorial(const QStringList &lista, const QString &path, int limite) {
    if (lista.isEmpty())
        return;
    QByteArray bytes;
    const int n = qMin(int(lista.size()), qMax(limite, 0));
    for (int i = 0; i < n; ++i) {
        // One entry a line: a line break kept inside a literal of the entry cannot be.
        QString entrada = lista.at(i);
        entrada.replace(QLatin1String("\r\n"), QLatin1String(" "));
        entrada.replace(QLatin1Char('\r'), QLatin1Char(' '));
        entrada.replace(QLatin1Char('\n'), QLatin1Char(' '));
        bytes += entrada.toUtf8();
        bytes += "\r\n";
    }
    EscribirArchivoSeguro(path, bytes);
}

ArchivoSQL LeerArchivoSQL(const QString &path) {
    const QByteArray bytes = LeerArchivoEntero(path);
    ArchivoSQL a;
    QString text;
    if (bytes.isValidUtf8()) {
        text = QString::fromUtf8(bytes);
    } else {
        text = QString::fromLatin1(bytes);
        a.codificacion = CodificacionSQL::Latin1;
    }
    const int br = text.indexOf(QRegularExpression(QStringLiteral("[\r\n]")));
    if (br >= 0) {
        if (text.at(br) == QLatin1Char('\n'))
            a.saltoLinea = QStringLiteral("\n");
        else if (br + 1 < text.size() && text.at(br + 1) == QLatin1Char('\n'))
            a.saltoLinea = QStringLiteral("\r\n");
        else
            a.saltoLinea = QStringLiteral("\r");
    }
    a.texto = text;
    a.texto.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    a.texto.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return a;
}

CodificacionSQL EscribirArchivoSQL(const QString &path, const QStringList &lineas, const QString &saltoLinea,
                                   CodificacionSQL codificacion) {
    const QString text = lineas.join(saltoLinea);
    if (codificacion == CodificacionSQL::Latin1 &&
        std::any_of(text.cbegin(), text.cend(), [](QChar c) { return c.unicode() > 0xFF; }))
        codificacion = CodificacionSQL::Utf8;
    EscribirArchivoSeguro(path, codificacion == CodificacionSQL::Latin1 ? text.toLatin1() : text.toUtf8());
    return codificacion;
}

QByteArray LeerArchivoEntero(const QString &path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(f.errorString());
    QByteArray bytes = f.readAll();
    if (f.error() != QFileDevice::NoError)
        throw AppError(f.errorString());
    return bytes;
}
