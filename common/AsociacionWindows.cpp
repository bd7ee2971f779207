// The Windows association (see Asociacion.h): five default values below
// HKEY_CLASSES_ROOT per extension, then the shell's association-changed notice. Built
// only on Windows; elsewhere this file is empty.
//
// The extension reaching here has been checked: it holds no "\", so every key written
// is the extension's own class key or one below it.
#ifdef _WIN32

#include "common/Asociacion.h"

#include "data/AppError.h"

#include <QDir>

#include <shlobj.h>
#include <windows.h>

namespace {

QString textoError(LONG codigo) {
    wchar_t *buf = nullptr;
    const DWORD n = FormatMessageW(FORMAT_MESSAGE_ALLOCATE_BUFFER | FORMAT_MESSAGE_FROM_SYSTEM |
                                       FORMAT_MESSAGE_IGNORE_INSERTS,
                                   nullptr, DWORD(codigo), 0, reinterpret_cast<wchar_t *>(&buf), 0, nullptr);
    QString s = n ? QString::fromWCharArray(buf, int(n)).trimmed() : QStringLiteral("Error %1").arg(codigo);
    if (buf)
        LocalFree(buf);
    return s;
}

// Opens (creating when missing) `clave` below HKEY_CLASSES_ROOT, writes its default
// value and closes it.
void escribirValor(const QString &clave, const QString &valor) {
    const std::wstring k = clave.toStdWString();
    const std::wstring v = valor.toStdWString();
    HKEY h = nullptr;
    LONG r = RegCreateKeyExW(HKEY_CLASSES_ROOT, k.c_str(), 0, nullptr, REG_OPTION_NON_VOLATILE, KEY_WRITE, nullptr,
                             &h, nullptr);
    if (r != ERROR_SUCCESS)
        throw AppError(textoError(r));
    r = RegSetValueExW(h, nullptr, 0, REG_SZ, reinterpret_cast<const BYTE *>(v.c_str()),
                       DWORD((v.size() + 1) * sizeof(wchar_t)));
    RegCloseKey(h);
    if (r != ERROR_SUCCESS)
        throw AppError(textoError(r));
}

} // namespace

AsociacionWindows::AsociacionWindows(const QString &programa) : programa_(QDir::toNativeSeparators(programa)) {}

void AsociacionWindows::asociar(const QString &extension) {
    const QString clase = extension + QStringLiteral("file");
    escribirValor(extension, clase);
    escribirValor(clase, QStringLiteral("Tarnwick File"));
    escribirValor(clase + QStringLiteral("\\DefaultIcon"), programa_ + QStringLiteral(",0"));
    escribirValor(clase + QStringLiteral("\\Shell\\Open"), QStringLiteral("&Open"));
    escribirValor(clase + QStringLiteral("\\Shell\\Open\\Command"),
                  QLatin1Char('"') + programa_ + QStringLiteral("\" \"%1\""));
}

void AsociacionWindows::notificar() { SHChangeNotify(SHCNE_ASSOCCHANGED, SHCNF_IDLIST, nullptr, nullptr); }

#endif
