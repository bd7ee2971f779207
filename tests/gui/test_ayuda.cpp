// The Help menu through the main window and its two dialogs: the extension list's add,
// remove, store and restore rules, "Proceed" writing into a temporary data folder (and
// stopping at the first failure), the new-version check against a local HTTP server with
// its two messages and busy cursor, and the About box.
#include "VentanaFixture.h"

#include "common/Asociacion.h"
#include "common/Producto.h"
#include "common/Version.h"
#include "dialogs/UFAbout.h"
#include "dialogs/UFAsosciarExtensiones.h"
#include "support/ServidorHttp.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QDirIterator>
#include <QLabel>
#include <QListWidget>
#include <QPushButton>
#include <QToolButton>

namespace {

// Reads the entries of the dialog's LBExtensiones list in display order; if no such list is found,
// the guard on `l` in the loop condition yields an empty list instead of dereferencing null.
QStringList lista(QDialog &d) {
    QStringList out;
    auto *l = hijo<QListWidget>(d, "LBExtensiones");
    for (int i = 0; l && i < l->count(); ++i)
        out << l->item(i)->text();
    return out;
}

// Every file below `dir`, relative to it.
QStringList archivosBajo(const QString &dir) {
    QStringList out;
    // QDir::Files skips directories, so folders created along the way never appear; each path is
    // made relative to `dir` and the result sorted, so comparisons don't depend on the order the
    // iterator visits files.
    QDirIterator it(dir, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext())
        out << QDir(dir).relativeFilePath(it.next());
    out.sort();
    return out;
}

// Points the user's data and configuration folders somewhere else for one test.
class CarpetasUsuario {
public:
    // Saves the current XDG_DATA_HOME and XDG_CONFIG_HOME, then points them at share and config
    // under `raiz`, so whatever the code writes to the user's data or configuration folders lands
    // in the test's temporary directory.
    explicit CarpetasUsuario(const QString &raiz)
        : datos_(qgetenv("XDG_DATA_HOME")), config_(qgetenv("XDG_CONFIG_HOME")) {
        qputenv("XDG_DATA_HOME", (raiz + QStringLiteral("/share")).toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", (raiz + QStringLiteral("/config")).toLocal8Bit());
    }
    // Puts back the values read at construction, whatever the test set in between, such as the
    // blocked folder in the failure test.
    ~CarpetasUsuario() {
        qputenv("XDG_DATA_HOME", datos_);
        qputenv("XDG_CONFIG_HOME", config_);
    }

private:
    // The two variables as they were before construction.
    QByteArray datos_, config_;
};

class AyudaTest : public VentanaTest {
protected:
    // Opens Help > "Associate file extensions" and runs `script` on the window.
    void asociar(const std::function<void(QDialog &)> &script) {
        // The script is queued before the action fires, because the dialog is opened inside
        // trigger() and the scripted prompts hand it to `script` there.
        p.siDialogo(script);
        w->Associatefileextensions1->trigger();
    }
    // Reads Misc/Extensions from the window's live configuration, not from the ini file on disk.
    QString extensionesGuardadas() { return w->configuracion().leerTexto(QStringLiteral("Misc"), QStringLiteral("Extensions")); }
};

// With the user's folders in a temporary directory: presses "Proceed" on a stored list.
class ProcederTest : public AyudaTest {
protected:
    // Starts a fresh window, stores the comma-separated list as Misc/Extensions, then opens the
    // dialog and presses Button2 ("Proceed") without touching the list.
    void proceder(const char *extensiones) {
        iniciar();
        w->configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("Extensions"),
                                         QString::fromUtf8(extensiones));
        asociar([](QDialog &d) { pulsar(d, "Button2"); });
    }
    // Declared before `carpetas`, so the directory exists before the variables point at it and is
    // destroyed only after they are restored, members being destroyed in reverse order.
    TempDir usuario;
    CarpetasUsuario carpetas{usuario.path()};
};

} // namespace

// Builds the dialog directly on a fresh Configuracion, with no main window, to check its size,
// texts, panel colour and that every control has an accessible name.
TEST(AssociationWindow, LooksAsDesigned) {
    Configuracion config;
    TFAsosciarExtensiones d(config);
    EXPECT_EQ(d.windowTitle(), QStringLiteral("Associate file extensions"));
    EXPECT_EQ(d.size(), QSize(288, 274));
    EXPECT_EQ(d.Label1->text(),
              QStringLiteral("Press the button to associate this application with the extensions included in the list"));
    EXPECT_EQ(d.Label2->text(),
              QStringLiteral("By doing this, you can double click your database file and it will de open with Tarnwick"));
    EXPECT_EQ(d.Button2->text(), QStringLiteral("Proceed"));
    EXPECT_EQ(d.Button1->text(), QStringLiteral("Close"));
    EXPECT_EQ(d.findChild<QWidget *>(QStringLiteral("Panel1"))->palette().color(QPalette::Window), QColor(0x8F, 0xA9, 0xBE));
    for (QWidget *c : std::initializer_list<QWidget *>{d.BitBtn1, d.BitBtn2, d.LBExtensiones, d.Button1, d.Button2})
        EXPECT_FALSE(c->accessibleName().isEmpty()) << c->objectName().toStdString();
}

// Seven answers for seven presses of BitBtn1: text is trimmed and a dot put in front unless it
// already starts with one, so "a.b" becomes ".a.b"; duplicates are kept and "x,y" stays one entry.
TEST_F(AyudaTest, AddPutsTheDotInFrontWhenItIsNotFirst) {
    iniciar();
    const std::pair<const char *, const char *> casos[] = {
        {"db", ".db"}, {".db", ".db"}, {"a.b", ".a.b"}, {"  sqb  ", ".sqb"}, {"x,y", ".x,y"},
    };
    // Only the answers are queued; the second member of each pair is the expected entry, checked
    // against the list below.
    for (const auto &[respuesta, entrada] : casos)
        p.siEntrada(QString::fromLatin1(respuesta));
    p.siEntrada(QStringLiteral("   ")); // blank: nothing added
    p.siEntrada(QString());           // cancelled: nothing added
    asociar([&](QDialog &d) {
        for (int i = 0; i < 7; ++i)
            pulsar(d, "BitBtn1");
        EXPECT_EQ(lista(d), QStringList({".db", ".db", ".a.b", ".sqb", ".x,y"}));
    });
    EXPECT_EQ(p.registro().at(1).kind, QStringLiteral("entrada"));
    // The input prompt is recorded as its caption and label joined by '|'.
    EXPECT_EQ(p.registro().at(1).text, QStringLiteral("Add new extension to the list|File extension"));
    // All queued answers were consumed, so the blank and the cancelled input were each still asked
    // for.
    EXPECT_TRUE(p.agotado());
}

// The list is stored joined by commas when the dialog closes, and split at every comma when it
// opens, so "x,y" added as one entry comes back as two.
TEST_F(AyudaTest, ListIsStoredOnCloseAndComesBackSplitAtCommas) {
    iniciar();
    p.siEntrada(QStringLiteral("db"));
    p.siEntrada(QStringLiteral(".sqb"));
    p.siEntrada(QStringLiteral("x,y"));
    asociar([](QDialog &d) {
        EXPECT_TRUE(lista(d).isEmpty());
        for (int i = 0; i < 3; ++i)
            pulsar(d, "BitBtn1");
        pulsar(d, "Button1");
    });
    EXPECT_EQ(extensionesGuardadas(), QStringLiteral(".db,.sqb,.x,y"));
    // The close box closes it too; the list is stored all the same.
    asociar([](QDialog &d) {
        EXPECT_EQ(lista(d), QStringList({".db", ".sqb", ".x", "y"}));
        auto *l = hijo<QListWidget>(d, "LBExtensiones");
        l->setCurrentRow(2);
        // The first removal at row 2 takes ".x"; "y" then moves up into row 2 and the second
        // removal takes it, leaving ".db,.sqb".
        pulsar(d, "BitBtn2");
        l->setCurrentRow(2);
        pulsar(d, "BitBtn2");
        d.close();
    });
    // Restarting closes the window, which writes the configuration to the ini file in the program
    // directory.
    reiniciar();
    const QByteArray archivo = leerArchivo(ini());
    Configuracion enDisco;
    enDisco.cargar(ini());
    EXPECT_EQ(enDisco.leerTexto(QStringLiteral("Misc"), QStringLiteral("Extensions")), QStringLiteral(".db,.sqb"));
    // The raw file shows the setting written with CRLF line endings.
    EXPECT_TRUE(archivo.contains("\r\nExtensions=.db,.sqb\r\n")) << archivo.constData();
    asociar([](QDialog &d) { EXPECT_EQ(lista(d), QStringList({".db", ".sqb"})); });
}

// BitBtn2 with no current row removes nothing; removing the last entry keeps the key with an empty
// value rather than deleting it.
TEST_F(AyudaTest, RemoveNeedsASelectionAndTheLastRemovalStoresAnEmptyValue) {
    iniciar();
    w->configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("Extensions"), QStringLiteral(".db"));
    asociar([](QDialog &d) {
        auto *l = hijo<QListWidget>(d, "LBExtensiones");
        l->clearSelection();
        pulsar(d, "BitBtn2");
        EXPECT_EQ(lista(d), QStringList({".db"}));
        l->setCurrentRow(0);
        pulsar(d, "BitBtn2");
        EXPECT_TRUE(lista(d).isEmpty());
    });
    EXPECT_TRUE(w->configuracion().existe(QStringLiteral("Misc"), QStringLiteral("Extensions")));
    EXPECT_EQ(extensionesGuardadas(), QString());
    asociar([](QDialog &d) { EXPECT_TRUE(lista(d).isEmpty()); });
}

TEST_F(ProcederTest, ProceedWritesTheAssociationIntoTheUsersDataFolder) {
    // Proceed with ".db" writes a MIME package, a desktop entry, mimeapps.list and an icon under
    // share.
    proceder(".db");
    EXPECT_EQ(p.mensajes(), QStringList({"Association complete"}));
    const QStringList archivos = archivosBajo(usuario.path());
    for (const char *f : {"share/mime/packages/x-tarnwick-db.xml", "share/applications/tarnwick.desktop",
                          "share/applications/mimeapps.list", "share/icons/hicolor/256x256/apps/tarnwick.png"})
        EXPECT_TRUE(archivos.contains(QString::fromLatin1(f))) << f << "\n" << archivos.join('\n').toStdString();
    const QString entrada = QString::fromUtf8(leerArchivo(usuario.file(QStringLiteral("share/applications/tarnwick.desktop"))));
    // The desktop entry launches the running test executable with the opened file as %f.
    EXPECT_TRUE(entrada.contains(QStringLiteral("\nExec=") + QCoreApplication::applicationFilePath() + QStringLiteral(" %f\n")));
    EXPECT_TRUE(leerArchivo(usuario.file(QStringLiteral("share/applications/mimeapps.list")))
                    .contains("application/x-tarnwick-db=tarnwick.desktop\n"));
    // The configuration folder, redirected too, must stay untouched.
    for (const QString &f : archivos)
        EXPECT_FALSE(f.startsWith(QLatin1String("config"))) << f.toStdString();
}

TEST_F(ProcederTest, ProceedWithAnEmptyListWritesNothing) {
    iniciar();
    asociar([](QDialog &d) {
        // Swaps the dialog's CrearRegistro factory for one that fails the test if called, so an
        // empty list must report "Association complete" without creating any store or file.
        static_cast<TFAsosciarExtensiones &>(d).CrearRegistro = [] {
            ADD_FAILURE() << "no store is needed for an empty list";
            return std::unique_ptr<RegistroAsociaciones>();
        };
        pulsar(d, "Button2");
    });
    EXPECT_EQ(p.mensajes(), QStringList({"Association complete"}));
    EXPECT_TRUE(archivosBajo(usuario.path()).isEmpty());
}

TEST_F(ProcederTest, AFailureStopsProceedWithItsTextAndKeepsWhatWasDone) {
    // Extensions are handled in list order: ".db" is written, ".*" fails with its own text and
    // ".sqb" is never reached, so one package file exists.
    proceder(".db,.*,.sqb");
    EXPECT_EQ(p.mensajes(), QStringList({"The extension \".*\" cannot be associated: it contains \"*\"."}));
    const QStringList archivos = archivosBajo(usuario.path() + QStringLiteral("/share/mime/packages"));
    EXPECT_EQ(archivos, QStringList({"x-tarnwick-db.xml"}));
    // The busy cursor is removed on the failure path as well.
    EXPECT_EQ(QApplication::overrideCursor(), nullptr);

    // A folder that cannot be written: the system's reason, no "Association complete".
    escribirArchivo(usuario.file(QStringLiteral("blocked")), "x");
    // A plain file named "blocked" stands where a folder must be created, so writing under
    // blocked/share fails and only the system's reason is shown.
    qputenv("XDG_DATA_HOME", usuario.file(QStringLiteral("blocked/share")).toLocal8Bit());
    p.limpiar();
    asociar([](QDialog &d) { pulsar(d, "Button2"); });
    ASSERT_EQ(p.mensajes().size(), 1);
    EXPECT_TRUE(p.mensajes().first().startsWith(QStringLiteral("Cannot write \""))) << p.mensajes().first().toStdString();
}

TEST_F(AyudaTest, CheckForANewVersionAnswersFromTheSiteWithTheBusyCursor) {
    struct Caso {
        const char *nombre;
        int estado;
        const char *cuerpo;
        QString mensaje; // %1: the site's address
    };
    // The message keeps its \r line break; %1 is filled with the server's URL below.
    const QString nueva = QStringLiteral("A new version is available in our website\rPlease download it from %1");
    const QString igual = QStringLiteral("Last version available is already installed");
    const Caso casos[] = {
        {"same", 200, "[App]\r\nVersion=1.4.5.0\r\n", igual},
        {"newer", 200, "[App]\r\nVersion=1.4.6.0\r\n", nueva},
        {"no version", 200, "[App]\r\n",
         QStringLiteral("Could not check for a new version: the web site's lastversion.ini names no version ([App] "
                        "Version).")},
        {"not found", 404, "[App]\r\nVersion=1.4.6.0\r\n",
         QStringLiteral("Could not check for a new version: the web site answered with HTTP status 404.")},
    };
    iniciar();
    for (const Caso &c : casos) {
        SCOPED_TRACE(c.nombre);
        // A new server for each case, so each case talks to its own URL.
        ServidorHttp http;
        http.responder(QStringLiteral("/lastversion.ini"), c.estado, c.cuerpo);
        bool ocupado = false;
        // Runs when the request reaches the server, recording whether the wait cursor was showing
        // at that moment.
        http.alPedir = [&] {
            ocupado = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
        };
        w->configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("WebSite"), http.url());
        p.limpiar();
        w->Checkforanewversion1->trigger();
        // Only messages containing %1 get the URL filled in; the others are compared as written.
        EXPECT_EQ(p.mensajes(), QStringList({c.mensaje.contains(QLatin1String("%1")) ? c.mensaje.arg(http.url())
                                                                                     : c.mensaje}));
        EXPECT_TRUE(ocupado);
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
        // On status 200 the body is saved byte for byte as lastversion.ini in the program
        // directory, even when it names no version.
        if (c.estado == 200) {
            EXPECT_EQ(leerArchivo(prog.file(QStringLiteral("lastversion.ini"))), QByteArray(c.cuerpo));
        }
    }
    // No server at all, and a WebSite setting that is no web address.
    const QString sinServidor = ServidorHttp::sinServidor();
    // The first address has nothing listening, so the connection is refused; the file URL is
    // rejected because it is not http or https.
    const QStringList sitios{sinServidor, QStringLiteral("file:///etc/")};
    const QStringList mensajes{
        QStringLiteral("Could not check for a new version: the host \"127.0.0.1\" refused the connection."),
        QStringLiteral("Could not check for a new version: the WebSite setting \"file:///etc/\" is not an http or "
                       "https address.")};
    for (int i = 0; i < sitios.size(); ++i) {
        w->configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("WebSite"), sitios.at(i));
        p.limpiar();
        w->Checkforanewversion1->trigger();
        EXPECT_EQ(p.mensajes(), QStringList({mensajes.at(i)}));
        EXPECT_EQ(QApplication::overrideCursor(), nullptr);
    }
}

// With no WebSite setting the window uses the product's address; a stored setting replaces it.
TEST_F(AyudaTest, WebSiteDefaultsToTheProductsAddress) {
    iniciar();
    EXPECT_EQ(w->SitioWeb(), DireccionWebProducto());
    w->configuracion().escribirTexto(QStringLiteral("Misc"), QStringLiteral("WebSite"), QStringLiteral("http://mirror.example/"));
    EXPECT_EQ(w->SitioWeb(), QStringLiteral("http://mirror.example/"));
}

// Checks the About box's fixed size, image, fonts, texts and running version from inside the
// scripted dialog.
TEST_F(AyudaTest, AboutShowsTheProductAndTheRunningVersion) {
    iniciar();
    p.siDialogo([](QDialog &d) {
        auto &a = static_cast<TFAbout &>(d);
        EXPECT_EQ(a.windowTitle(), QStringLiteral("About"));
        EXPECT_EQ(a.size(), QSize(408, 238));
        EXPECT_EQ(a.minimumSize(), a.maximumSize());
        EXPECT_EQ(a.Image1->size(), QSize(150, 137));
        EXPECT_FALSE(a.Image1->pixmap().isNull());
        EXPECT_EQ(a.Label3->text(), QStringLiteral("Tarnwick"));
        EXPECT_TRUE(a.Label3->font().bold());
        EXPECT_EQ(a.Label3->font().pixelSize(), 13);
        EXPECT_EQ(a.Label3->font().family(), QStringLiteral("Verdana"));
        EXPECT_EQ(a.Label4->text(), QStringLiteral("Tarnwick is a GUI to simplify the management of SQLite databases."));
        EXPECT_EQ(a.Label5->text(), DireccionWebProducto());
        EXPECT_EQ(a.Label6->text(), CorreoSoporte());
        EXPECT_EQ(a.Label2->text(), QStringLiteral("2006 - 02 - 16"));
        EXPECT_EQ(a.Label1->text(), QStringLiteral("Version:"));
        EXPECT_EQ(a.LabelVersion->text(), QStringLiteral("1.4.5.0"));
        EXPECT_EQ(a.findChild<QWidget *>(QStringLiteral("Panel1"))->palette().color(QPalette::Window),
                  QColor(0x8F, 0xA9, 0xBE));
        pulsar(d, "Button1");
        // Button1 closes the box as accepted.
        EXPECT_EQ(d.result(), QDialog::Accepted);
    });
    w->About1->trigger();
    // The scripted dialog was consumed, so the About action really opened it, and it was the last
    // prompt recorded.
    EXPECT_TRUE(p.agotado());
    EXPECT_EQ(p.registro().last().text, QStringLiteral("About"));
}
