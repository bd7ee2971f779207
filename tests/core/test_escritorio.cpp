// Desktop integration without a window: the check of an extension before it is written,
// the freedesktop files of an association in a temporary data folder (and what the
// desktop's own tools make of them when they are installed), and the new-version check
// against a local HTTP server.
#include "common/Asociacion.h"
#include "common/UComun.h"
#include "common/Version.h"
#include "data/AppError.h"
#include "support/ServidorHttp.h"
#include "support/TestUtil.h"

#include <gtest/gtest.h>

#include <QCoreApplication>
#include <QDirIterator>
#include <QElapsedTimer>
#include <QProcess>
#include <QStandardPaths>
#include <QXmlStreamReader>

namespace {

// Reads the whole file and decodes it as UTF-8.
QString texto(const QString &path) { return QString::fromUtf8(leerArchivo(path)); }

// Every file below `dir`, relative to it, sorted.
QStringList archivosBajo(const QString &dir) {
    QStringList out;
    // Hidden files are listed too, which the disk-full test needs when it looks for leftover
    // dot-named files.
    QDirIterator it(dir, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    // Sorted, so comparisons do not depend on the order the file system returns entries.
    out.sort();
    return out;
}

// The glob patterns of a MIME package file, as an XML reader sees them.
QStringList globs(const QString &paquete) {
    QStringList out;
    QXmlStreamReader r(leerArchivo(paquete));
    // Only the pattern attribute of each glob element is collected, with escapes already undone by
    // the reader.
    while (!r.atEnd())
        if (r.readNext() == QXmlStreamReader::StartElement && r.name() == QLatin1String("glob"))
            out << r.attributes().value(QLatin1String("pattern")).toString();
    // Malformed XML fails the test, but the patterns read before the error are still returned.
    EXPECT_FALSE(r.hasError()) << r.errorString().toStdString();
    return out;
}

// Writes a file, making its folder first.
void escribirEn(const QString &path, const QByteArray &bytes) {
    // Creates the whole chain of parent folders first.
    QDir().mkpath(QFileInfo(path).absolutePath());
    escribirArchivo(path, bytes);
}

// Looks the tool up on the executable search path.
bool hayHerramienta(const char *nombre) { return !QStandardPaths::findExecutable(QString::fromLatin1(nombre)).isEmpty(); }

// Sets an environment variable for its lifetime. On destruction it puts back the old value, or
// unsets the variable if it was not set before.
class VariableEntorno {
public:
    // Whether the variable was set is recorded apart from its value, since qgetenv gives an empty
    // array both for unset and for set-to-empty.
    VariableEntorno(const char *nombre, const QByteArray &valor) : nombre_(nombre), antes_(qgetenv(nombre)), habia_(qEnvironmentVariableIsSet(nombre)) {
        qputenv(nombre, valor);
    }
    ~VariableEntorno() {
        if (habia_)
            qputenv(nombre_, antes_);
        else
            qunsetenv(nombre_);
    }

private:
    // Only the pointer is kept, so the name must outlive the object; the string literals passed in
    // do.
    const char *nombre_;
    QByteArray antes_;
    bool habia_;
};

class AsociacionTest : public ::testing::Test {
protected:
    // datos is declared before reg, so its path already exists when reg is initialised with it as
    // the data folder.
    TempDir datos;
    // The program as the desktop entry names it: the test binary, so it exists.
    QString programa = QCoreApplication::applicationFilePath();
    // No icon picture is given, so the fixture's association copies none.
    AsociacionFreedesktop reg{programa, QString(), datos.path()};
};

} // namespace

// ---- Checking an extension ------------------------------------------------------------

TEST(ExtensionParaAsociar, PutsTheDotInFrontAndDropsBlanks) {
    // Blanks around the text are trimmed and a dot is added only when missing. Commas, inner
    // spaces, extra dots and non-ASCII letters pass through unchanged.
    const std::pair<const char *, const char *> casos[] = {
        {"db", ".db"}, {".db", ".db"}, {"  .sqb\t", ".sqb"}, {"y", ".y"}, {"a.b", ".a.b"},
        {".x,y", ".x,y"}, {".d b", ".d b"}, {"..db", "..db"}, {".données", ".données"},
    };
    for (const auto &[entrada, salida] : casos)
        EXPECT_EQ(ExtensionParaAsociar(QString::fromUtf8(entrada)), QString::fromUtf8(salida)) << entrada;
}

// Refused: an empty or dots-only text, glob characters, path separators and control characters.
// Each message quotes the input as typed, blanks included.
TEST(ExtensionParaAsociar, RefusesWhatWouldWriteElsewhereOrMatchOtherFiles) {
    const std::pair<const char *, const char *> casos[] = {
        {"", "\"\" is not a file extension."},
        {".", "\".\" is not a file extension."},
        {" .. ", "\" .. \" is not a file extension."},
        {".*", "The extension \".*\" cannot be associated: it contains \"*\"."},
        {"*.db", "The extension \"*.db\" cannot be associated: it contains \"*\"."},
        {".d?b", "The extension \".d?b\" cannot be associated: it contains \"?\"."},
        {".[ab]", "The extension \".[ab]\" cannot be associated: it contains \"[\"."},
        {"../../x", "The extension \"../../x\" cannot be associated: it contains \"/\"."},
        {".a\\b", "The extension \".a\\b\" cannot be associated: it contains \"\\\"."},
        {".a\nb", "The extension \".a\nb\" cannot be associated: it contains a control character."},
    };
    // errorDe yields the message of the error thrown inside the lambda.
    for (const auto &[entrada, mensaje] : casos)
        EXPECT_EQ(errorDe([&] { ExtensionParaAsociar(QString::fromUtf8(entrada)); }), QString::fromUtf8(mensaje))
            << entrada;
}

// Type names are lowercased. Letters, digits, '.' and '+' stay, and every other byte becomes '_'
// and two hex digits. '_' itself becomes _5f so no escape is ambiguous, and é becomes its UTF-8
// bytes _c3_a9.
TEST(AsociacionFreedesktop, TypeNamesKeepOnlySafeCharacters) {
    const std::pair<const char *, const char *> casos[] = {
        {".db", "application/x-tarnwick-db"},      {".DB", "application/x-tarnwick-db"},
        {".a.b", "application/x-tarnwick-a.b"},    {".x,y", "application/x-tarnwick-x_2cy"},
        {".d b", "application/x-tarnwick-d_20b"},  {".c++", "application/x-tarnwick-c++"},
        {"._", "application/x-tarnwick-_5f"},      {".données", "application/x-tarnwick-donn_c3_a9es"},
        {".a\"<>&'", "application/x-tarnwick-a_22_3c_3e_26_27"},
    };
    for (const auto &[ext, tipo] : casos)
        EXPECT_EQ(AsociacionFreedesktop::TipoMime(QString::fromUtf8(ext)), QString::fromUtf8(tipo)) << ext;
}

// The path is quoted only when it holds characters that need it, then " %f" is appended for the
// file. A '%' is doubled even unquoted, as in /opt/100%%/…, and a newline is written as \n.
TEST(AsociacionFreedesktop, ExecPassesTheProgramAsOneArgumentAndTheFileAsAnother) {
    const std::pair<const char *, const char *> casos[] = {
        {"/usr/bin/tarnwick", "/usr/bin/tarnwick %f"},
        {"/opt/my apps/tarnwick", "\"/opt/my apps/tarnwick\" %f"},
        // Inside quotes ", `, $ and \ take a backslash, and the entry's own escaping
        // doubles every backslash.
        {"/opt/a\"b$c`d\\e", "\"/opt/a\\\\\"b\\\\$c\\\\`d\\\\\\\\e\" %f"},
        {"/opt/it's;(x)", "\"/opt/it's;(x)\" %f"},
        {"/opt/100%/tarnwick", "/opt/100%%/tarnwick %f"},
        {"/opt/a\nb", "\"/opt/a\\nb\" %f"},
    };
    for (const auto &[programa, exec] : casos)
        EXPECT_EQ(AsociacionFreedesktop::LineaExec(QString::fromUtf8(programa)), QString::fromUtf8(exec)) << programa;
    // A control character other than a newline cannot be written in the entry, so LineaExec
    // throws.
    EXPECT_EQ(errorDe([] { AsociacionFreedesktop::LineaExec(QStringLiteral("/opt/a\x01z")); }),
              QStringLiteral("The program's path \"/opt/a\x01z\" cannot be written in a desktop entry."));
}

// An absolute XDG_DATA_HOME is used as given, trailing slash included. A relative or empty value
// falls back to ~/.local/share/.
TEST(AsociacionFreedesktop, DataFolderIsXdgDataHomeOnlyWhenAbsolute) {
    {
        VariableEntorno v("XDG_DATA_HOME", "/tmp/elsewhere/");
        EXPECT_EQ(AsociacionFreedesktop::CarpetaDatosUsuario(), QStringLiteral("/tmp/elsewhere/"));
    }
    // An empty QByteArray leaves the variable set but empty, which counts as not given.
    for (const QByteArray &valor : {QByteArray("relative/share"), QByteArray()}) {
        VariableEntorno v("XDG_DATA_HOME", valor);
        EXPECT_EQ(AsociacionFreedesktop::CarpetaDatosUsuario(), QDir::homePath() + QStringLiteral("/.local/share/"))
            << valor.constData();
    }
}

// ---- Writing an association -------------------------------------------------------------

TEST_F(AsociacionTest, DbWritesThePackageTheDesktopEntryAndTheDefaultHandler) {
    // One call writes three files: the MIME package, the program's desktop entry and
    // mimeapps.list.
    reg.asociar(QStringLiteral(".db"));
    EXPECT_EQ(archivosBajo(datos.path()),
              QStringList({"applications/mimeapps.list", "applications/tarnwick.desktop",
                           "mime/packages/x-tarnwick-db.xml"}));

    const QString paquete = texto(reg.archivoPaquete(QStringLiteral(".db")));
    EXPECT_TRUE(paquete.contains(QLatin1String("<mime-type type=\"application/x-tarnwick-db\">"))) << paquete.toStdString();
    EXPECT_TRUE(paquete.contains(QLatin1String("<comment>Tarnwick File</comment>")));
    EXPECT_TRUE(paquete.contains(QLatin1String("<icon name=\"tarnwick\"/>")));
    // The package holds exactly one glob, the extension behind '*'.
    EXPECT_EQ(globs(reg.archivoPaquete(QStringLiteral(".db"))), QStringList({"*.db"}));

    // The entry always lists the two SQLite types before the associated ones.
    const QString entrada = texto(reg.archivoEntrada());
    EXPECT_TRUE(entrada.startsWith(QLatin1String("[Desktop Entry]\nType=Application\nName=Tarnwick\n")));
    EXPECT_TRUE(entrada.contains(QStringLiteral("\nExec=") + programa + QStringLiteral(" %f\n"))) << entrada.toStdString();
    EXPECT_TRUE(entrada.contains(
        QLatin1String("\nMimeType=application/vnd.sqlite3;application/x-sqlite3;application/x-tarnwick-db;\n")));

    // A list that did not exist is created holding only the defaults group.
    EXPECT_EQ(texto(reg.archivoMimeapps()),
              QStringLiteral("[Default Applications]\napplication/x-tarnwick-db=tarnwick.desktop\n"));
}

TEST_F(AsociacionTest, MoreExtensionsAddToTheEntryAndKeepTheUsersOtherDefaults) {
    // The user's list already sends the sqb type to another program and has a second group after a
    // blank line.
    escribirEn(reg.archivoMimeapps(), "[Default Applications]\n"
                                           "text/plain=gedit.desktop\n"
                                           "application/x-tarnwick-sqb=other.desktop\n"
                                           "\n"
                                           "[Added Associations]\n"
                                           "image/png=gimp.desktop;\n");
    // ExtensionParaAsociar keeps .DB in capitals, but its type name is lowercased to the same
    // x-…-db. It therefore adds no third package and no second line.
    for (const char *e : {".db", ".sqb", ".DB"})
        reg.asociar(ExtensionParaAsociar(QString::fromLatin1(e)));

    // The sqb default is rewritten in place. The new db line goes after the last line of the
    // defaults group, ahead of the blank line and the next group, and the user's other lines stay
    // untouched.
    EXPECT_EQ(texto(reg.archivoMimeapps()), QStringLiteral("[Default Applications]\n"
                                                           "text/plain=gedit.desktop\n"
                                                           "application/x-tarnwick-sqb=tarnwick.desktop\n"
                                                           "application/x-tarnwick-db=tarnwick.desktop\n"
                                                           "\n"
                                                           "[Added Associations]\n"
                                                           "image/png=gimp.desktop;\n"));
    EXPECT_TRUE(texto(reg.archivoEntrada())
                    .contains(QLatin1String("\nMimeType=application/vnd.sqlite3;application/x-sqlite3;"
                                            "application/x-tarnwick-db;application/x-tarnwick-sqb;\n")));
    // .DB is the same association as .db: globs match without regard to case.
    EXPECT_EQ(archivosBajo(datos.path() + QStringLiteral("/mime")),
              QStringList({"packages/x-tarnwick-db.xml", "packages/x-tarnwick-sqb.xml"}));
}

// The user's lines come back byte for byte: a comment in Latin-1 (not UTF-8), a line
// ending in CR LF, a UTF-8 byte order mark, bytes that are no text at all.
TEST_F(AsociacionTest, TheUsersLinesAreKeptByteForByte) {
    // cabeza has a byte order mark, Latin-1 bytes, CR LF endings and a line with a bare LF. cola
    // ends with bytes that are not valid UTF-8.
    const QByteArray cabeza = "\xEF\xBB\xBF# Jos\xE9's defaults \xA9 2024\n"
                              "[Default Applications]\r\n"
                              "text/plain=gedit.desktop\r\n"
                              "text/x-c=caf\xE9.desktop\n";
    const QByteArray cola = "\n[Added Associations]\n"
                            "image/png=gimp.desktop;\xFF\xFE\n";
    escribirEn(reg.archivoMimeapps(), cabeza + "application/x-tarnwick-db=other.desktop\n" + cola);
    reg.asociar(QStringLiteral(".db"));
    // Only the value of the existing db line changes; every other byte stays where it was.
    EXPECT_EQ(leerArchivo(reg.archivoMimeapps()), cabeza + "application/x-tarnwick-db=tarnwick.desktop\n" + cola);
    reg.asociar(QStringLiteral(".sqb"));
    // The second default is placed right after the first, still before cola's blank line.
    EXPECT_EQ(leerArchivo(reg.archivoMimeapps()), cabeza + "application/x-tarnwick-db=tarnwick.desktop\n"
                                                           "application/x-tarnwick-sqb=tarnwick.desktop\n" + cola);
}

// The list has no defaults group and no final newline. The line is ended, a blank line added, and
// the new group written at the end.
TEST_F(AsociacionTest, DefaultsGroupIsAddedToAListWithout) {
    escribirEn(reg.archivoMimeapps(), "[Added Associations]\nimage/png=gimp.desktop;");
    reg.asociar(QStringLiteral(".db"));
    EXPECT_EQ(texto(reg.archivoMimeapps()), QStringLiteral("[Added Associations]\nimage/png=gimp.desktop;\n\n"
                                                           "[Default Applications]\n"
                                                           "application/x-tarnwick-db=tarnwick.desktop\n"));
}

TEST_F(AsociacionTest, MarkupInAnExtensionStaysTextInsideTheFolder) {
    // The '/' is removed first because ExtensionParaAsociar refuses it; the rest of the markup is
    // kept.
    const QString ext = ExtensionParaAsociar(QStringLiteral(".a\"/><glob pattern='x'&amp;").remove(QLatin1Char('/')));
    reg.asociar(ext);
    // Every markup character is hex-escaped in the file name: '"' is _22, '<' _3c, '>' _3e, ' '
    // _20, '=' _3d, '\'' _27, '&' _26, ';' _3b. So the package stays in mime/packages.
    const QString paquete = datos.file(QStringLiteral("mime/packages/x-tarnwick-a_22_3e_3cglob_20pattern_3d_27x_27_26amp_3b.xml"));
    ASSERT_TRUE(QFileInfo::exists(paquete)) << archivosBajo(datos.path()).join(' ').toStdString();
    // The XML reader returns the pattern as '*' plus the lowercased extension, so the markup was
    // written as text and opened no element.
    EXPECT_EQ(globs(paquete), QStringList({QLatin1Char('*') + ext.toLower()}));
    // Three files and no more: nothing was written outside the expected places.
    EXPECT_EQ(archivosBajo(datos.path()).size(), 3);
}

TEST_F(AsociacionTest, AWriteThatFailsNamesTheFileAndTheReason) {
    // A regular file named blocked sits where the association's folder has to be created, so the
    // write must fail.
    escribirArchivo(datos.file(QStringLiteral("blocked")), "a file where a folder should be");
    AsociacionFreedesktop bloqueado(programa, QString(), datos.file(QStringLiteral("blocked/share")));
    const QString error = errorDe([&] { bloqueado.asociar(QStringLiteral(".db")); });
    EXPECT_TRUE(error.startsWith(QStringLiteral("Cannot write \"") + datos.path())) << error.toStdString();
}

TEST_F(AsociacionTest, IconIsCopiedOnceFromTheGivenPicture) {
    const QString origen = datos.file(QStringLiteral("logo.png"));
    escribirArchivo(origen, "\x89PNG fake");
    // Given a picture and its own data folder, the association copies the picture as the program's
    // icon.
    AsociacionFreedesktop conIcono(programa, origen, datos.file(QStringLiteral("share")));
    conIcono.asociar(QStringLiteral(".db"));
    EXPECT_EQ(leerArchivo(conIcono.archivoIcono()), QByteArray("\x89PNG fake"));
    // The icon goes under share/icons/hicolor/256x256/apps, named after the program.
    EXPECT_TRUE(conIcono.archivoIcono().endsWith(QLatin1String("/share/icons/hicolor/256x256/apps/tarnwick.png")));
}

// An installed copy: its program in <prefix>/bin, its entry and icon in <prefix>/share.
TEST_F(AsociacionTest, InstalledCopyKeepsItsSettingsInTheUsersFolderAndItsEntryAndIconInThePackage) {
    TempDir prefijo;
    const QString bin = prefijo.file(QStringLiteral("usr/bin"));
    const QString share = prefijo.file(QStringLiteral("usr/share"));
    QDir().mkpath(bin);
    const QString icono = datos.file(QStringLiteral("logo.png"));
    escribirArchivo(icono, "\x89PNG fake");

    // Built, not installed: the entry says where the package would be, but it is not there.
    EstablecerDirectorioAplicacion(bin);
    EXPECT_TRUE(CarpetaDatosInstalada().isEmpty());
    EXPECT_EQ(DirectorioConfiguracion(), bin + QLatin1Char('/'));

    escribirEn(share + QStringLiteral("/applications/tarnwick.desktop"), "[Desktop Entry]\n");
    escribirEn(share + QStringLiteral("/icons/hicolor/256x256/apps/tarnwick.png"), "\x89PNG package");
    // The two package files are enough for the copy to count as installed, and the shared folder
    // is reported with a final slash.
    EXPECT_EQ(CarpetaDatosInstalada(), share + QLatin1Char('/'));
    // Even where it could write (root can write /usr/bin), it keeps settings in the user's folder.
    EXPECT_EQ(DirectorioConfiguracion().toStdString(), (QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) + QStringLiteral("/tarnwick/")).toStdString());
    // An empty folder undoes the override so later tests see the real program folder.
    EstablecerDirectorioAplicacion(QString());

    // With the package's share folder given, the package's entry and icon are used as they are.
    // Only the MIME package and mimeapps.list are written to the data folder; logo.png there is
    // the test's own picture.
    AsociacionFreedesktop instalado(programa, icono, datos.path(), share);
    instalado.asociar(QStringLiteral(".db"));
    EXPECT_EQ(archivosBajo(datos.path()),
              QStringList({"applications/mimeapps.list", "logo.png", "mime/packages/x-tarnwick-db.xml"}));
    EXPECT_EQ(texto(instalado.archivoMimeapps()),
              QStringLiteral("[Default Applications]\napplication/x-tarnwick-db=tarnwick.desktop\n"));
    // The package's own files stay as the package made them.
    EXPECT_EQ(leerArchivo(share + QStringLiteral("/applications/tarnwick.desktop")), QByteArray("[Desktop Entry]\n"));
}

// What the desktop's own tools make of the files; each step needs its tool.
TEST_F(AsociacionTest, DesktopToolsAcceptTheFilesAndXdgMimeAnswersTheEntry) {
    // One extension is given without a dot and one holds '&', so the tools see both a normalised
    // extension and an escaped type name.
    AsociarExtension(QStringLiteral("db"), reg);
    AsociarExtension(QStringLiteral(".a&b"), reg);
    if (hayHerramienta("update-mime-database")) {
        // When update-mime-database is installed, its globs2 file in the data folder is expected
        // after the calls above, with both types and their patterns.
        const QString globs2 = texto(datos.file(QStringLiteral("mime/globs2")));
        EXPECT_TRUE(globs2.contains(QLatin1String("60:application/x-tarnwick-db:*.db"))) << globs2.toStdString();
        EXPECT_TRUE(globs2.contains(QLatin1String("60:application/x-tarnwick-a_26b:*.a&b"))) << globs2.toStdString();
    } else {
        std::cout << "[ SKIPPED STEP ] update-mime-database is not installed\n";
    }
    if (hayHerramienta("update-desktop-database")) {
        EXPECT_TRUE(texto(datos.file(QStringLiteral("applications/mimeinfo.cache")))
                        .contains(QLatin1String("application/x-tarnwick-db=tarnwick.desktop;")));
    } else {
        std::cout << "[ SKIPPED STEP ] update-desktop-database is not installed\n";
    }
    if (hayHerramienta("desktop-file-validate")) {
        QProcess p;
        p.setProcessChannelMode(QProcess::MergedChannels);
        p.start(QStringLiteral("desktop-file-validate"), {reg.archivoEntrada()});
        // Waits at most 20 seconds; a validator that hangs fails the test instead of blocking it.
        ASSERT_TRUE(p.waitForFinished(20000));
        EXPECT_EQ(p.exitCode(), 0) << p.readAll().toStdString();
    } else {
        std::cout << "[ SKIPPED STEP ] desktop-file-validate is not installed\n";
    }
    if (hayHerramienta("xdg-mime")) {
        QProcess p;
        // xdg-mime is pointed at the temporary data and config folders. The desktop-naming
        // variables are removed so the answer does not depend on which desktop runs the test.
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("XDG_DATA_HOME"), datos.path());
        env.insert(QStringLiteral("XDG_CONFIG_HOME"), datos.file(QStringLiteral("config")));
        env.remove(QStringLiteral("XDG_CURRENT_DESKTOP"));
        env.remove(QStringLiteral("DESKTOP_SESSION"));
        p.setProcessEnvironment(env);
        p.start(QStringLiteral("xdg-mime"), {QStringLiteral("query"), QStringLiteral("default"),
                                             QStringLiteral("application/x-tarnwick-db")});
        ASSERT_TRUE(p.waitForFinished(20000));
        // trimmed drops the newline xdg-mime prints after the entry's name.
        EXPECT_EQ(QString::fromLocal8Bit(p.readAllStandardOutput()).trimmed(), QStringLiteral("tarnwick.desktop"));
    } else {
        std::cout << "[ SKIPPED STEP ] xdg-mime is not installed\n";
    }
}

// ---- Version check --------------------------------------------------------------------

TEST(Version, IsTheOneFromTheBuild) { EXPECT_EQ(VersionPrograma(), QStringLiteral("1.4.5.0")); }

TEST(Version, PublishedFileDecidesAndStaysInTheFolder) {
    struct Caso {
        const char *nombre;
        const char *cuerpo;
        bool nueva;
    };
    // Any difference from the running version counts as new, an older one or an extra suffix
    // included. The CR LF body checks that the downloaded file is kept byte for byte.
    const Caso casos[] = {
        {"same version", "[App]\r\nVersion=1.4.5.0\r\n", false},
        {"newer version", "[App]\r\nVersion=1.4.6.0\r\n", true},
        {"older version counts as different", "[App]\nVersion=1.4.4.0\n", true},
        {"letter case counts", "[App]\nVersion=1.4.5.0b\n", true},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TempDir carpeta;
        ServidorHttp http;
        ASSERT_TRUE(http.escuchando());
        http.responder(QStringLiteral("/lastversion.ini"), 200, c.cuerpo);
        EXPECT_EQ(HayVersionNueva(QStringLiteral("1.4.5.0"), http.url(), carpeta.path()), c.nueva);
        // Exactly one request per check, for lastversion.ini under the site's address.
        EXPECT_EQ(http.pedidos(), QStringList({"/lastversion.ini"}));
        EXPECT_EQ(leerArchivo(carpeta.file(QStringLiteral("lastversion.ini"))), QByteArray(c.cuerpo));
    }
}

// A check that gets no answer is a failure, never "already installed": it says why, and
// an older local copy stays as it was.
TEST(Version, ACheckWithoutAnAnswerSaysWhy) {
    struct Caso {
        const char *nombre;
        int estado;           // 0: the server accepts the connection and never answers
        const char *cuerpo;
        const char *sitio;    // instead of the local server's address
        const char *motivo;   // %1: the local server's address
    };
    const QString sinServidor = ServidorHttp::sinServidor();
    // Status 0 makes the server accept and stay silent. A site with %1 is filled with an address
    // where nothing listens. The other sites are refused before any request is sent.
    const Caso casos[] = {
        {"not found", 404, "[App]\nVersion=1.4.6.0\n", nullptr, "the web site answered with HTTP status 404"},
        {"server error", 500, "[App]\nVersion=1.4.6.0\n", nullptr, "the web site answered with HTTP status 500"},
        {"no answer", 0, "", nullptr, "no answer came within 300 ms"},
        {"no Version key", 200, "[App]\nName=Tarnwick\n", nullptr,
         "the web site's lastversion.ini names no version ([App] Version)"},
        {"empty Version", 200, "[App]\nVersion=\n", nullptr,
         "the web site's lastversion.ini names no version ([App] Version)"},
        {"a web page", 200, "<html>Not here</html>", nullptr,
         "the web site's lastversion.ini names no version ([App] Version)"},
        {"nobody listening", 200, "", "%1", "the host \"127.0.0.1\" refused the connection"},
        {"a file", 200, "", "file:///etc/", "the WebSite setting \"file:///etc/\" is not an http or https address"},
        {"javascript", 200, "", "javascript:alert(1)",
         "the WebSite setting \"javascript:alert(1)\" is not an http or https address"},
        {"no scheme", 200, "", "www.example.org",
         "the WebSite setting \"www.example.org\" is not an http or https address"},
        {"malformed", 200, "", "http://exa mple.org/",
         "the WebSite setting \"http://exa mple.org/\" is not an http or https address"},
        {"no host", 200, "", "http:///x/", "the WebSite setting \"http:///x/\" is not an http or https address"},
    };
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        TempDir carpeta;
        const QString local = carpeta.file(QStringLiteral("lastversion.ini"));
        escribirArchivo(local, "[App]\nVersion=1.4.6.0\n");
        ServidorHttp http;
        if (c.estado == 0)
            http.callar(QStringLiteral("/lastversion.ini"));
        else
            http.responder(QStringLiteral("/lastversion.ini"), c.estado, c.cuerpo);
        // Cases without a site use the local server's address.
        const QString sitio = c.sitio ? QString::fromLatin1(c.sitio).arg(sinServidor) : http.url();
        // The check is given a 300 ms limit, the time the no-answer message names.
        EXPECT_EQ(errorDe([&] { HayVersionNueva(QStringLiteral("1.4.5.0"), sitio, carpeta.path(), 300); }),
                  QStringLiteral("Could not check for a new version: ") + QString::fromLatin1(c.motivo) +
                      QLatin1Char('.'));
        // What was downloaded and had no version is kept, as any answer is; a failed
        // download leaves the older copy.
        const QByteArray queda = c.estado == 200 && !c.sitio ? QByteArray(c.cuerpo) : QByteArray("[App]\nVersion=1.4.6.0\n");
        EXPECT_EQ(leerArchivo(local), queda);
        // A refused or unreachable site must not have reached the local server.
        if (c.sitio) {
            EXPECT_EQ(http.pedidos(), QStringList());
        }
    }
}

TEST(Version, EmptyRunningVersionAgainstAPublishedOneIsNew) {
    TempDir carpeta;
    ServidorHttp http;
    http.responder(QStringLiteral("/lastversion.ini"), 200, "[App]\nVersion=1.4.5.0\n");
    // An empty running version differs from any published one, so it counts as new.
    EXPECT_TRUE(HayVersionNueva(QString(), http.url(), carpeta.path()));
}

TEST(Version, SiteWithoutFinalSlashGetsOne) {
    TempDir carpeta;
    ServidorHttp http;
    http.responder(QStringLiteral("/sub/lastversion.ini"), 200, "[App]\nVersion=1.4.6.0\n");
    // "sub" gains a final slash, so lastversion.ini is looked for inside it and not beside it.
    EXPECT_TRUE(HayVersionNueva(QStringLiteral("1.4.5.0"), http.url() + QStringLiteral("sub"), carpeta.path()));
    EXPECT_EQ(http.pedidos(), QStringList({"/sub/lastversion.ini"}));
}

TEST(Version, DownloadRefusesWhatIsNotAWholeHttpAnswer) {
    TempDir carpeta;
    const QString local = carpeta.file(QStringLiteral("out.ini"));
    ServidorHttp http;
    // One byte over 1 MiB, enough to be refused.
    http.responder(QStringLiteral("/big"), 200, QByteArray(1024 * 1024 + 1, 'x'));
    http.responder(QStringLiteral("/ok"), 200, "fine");
    escribirArchivo(carpeta.file(QStringLiteral("local.ini")), "[App]\nVersion=9\n");
    QString motivo;
    // A refused download returns false and sets motivo instead of throwing.
    EXPECT_FALSE(DescargarArchivo(http.url() + QStringLiteral("big"), local, kLimiteDescargaMs, &motivo));
    EXPECT_EQ(motivo, QStringLiteral("the answer is larger than 1 MiB"));
    const QString archivo = QStringLiteral("file://") + carpeta.file(QStringLiteral("local.ini"));
    EXPECT_FALSE(DescargarArchivo(archivo, local, kLimiteDescargaMs, &motivo));
    EXPECT_EQ(motivo, QLatin1Char('"') + archivo + QStringLiteral("\" is not an http or https address"));
    // A malformed or empty address only returns false, and none of these refusals creates the
    // output file.
    EXPECT_FALSE(DescargarArchivo(QStringLiteral("not a url"), local));
    EXPECT_FALSE(DescargarArchivo(QString(), local));
    EXPECT_FALSE(QFileInfo::exists(local));
    // An answer that arrives but cannot be kept is reported with the file's name.
    const QString sinCarpeta = carpeta.file(QStringLiteral("local.ini/x/out.ini"));
    // A write failure throws instead, with the file's name and the system's reason.
    EXPECT_EQ(errorDe([&] { DescargarArchivo(http.url() + QStringLiteral("ok"), sinCarpeta); }),
              QStringLiteral("Cannot write \"") + sinCarpeta + QStringLiteral("\": Not a directory"));
    EXPECT_TRUE(DescargarArchivo(http.url() + QStringLiteral("ok"), local));
    EXPECT_EQ(leerArchivo(local), QByteArray("fine"));
}

// The server accepts the connection and never answers.
TEST(Version, ServerThatNeverAnswersIsGivenUpWithinTheLimit) {
    TempDir carpeta;
    ServidorHttp http;
    http.callar(QStringLiteral("/lastversion.ini"));
    QElapsedTimer t;
    t.start();
    EXPECT_EQ(errorDe([&] { HayVersionNueva(QStringLiteral("1.4.5.0"), http.url(), carpeta.path(), 300); }),
              QStringLiteral("Could not check for a new version: no answer came within 300 ms."));
    // Generous bound on a shared machine: the point is that it does not wait for ever.
    EXPECT_LT(t.elapsed(), 5000);
    // A check that got no answer creates no local copy.
    EXPECT_FALSE(QFileInfo::exists(carpeta.file(QStringLiteral("lastversion.ini"))));
}

// ---- Every file of the two written whole or not at all ----------------------------------

// The association's files and the downloaded lastversion.ini, each saved over an older copy
// on a disk with no room left: the error names the file and the system's reason, and every
// older file stays byte for byte.
TEST(EscritorioDiscoLleno, AFailedWriteKeepsTheOldFileAndSaysWhy) {
    DiscoPequeno disco;
    // The test is skipped, with the reason, where a small disk cannot be mounted.
    if (!disco.montado())
        GTEST_SKIP() << disco.motivo().toStdString();
    // Everything is written while the disk still has room, so the files that follow have older
    // copies to keep.
    AsociacionFreedesktop reg(QCoreApplication::applicationFilePath(), QString(), disco.path());
    reg.asociar(QStringLiteral(".db"));
    const QString local = disco.file(QStringLiteral("lastversion.ini"));
    escribirArchivo(local, "[App]\nVersion=1.4.4.0\n");
    const QStringList archivos{reg.archivoPaquete(QStringLiteral(".db")), reg.archivoEntrada(), reg.archivoMimeapps(),
                               local};
    // The bytes of every file are kept to compare after the failed writes.
    QList<QByteArray> antes;
    for (const QString &a : archivos)
        antes << leerArchivo(a);
    ServidorHttp http;
    http.responder(QStringLiteral("/lastversion.ini"), 200, "[App]\nVersion=1.4.6.0\n");
    // The disk is filled only after the server is ready and every older file exists.
    disco.llenar();

    // A new extension writes its package first: that is where the disk runs out.
    EXPECT_EQ(errorDe([&] { reg.asociar(QStringLiteral(".sqb")); }),
              QStringLiteral("Cannot write \"") + reg.archivoPaquete(QStringLiteral(".sqb")) +
                  QStringLiteral("\": No space left on device"));
    // The failed package leaves no partial file under its name.
    EXPECT_FALSE(QFileInfo::exists(reg.archivoPaquete(QStringLiteral(".sqb"))));
    // The downloaded answer cannot be saved either, and the error names the local copy.
    EXPECT_EQ(errorDe([&] { HayVersionNueva(QStringLiteral("1.4.5.0"), http.url(), disco.path()); }),
              QStringLiteral("Cannot write \"") + local + QStringLiteral("\": No space left on device"));
    for (int i = 0; i < archivos.size(); ++i)
        EXPECT_EQ(leerArchivo(archivos.at(i)), antes.at(i)) << archivos.at(i).toStdString();
    // No temporary file is left behind anywhere.
    for (const QString &f : archivosBajo(disco.path()))
        EXPECT_FALSE(QFileInfo(f).fileName().startsWith(QLatin1Char('.'))) << f.toStdString();
}
