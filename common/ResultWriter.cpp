// Writing query rows as XML, HTML or delimited text (see ResultWriter.h).
#include "common/ResultWriter.h"

#include "common/ArchivoSeguro.h"
#include "common/SalidaArchivo.h"
#include "data/AppError.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QLocale>
#include <QXmlStreamReader>

#include <charconv>
#include <vector>

namespace {

enum class Layout { Xml, Html, Text };

// Collects output and hands it to the file in large pieces, escaping values for the
// file's layout.
class Salida : public SalidaArchivo {
public:
    using SalidaArchivo::SalidaArchivo;

    // Set for the XML layout: characters XML cannot hold are written as visible stand-ins.
    bool xml = false;

    // Appends valid UTF-8 with &, < and > replaced by their entity references. In XML,
    // the control characters XML 1.0 does not allow (all below 32 but tab, LF and CR)
    // become their visible pictures U+2400 to U+241F, and the non-characters U+FFFE and
    // U+FFFF the replacement character U+FFFD.
    void addEscaped(const char *p, qsizetype n) {
        const char *end = p + n;
        const char *run = p;
        for (; p < end; ++p) {
            const unsigned char b = static_cast<unsigned char>(*p);
            const char *ref;
            char picture[3];
            qsizetype skip = 1;
            if (b == '&') {
                ref = "&amp;";
            } else if (b == '<') {
                ref = "&lt;";
            } else if (b == '>') {
                ref = "&gt;";
            } else if (xml && b < 0x20 && b != '\t' && b != '\n' && b != '\r') {
                picture[0] = char(0xE2);
                picture[1] = char(0x90);
                picture[2] = char(0x80 + b);
                buf_.append(run, p - run);
                buf_.append(picture, 3);
                run = p + 1;
                continue;
            } else if (xml && b == 0xEF && end - p >= 3 && static_cast<unsigned char>(p[1]) == 0xBF &&
                       (static_cast<unsigned char>(p[2]) & 0xFE) == 0xBE) {
                ref = "\xEF\xBF\xBD";
                skip = 3;
            } else {
                continue;
            }
            buf_.append(run, p - run);
            buf_.append(ref);
            p += skip - 1;
            run = p + 1;
        }
        buf_.append(run, end - run);
    }

    // Appends the bytes of a text or blob value as valid UTF-8: bytes that are not
    // (Latin-1 text, say) are decoded with the replacement character, the way the
    // grids show them.
    void addText(const char *p, qsizetype n, bool escaped) {
        QByteArray decoded;
        if (!QByteArrayView(p, n).isValidUtf8()) {
            decoded = QString::fromUtf8(p, n).toUtf8();
            p = decoded.constData();
            n = decoded.size();
        }
        if (escaped)
            addEscaped(p, n);
        else
            buf_.append(p, n);
    }

    // A value's text: NULL gives nothing, numbers their SQLite text form, text and blob
    // values their bytes as stored (as valid UTF-8).
    void addValue(const Cell &c, bool escaped) {
        switch (c.type) {
        case CellType::Null:
            break;
        case CellType::Integer: {
            char num[24];
            auto r = std::to_chars(num, num + sizeof num, static_cast<long long>(c.integer));
            buf_.append(num, r.ptr - num);
            break;
        }
        case CellType::Real: {
            char num[64];
            sqlite3_snprintf(sizeof num, num, "%!.15g", c.real);
            buf_.append(num);
            break;
        }
        case CellType::Text:
        case CellType::Blob:
            addText(c.data, c.size, escaped);
            break;
        }
    }

};

QByteArray escapar(const QString &s) {
    QString t = s;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t.toUtf8();
}

// An attribute value: the three entity references of the values, and &quot;.
QByteArray atributo(const QString &s) {
    QByteArray t = escapar(s);
    t.replace('"', "&quot;");
    return t;
}

// Name characters by the fifth edition of XML 1.0.
bool inicioNombreXml5(char32_t c) {
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z') || c == '_' || (c >= 0xC0 && c <= 0xD6) ||
           (c >= 0xD8 && c <= 0xF6) || (c >= 0xF8 && c <= 0x2FF) || (c >= 0x370 && c <= 0x37D) ||
           (c >= 0x37F && c <= 0x1FFF) || c == 0x200C || c == 0x200D || (c >= 0x2070 && c <= 0x218F) ||
           (c >= 0x2C00 && c <= 0x2FEF) || (c >= 0x3001 && c <= 0xD7FF) || (c >= 0xF900 && c <= 0xFDCF) ||
           (c >= 0xFDF0 && c <= 0xFFFD) || (c >= 0x10000 && c <= 0xEFFFF);
}

bool parteNombreXml5(char32_t c) {
    return inicioNombreXml5(c) || c == '-' || c == '.' || (c >= '0' && c <= '9') || c == 0xB7 ||
           (c >= 0x300 && c <= 0x36F) || c == 0x203F || c == 0x2040;
}

// Beyond ASCII the editions of XML 1.0 disagree: the fifth allows far more letters than
// the fourth, whose tables many parsers (Qt's among them) still apply. A character is
// kept only where both allow it, with Qt's own reader judging the older rule.
bool leidoPorQt(char32_t c, bool inicio) {
    const QString ch = QString::fromUcs4(&c, 1);
    QXmlStreamReader r(QLatin1String(inicio ? "<" : "<a") + ch + QLatin1String("/>"));
    while (!r.atEnd())
        r.readNext();
    return !r.hasError();
}

bool inicioNombreXml(char32_t c) { return inicioNombreXml5(c) && (c < 0x80 || leidoPorQt(c, true)); }

bool parteNombreXml(char32_t c) { return parteNombreXml5(c) && (c < 0x80 || leidoPorQt(c, false)); }

Layout layoutDe(const QString &outputType) {
    const QChar c = outputType.isEmpty() ? QChar() : outputType.at(0).toUpper();
    if (c == QLatin1Char('X')) return Layout::Xml;
    if (c == QLatin1Char('H')) return Layout::Html;
    return Layout::Text;
}

} // namespace

QString ResultWriter::nombreXml(const QString &name) {
    // The colon is left out too: it would make a namespace prefix no one declared.
    QString out;
    const QList<uint> chars = name.toUcs4();
    for (const uint c : chars) {
        if (parteNombreXml(c))
            out += QChar::fromUcs4(c);
        else
            out += QLatin1Char('_');
    }
    if (chars.isEmpty() || (parteNombreXml(chars.constFirst()) && !inicioNombreXml(chars.constFirst())))
        out.prepend(QLatin1Char('_'));
    return out;
}

QString ResultWriter::fechaCorta(const QDate &date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

void ResultWriter::Guardar(SqliteQuery &query, const QString &path) const {
    if (!query.active())
        query.open();
    // A result still being read is read on first, as the grid would; rows the store
    // cannot hold are taken from a second run below.
    while (query.fetching()) {
        query.fetchMore(100);
        avanzar(query.recordCount());
    }

    const Layout layout = layoutDe(OutputType);
    const QStringList &names = query.fieldNames();
    const int nfields = int(names.size());

    ArchivoSeguro file(path);
    {
        Salida out(file);
        out.xml = layout == Layout::Xml;
        // Per-column pieces, encoded once.
        std::vector<QByteArray> antes(static_cast<size_t>(nfields));
        std::vector<QByteArray> despues(static_cast<size_t>(nfields));
        const QByteArray nombre = NombreResultado.toUtf8();
        const QByteArray sep = FieldSeparator.toUtf8();
        const QByteArray td = "<td style=\"" + CellClass.toUtf8() + "\">";

        // The header item.
        switch (layout) {
        case Layout::Xml: {
            const QString fecha = fechaCreacion ? fechaCreacion() : fechaCorta(QDate::currentDate());
            out.add("<table id=\"" + atributo(NombreResultado) + "\" CreationDate=\"" + atributo(fecha) + "\">\n");
            out.finItem();
            for (int f = 0; f < nfields; ++f) {
                const QByteArray n = nombreXml(names.at(f)).toUtf8();
                antes[size_t(f)] = "      <" + n + '>';
                despues[size_t(f)] = "</" + n + ">\n";
            }
            break;
        }
        case Layout::Html: {
            QByteArray head = "<html>\n<head>\n<title>Table " + nombre +
                              "</title>\n<meta name=\"generator\" content=\"Tarnwick\">\n"
                              "<table style=\"" + TableClass.toUtf8() +
                              "\"cellpadding=\"0\" cellspacing=\"0\">\n<tr>\n";
            const QByteArray th = "<td style=\"" + HeaderClass.toUtf8() + "\">";
            for (const QString &n : names)
                head += th + escapar(n) + "</td>";
            out.add(head);
            out.finItem();
            break;
        }
        case Layout::Text:
            out.add(names.join(FieldSeparator).toUtf8());
            out.finItem();
            break;
        }

        // One item per row.
        auto escribirFila = [&](const Cell *fila) {
            switch (layout) {
            case Layout::Xml:
                out.add("   <record>\n", 12);
                for (int f = 0; f < nfields; ++f) {
                    out.add(antes[size_t(f)]);
                    out.addValue(fila[f], true);
                    out.add(despues[size_t(f)]);
                }
                out.add("   </record>\n", 13);
                break;
            case Layout::Html:
                out.add("<tr>\n", 5);
                for (int f = 0; f < nfields; ++f) {
                    out.add(td);
                    out.addValue(fila[f], true);
                    out.add("</td>", 5);
                }
                out.add("</tr>\n", 6);
                break;
            case Layout::Text:
                for (int f = 0; f < nfields; ++f) {
                    if (f > 0)
                        out.add(sep);
                    out.addValue(fila[f], false);
                }
                break;
            }
            out.finItem();
        };
        qint64 escritas = 0;
        auto contar = [&] {
            if ((++escritas & 4095) == 0)
                avanzar(escritas);
        };
        if (query.fetchState() == SqliteQuery::FetchState::Complete) {
            // One row's values, decoded in one pass (cell by cell, a wide row costs columns²).
            std::vector<Cell> fila(static_cast<size_t>(nfields > 0 ? nfields : 1));
            const int nrows = query.recordCount();
            for (int r = 0; r < nrows; ++r) {
                query.readRow(r, fila.data());
                escribirFila(fila.data());
                contar();
            }
        } else {
            // Stopped or capped: the store holds only the first rows, so every row comes
            // from running the statement again, straight to the file.
            query.rerun([&](const Cell *fila) {
                escribirFila(fila);
                contar();
            });
        }

        // The footer item.
        switch (layout) {
        case Layout::Xml:
            out.add("   </table>\n", 12);
            out.finItem();
            break;
        case Layout::Html:
            out.add("</table>\n</body>\n</html>\n", 25);
            out.finItem();
            break;
        case Layout::Text:
            out.finItem(); // the empty footer
            break;
        }
        out.flush();
    }
    file.confirmar();
}

void ResultWriter::avanzar(qint64 filas) const {
    if (progreso)
        progreso(filas);
}
