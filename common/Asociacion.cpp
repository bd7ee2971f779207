// What every association store shares: the check of an extension before it is written
// anywhere, the one-extension step, and the choice of store for this desktop.
#include "common/Asociacion.h"

#include "common/UComun.h"
#include "data/AppError.h"

// The text is trimmed, then given a leading dot, then checked. For example, " txt " gives ".txt"
// and "a.b" gives ".a.b". An empty text becomes "." and is refused as only dots.
QString ExtensionParaAsociar(const QString &texto) {
    QString ext = texto.trimmed();
    if (!ext.startsWith(QLatin1Char('.')))
        ext.prepend(QLatin1Char('.'));
    bool soloPuntos = true;
    for (const QChar c : ext) {
        const char16_t u = c.unicode();
        // Any control character is refused, tab and newline included. Trimming only removes blanks
        // at the ends, so one inside the text is caught here.
        if (u < 0x20 || u == 0x7f)
            throw AppError(QStringLiteral("The extension \"%1\" cannot be associated: it contains a control character.")
                               .arg(texto));
        if (u == '/' || u == '\\' || u == '*' || u == '?' || u == '[' || u == ']')
            throw AppError(
                QStringLiteral("The extension \"%1\" cannot be associated: it contains \"%2\".").arg(texto, QString(c)));
        if (u != '.')
            soloPuntos = false;
    }
    if (soloPuntos)
        throw AppError(QStringLiteral("\"%1\" is not a file extension.").arg(texto));
    return ext;
}

// The extension is checked before anything is written, so a refused one leaves the store
// untouched. If asociar throws, notificar is skipped.
void AsociarExtension(const QString &texto, RegistroAsociaciones &registro) {
    registro.asociar(ExtensionParaAsociar(texto));
    registro.notificar();
}

// On Windows the icon is not used, because the class's DefaultIcon points at the program file
// itself.
std::unique_ptr<RegistroAsociaciones> RegistroDelSistema(const QString &programa, const QString &icono) {
#ifdef _WIN32
    Q_UNUSED(icono);
    return std::make_unique<AsociacionWindows>(programa);
#else
    return std::make_unique<AsociacionFreedesktop>(programa, icono, AsociacionFreedesktop::CarpetaDatosUsuario(),
                                                   CarpetaDatosInstalada());
#endif
}
