// The freedesktop association (see Asociacion.h): a shared-mime-info package per
// extension, the program's desktop entry, the default-handler line and the icon, all in
// the user's data folder, then the two databases rebuilt.
//
// Only names this class derives itself reach the file system: the package's file name and
// the MIME type come from TipoMime(), which keeps nothing but letters, digits, ".", "+"
// and "-". The extension itself appears only inside the XML, escaped by the XML writer.
#include "common/Asociacion.h"

#include "common/ArchivoSeguro.h"
#include "data/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>
#include <QXmlStreamWriter>

namespace {

const char *const kGrupoPredeterminados = "[Default Applications]";
// Types the program's desktop entry always names, whatever was associated.
const char *const kTiposBase[] = {"application/vnd.sqlite3", "application/x-sqlite3"};
// Tools that rebuild a database can hang on a broken file; the window must not.
constexpr int kLimiteHerramientaMs = 20000;

QString conBarra(const QString &dir) { return dir.endsWith(QLatin1Char('/')) ? dir : dir + QLatin1Char('/'); }

// The content replaces the file whole or not at all; the folders on the way are made.
void escribirArchivo(const QString &path, const QByteArray &bytes) {
    const QString dir = QFileInfo(path).absolutePath();
    if (!QDir().mkpath(dir))
        throw AppError(MensajeEscritura(path, QStringLiteral("the folder \"%1\" cannot be created").arg(dir)));
    EscribirArchivoSeguro(path, bytes);
}

// The bytes of an existing file, empty when there is none. A file that exists but cannot
// be read stops the work: rewriting it from nothing would lose the user's lines.
QByteArray leerSiExiste(const QString &path) {
    QFile f(path);
    if (!f.exists())
        return QByteArray();
    if (!f.open(QIODevice::ReadOnly))
        throw AppError(QStringLiteral("Cannot read \"%1\": %2").arg(path, f.errorString()));
    return f.readAll();
}

// A desktop entry string value: backslash and the three controls that have an escape
// are escaped (the caller refuses any other control character).
QString valorEntrada(const QString &s) {
    QString out;
    for (const QChar c : s) {
        switch (c.unicode()) {
        case '\\': out += QLatin1String("\\\\"); break;
        case '\n': out += QLatin1String("\\n"); break;
        case '\t': out += QLatin1String("\\t"); break;
        case '\r': out += QLatin1String("\\r"); break;
        default: out += c;
        }
    }
    return out;
}

// The MimeType list of an existing desktop entry of ours, only well-formed type names.
QStringList tiposDeEntrada(const QString &texto) {
    static const QRegularExpression tipo(QStringLiteral("^[A-Za-z0-9.+_-]+/[A-Za-z0-9.+_-]+$"));
    QStringList out;
    for (const QString &linea : texto.split(QLatin1Char('\n'))) {
        const QString l = linea.trimmed();
        if (!l.startsWith(QLatin1String("MimeType=")))
            continue;
        for (const QString &t : l.mid(9).split(QLatin1Char(';'), Qt::SkipEmptyParts))
            if (tipo.match(t.trimmed()).hasMatch())
                out << t.trimmed();
        break;
    }
    return out;
}

// `texto` (the bytes of a mimeapps.list) with `tipo`=`entrada` in its [Default
// Applications] group: an existing line for the type is replaced, else the line is added
// at the end of the group, else the group is added. The file is handled as bytes, line
// by line, so every other line comes back exactly as it was, whatever its encoding (a
// comment in Latin-1 stays Latin-1).
QByteArray conPredeterminado(const QByteArray &texto, const QByteArray &tipo, const QByteArray &entrada) {
    const QByteArray nueva = tipo + '=' + entrada;
    QList<QByteArray> lineas = texto.split('\n');
    const bool saltoFinal = texto.endsWith('\n');
    if (saltoFinal)
        lineas.removeLast();
    auto unir = [&lineas] { return lineas.join('\n') + '\n'; };
    int grupo = -1;
    for (int i = 0; i < lineas.size(); ++i) {
        const QByteArray l = lineas.at(i).trimmed();
        if (grupo < 0) {
            if (l == kGrupoPredeterminados)
                grupo = i;
            continue;
        }
        if (l.startsWith('[')) {
            // End of the group: add after its last non-blank line.
            int at = i;
            while (at - 1 > grupo && lineas.at(at - 1).trimmed().isEmpty())
                --at;
            lineas.insert(at, nueva);
            return unir();
        }
        const int igual = l.indexOf('=');
        if (igual > 0 && l.left(igual).trimmed() == tipo) {
            lineas[i] = nueva;
            return unir();
        }
    }
    if (grupo < 0) {
        if (!lineas.isEmpty() && !lineas.last().trimmed().isEmpty())
            lineas << QByteArray();
        lineas << QByteArray(kGrupoPredeterminados);
        if (lineas.first().isEmpty() && lineas.size() == 2)
            lineas.removeFirst();
    } else {
        while (lineas.size() - 1 > grupo && lineas.last().trimmed().isEmpty())
            lineas.removeLast();
    }
    lineas << nueva;
    return unir();
}

// Runs a database tool on `carpeta` when it is installed.
void ejecutarHerramienta(const QString &nombre, const QString &carpeta) {
    const QString exe = QStandardPaths::findExecutable(nombre);
    if (exe.isEmpty() || !QFileInfo(carpeta).isDir())
        return;
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    p.start(exe, {carpeta});
    if (!p.waitForStarted())
        throw AppError(QStringLiteral("%1 could not be started: %2").arg(nombre, p.errorString()));
    if (!p.waitForFinished(kLimiteHerramientaMs)) {
        p.kill();
        p.waitForFinished();
        throw AppError(QStringLiteral("%1 did not finish in time.").arg(nombre));
    }
    if (p.exitStatus() != QProcess::NormalExit || p.exitCode() != 0) {
        const QString salida = QString::fromLocal8Bit(p.readAll()).trimmed();
        throw AppError(QStringLiteral("%1 failed: %2").arg(nombre, salida.isEmpty() ? p.errorString() : salida));
    }
}

} // namespace

AsociacionFreedesktop::AsociacionFreedesktop(const QString &programa, const QString &icono, const QString &datos,
                                             const QString &instalada)
    : programa_(programa), icono_(icono), datos_(conBarra(datos)),
      instalada_(instalada.isEmpty() ? QString() : conBarra(instalada)) {}

bool AsociacionFreedesktop::instalado(const QString &relativo) const {
    return !instalada_.isEmpty() && QFileInfo(instalada_ + relativo).isFile();
}

QString AsociacionFreedesktop::CarpetaDatosUsuario() {
    const QString xdg = qEnvironmentVariable("XDG_DATA_HOME");
    if (!xdg.isEmpty() && QDir::isAbsolutePath(xdg))
        return conBarra(QDir::cleanPath(xdg));
    return conBarra(QDir::homePath() + QStringLiteral("/.local/share"));
}

QString AsociacionFreedesktop::TipoMime(const QString &extension) {
    const QByteArray nombre = extension.mid(1).toLower().toUtf8();
    QString out = QStringLiteral("application/x-tarnwick-");
    for (const char ch : nombre) {
        const auto c = static_cast<unsigned char>(ch);
        if ((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '.' || c == '+' || c == '-')
            out += QLatin1Char(char(c));
        else
            out += QStringLiteral("_%1").arg(c, 2, 16, QLatin1Char('0'));
    }
    return out;
}

QString AsociacionFreedesktop::LineaExec(const QString &programa) {
    // Characters that make an argument need quotes in an Exec value.
    static const QString reservados = QStringLiteral(" \t\n\r\"'\\><~|&;$*?#()`");
    bool comillas = programa.isEmpty();
    for (const QChar c : programa) {
        const char16_t u = c.unicode();
        if ((u < 0x20 && u != '\n' && u != '\t' && u != '\r') || u == 0x7f)
            throw AppError(
                QStringLiteral("The program's path \"%1\" cannot be written in a desktop entry.").arg(programa));
        if (reservados.contains(c))
            comillas = true;
    }
    QString arg;
    if (comillas) {
        arg = QLatin1Char('"');
        for (const QChar c : programa) {
            if (c == QLatin1Char('"') || c == QLatin1Char('`') || c == QLatin1Char('$') || c == QLatin1Char('\\'))
                arg += QLatin1Char('\\');
            arg += c;
        }
        arg += QLatin1Char('"');
    } else {
        arg = programa;
    }
    arg.replace(QLatin1Char('%'), QLatin1String("%%"));
    return valorEntrada(arg) + QLatin1String(" %f");
}

QString AsociacionFreedesktop::archivoPaquete(const QString &extension) const {
    return datos_ + QStringLiteral("mime/packages/") + TipoMime(extension).mid(12) + QStringLiteral(".xml");
}
QString AsociacionFreedesktop::archivoEntrada() const { return datos_ + QStringLiteral("applications/") + NombreEntrada(); }
QString AsociacionFreedesktop::archivoMimeapps() const { return datos_ + QStringLiteral("applications/mimeapps.list"); }
QString AsociacionFreedesktop::archivoIcono() const {
    return datos_ + QStringLiteral("icons/hicolor/256x256/apps/tarnwick.png");
}

void AsociacionFreedesktop::asociar(const QString &extension) {
    const QString tipo = TipoMime(extension);
    if (!instalado(QStringLiteral("icons/hicolor/256x256/apps/tarnwick.png")))
        escribirIcono();
    escribirPaquete(extension, tipo);
    if (!instalado(QStringLiteral("applications/") + NombreEntrada()))
        escribirEntrada(tipo);
    escribirPredeterminado(tipo);
}

void AsociacionFreedesktop::notificar() {
    ejecutarHerramienta(QStringLiteral("update-mime-database"), datos_ + QStringLiteral("mime"));
    ejecutarHerramienta(QStringLiteral("update-desktop-database"), datos_ + QStringLiteral("applications"));
}

void AsociacionFreedesktop::escribirPaquete(const QString &extension, const QString &tipo) const {
    QByteArray xml;
    QXmlStreamWriter w(&xml);
    w.setAutoFormatting(true);
    w.writeStartDocument();
    w.writeDefaultNamespace(QStringLiteral("http://www.freedesktop.org/standards/shared-mime-info"));
    w.writeStartElement(QStringLiteral("mime-info"));
    w.writeStartElement(QStringLiteral("mime-type"));
    w.writeAttribute(QStringLiteral("type"), tipo);
    w.writeTextElement(QStringLiteral("comment"), QStringLiteral("Tarnwick File"));
    w.writeEmptyElement(QStringLiteral("icon"));
    w.writeAttribute(QStringLiteral("name"), QStringLiteral("tarnwick"));
    // Globs match without regard to letter case; the weight puts the user's choice
    // ahead of a type the system declares for the same pattern.
    w.writeEmptyElement(QStringLiteral("glob"));
    w.writeAttribute(QStringLiteral("pattern"), QLatin1Char('*') + extension.toLower());
    w.writeAttribute(QStringLiteral("weight"), QStringLiteral("60"));
    w.writeEndElement();
    w.writeEndElement();
    w.writeEndDocument();
    escribirArchivo(archivoPaquete(extension), xml);
}

void AsociacionFreedesktop::escribirEntrada(const QString &tipo) const {
    QStringList tipos;
    for (const char *t : kTiposBase)
        tipos << QString::fromLatin1(t);
    QStringList nuevos = tiposDeEntrada(QString::fromUtf8(leerSiExiste(archivoEntrada())));
    nuevos << tipo;
    for (const QString &t : nuevos)
        if (!tipos.contains(t))
            tipos << t;
    const QString texto = QStringLiteral("[Desktop Entry]\n"
                                         "Type=Application\n"
                                         "Name=Tarnwick\n"
                                         "GenericName=SQLite Database Manager\n"
                                         "Comment=Open, browse, edit and query SQLite 3 database files\n"
                                         "Exec=%1\n"
                                         "Icon=tarnwick\n"
                                         "Terminal=false\n"
                                         "Categories=Development;Database;Qt;\n"
                                         "MimeType=%2;\n")
                              .arg(LineaExec(programa_), tipos.join(QLatin1Char(';')));
    escribirArchivo(archivoEntrada(), texto.toUtf8());
}

void AsociacionFreedesktop::escribirPredeterminado(const QString &tipo) const {
    // The type and the entry's name are ASCII (TipoMime keeps nothing else).
    const QByteArray antes = leerSiExiste(archivoMimeapps());
    const QByteArray despues = conPredeterminado(antes, tipo.toUtf8(), NombreEntrada().toUtf8());
    if (despues != antes)
        escribirArchivo(archivoMimeapps(), despues);
}

void AsociacionFreedesktop::escribirIcono() const {
    if (icono_.isEmpty())
        return;
    QFile origen(icono_);
    if (!origen.open(QIODevice::ReadOnly))
        return; // no icon to give: the type shows the desktop's generic one
    const QByteArray png = origen.readAll();
    QFile actual(archivoIcono());
    if (actual.open(QIODevice::ReadOnly) && actual.readAll() == png)
        return;
    escribirArchivo(archivoIcono(), png);
}
