// Writing query rows as XML, HTML or delimited text (see ResultWriter.h).
#include "common/ResultWriter.h"

#include "data/AppError.h"
#include "data/SqliteQuery.h"

#include <sqlite3.h>

#include <QLocale>
#include <QSaveFile>

#include <charconv>
#include <vector>

namespace {

enum class Layout { Xml, Html, Text };

constexpr int kFlushBytes = 1 << 20;

// Collects output and hands it to the file in large pieces.
class Salida {
public:
    explicit Salida(QSaveFile &file) : file_(file) { buf_.reserve(kFlushBytes + 64 * 1024); }

    void add(const char *p, qsizetype n) { buf_.append(p, n); }
    void add(const QByteArray &b) { buf_.append(b); }
    void add(char c) { buf_.append(c); }

    // Ends an item.
    void finItem() {
        buf_.append("\r\n", 2);
        if (buf_.size() >= kFlushBytes)
            flush();
    }

    void flush() {
        if (buf_.isEmpty())
            return;
        if (file_.write(buf_) != buf_.size())
            throw AppError(file_.errorString());
        buf_.clear();
    }

    // Appends with &, < and > replaced by their entity references.
    void addEscaped(const char *p, qsizetype n) {
        const char *end = p + n;
        const char *run = p;
        for (; p < end; ++p) {
            const char *ref;
            switch (*p) {
            case '&': ref = "&amp;"; break;
            case '<': ref = "&lt;"; break;
            case '>': ref = "&gt;"; break;
            default: continue;
            }
            buf_.append(run, p - run);
            buf_.append(ref);
            run = p + 1;
        }
        buf_.append(run, end - run);
    }

    // A value's text: NULL gives nothing, numbers their SQLite text form, text and blob
    // values their bytes as stored.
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
            if (escaped)
                addEscaped(c.data, c.size);
            else
                buf_.append(c.data, c.size);
            break;
        }
    }

private:
    QSaveFile &file_;
    QByteArray buf_;
};

QByteArray escapar(const QString &s) {
    QString t = s;
    t.replace(QLatin1Char('&'), QLatin1String("&amp;"));
    t.replace(QLatin1Char('<'), QLatin1String("&lt;"));
    t.replace(QLatin1Char('>'), QLatin1String("&gt;"));
    return t.toUtf8();
}

Layout layoutDe(const QString &outputType) {
    const QChar c = outputType.isEmpty() ? QChar() : outputType.at(0).toUpper();
    if (c == QLatin1Char('X')) return Layout::Xml;
    if (c == QLatin1Char('H')) return Layout::Html;
    return Layout::Text;
}

} // namespace

QString ResultWriter::fechaCorta(const QDate &date) {
    return QLocale::system().toString(date, QLocale::ShortFormat);
}

void ResultWriter::Guardar(SqliteQuery &query, const QString &path) const {
    if (!query.active())
        query.open();

    const Layout layout = layoutDe(OutputType);
    const QStringList &names = query.fieldNames();
    const int nfields = int(names.size());
    const int nrows = query.recordCount();

    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly))
        throw AppError(file.errorString());
    try {
        Salida out(file);
        // Per-column pieces, encoded once.
        std::vector<QByteArray> antes(static_cast<size_t>(nfields));
        std::vector<QByteArray> despues(static_cast<size_t>(nfields));
        const QByteArray nombre = NombreResultado.toUtf8();

        switch (layout) {
        case Layout::Xml: {
            const QString fecha = fechaCreacion ? fechaCreacion() : fechaCorta(QDate::currentDate());
            out.add("<table id=\"" + nombre + "\" CreationDate=\"" + fecha.toUtf8() + "\">\n");
            out.finItem();
            for (int f = 0; f < nfields; ++f) {
                const QByteArray n = names.at(f).toUtf8();
                antes[size_t(f)] = "      <" + n + '>';
                despues[size_t(f)] = "</" + n + ">\n";
            }
            for (int r = 0; r < nrows; ++r) {
                out.add("   <record>\n", 12);
                for (int f = 0; f < nfields; ++f) {
                    out.add(antes[size_t(f)]);
                    out.addValue(query.cellAt(r, f), true);
                    out.add(despues[size_t(f)]);
                }
                out.add("   </record>\n", 13);
                out.finItem();
            }
            out.add("   </table>\n", 12);
            out.finItem();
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
            const QByteArray td = "<td style=\"" + CellClass.toUtf8() + "\">";
            for (int r = 0; r < nrows; ++r) {
                out.add("<tr>\n", 5);
                for (int f = 0; f < nfields; ++f) {
                    out.add(td);
                    out.addValue(query.cellAt(r, f), true);
                    out.add("</td>", 5);
                }
                out.add("</tr>\n", 6);
                out.finItem();
            }
            out.add("</table>\n</body>\n</html>\n", 25);
            out.finItem();
            break;
        }
        case Layout::Text: {
            const QByteArray sep = FieldSeparator.toUtf8();
            out.add(names.join(FieldSeparator).toUtf8());
            out.finItem();
            for (int r = 0; r < nrows; ++r) {
                for (int f = 0; f < nfields; ++f) {
                    if (f > 0)
                        out.add(sep);
                    out.addValue(query.cellAt(r, f), false);
                }
                out.finItem();
            }
            out.finItem(); // the empty footer
            break;
        }
        }
        out.flush();
    } catch (...) {
        file.cancelWriting();
        throw;
    }
    if (!file.commit())
        throw AppError(file.errorString());
}
