// File-type association: makes this program the handler the desktop uses to open files
// of an extension (a double click starts the program with the file's path as its one
// argument).
//
// Each desktop keeps associations its own way, so the writer sits behind a small
// interface: on Windows the class keys below HKEY_CLASSES_ROOT (AsociacionWindows, built
// only there), elsewhere the freedesktop files in the user's data folder
// (AsociacionFreedesktop). RegistroDelSistema() gives the one for this desktop.
//
// An extension comes from what the user typed or from the settings file, and it ends up
// in file names, XML, a desktop entry, a glob pattern or a registry key name. It is
// therefore checked first (ExtensionParaAsociar): anything that could write elsewhere or
// change what a pattern matches is refused with a message, never escaped into meaning.
#pragma once

#include <QString>
#include <QStringList>
#include <memory>

class RegistroAsociaciones {
public:
    virtual ~RegistroAsociaciones() = default;
    // Records that files ending in `extension` (as returned by ExtensionParaAsociar) open
    // with the program. Throws AppError with the system's text when a write fails.
    virtual void asociar(const QString &extension) = 0;
    // Tells the desktop that associations changed. Throws AppError when it refuses.
    virtual void notificar() = 0;
};

// The extension as it is associated: blanks around it dropped and "." put in front when
// missing. Throws AppError when nothing but dots remains, or when it holds a control
// character, a path separator ("/", "\") or a pattern character ("*", "?", "[", "]").
QString ExtensionParaAsociar(const QString &texto);

// Associates one entry of the extension list and tells the desktop.
void AsociarExtension(const QString &texto, RegistroAsociaciones &registro);

// The association store of the desktop the program runs on. `programa` is the program
// file to start; `icono` a PNG file (a resource path is fine) for the file type's icon,
// or empty for none.
std::unique_ptr<RegistroAsociaciones> RegistroDelSistema(const QString &programa, const QString &icono);

// The freedesktop association, everything inside the user's data folder `datos`:
//   mime/packages/x-tarnwick-<name>.xml    the file type application/x-tarnwick-<name>,
//                                          described "Tarnwick File", globbing *<ext>
//   applications/tarnwick.desktop          the program's desktop entry; its MimeType
//                                          lists every type associated so far
//   applications/mimeapps.list             <type>=tarnwick.desktop under
//                                          [Default Applications]; other lines kept
//   icons/hicolor/256x256/apps/tarnwick.png  the icon both refer to
// notificar() rebuilds the MIME and desktop databases with update-mime-database and
// update-desktop-database when they are installed; without them there is nothing to
// tell, and the files take effect when the desktop next rebuilds its databases.
//
// An installed copy (the Debian package) brings its desktop entry and icon in the system
// data folder `instalada`: those are not written again in the user's folder, where they
// would hide the package's own. The type and its default-handler line are written as
// always and name the package's entry.
class AsociacionFreedesktop : public RegistroAsociaciones {
public:
    AsociacionFreedesktop(const QString &programa, const QString &icono, const QString &datos,
                          const QString &instalada = QString());

    void asociar(const QString &extension) override;
    void notificar() override;

    // $XDG_DATA_HOME when it is an absolute path, else ~/.local/share.
    static QString CarpetaDatosUsuario();
    // The MIME type of a checked extension: lower-cased, letters, digits, ".", "+" and
    // "-" kept, every other byte of its UTF-8 written as "_" and two hex digits.
    static QString TipoMime(const QString &extension);
    // The desktop entry's Exec value: the program as one argument (quoted and escaped
    // when it needs to be), then %f, the one file path.
    static QString LineaExec(const QString &programa);
    static QString NombreEntrada() { return QStringLiteral("tarnwick.desktop"); }

    QString archivoPaquete(const QString &extension) const;
    QString archivoEntrada() const;
    QString archivoMimeapps() const;
    QString archivoIcono() const;

private:
    void escribirPaquete(const QString &extension, const QString &tipo) const;
    void escribirEntrada(const QString &tipo) const;
    void escribirPredeterminado(const QString &tipo) const;
    void escribirIcono() const;

    // True when the installed copy's data folder holds `relativo`.
    bool instalado(const QString &relativo) const;

    QString programa_;
    QString icono_;
    QString datos_;
    QString instalada_;
};

#ifdef _WIN32
// The Windows association: for extension ext, in this order, the default values of
// HKEY_CLASSES_ROOT\ext = ext+"file", \ext+"file" = "Tarnwick File",
// \ext+"file"\DefaultIcon = exe+",0", \ext+"file"\Shell\Open = "&Open" and
// \ext+"file"\Shell\Open\Command = "exe" "%1"; notificar() is the shell's
// association-changed notice.
class AsociacionWindows : public RegistroAsociaciones {
public:
    explicit AsociacionWindows(const QString &programa);
    void asociar(const QString &extension) override;
    void notificar() override;

private:
    QString programa_;
};
#endif
