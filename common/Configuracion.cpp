// Configuracion over SimpleIni (see Configuracion.h).
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include "common/Configuracion.h"

#include "common/ArchivoSeguro.h"
#include "data/AppError.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

struct Configuracion::Impl {
    // Each key holds one value, and a value stays on one line; SimpleIni's constructor takes these
    // as its second and third flags.
    CSimpleIniA ini{false, false, false};
};

namespace {
QByteArray u8(const QString &s) { return s.toUtf8(); }
// An empty section name means the default section, so a key given without a section lands in
// "Misc".
QString seccion(const QString &s) { return s.isEmpty() ? Configuracion::seccionPorDefecto() : s; }
} // namespace

// Lines are written as "key=value", with no spaces around the equals sign.
Configuracion::Configuracion() : d_(new Impl) { d_->ini.SetSpaces(false); }
Configuracion::~Configuracion() = default;

void Configuracion::cargar(const QString &path) {
    ruta_ = path;
    // The store is emptied and the path kept before the file is opened, so a missing file still
    // gives an empty store whose later guardar creates the file at this path.
    d_->ini.Reset();
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        return;
    const QByteArray data = f.readAll();
    d_->ini.LoadData(data.constData(), size_t(data.size()));
}

bool Configuracion::guardar() const {
    if (ruta_.isEmpty())
        return false;
    QFileInfo info(ruta_);
    if (info.exists() && !(QFile::permissions(ruta_) & QFileDevice::WriteOwner))
        return false; // marked read-only: the user wants it left alone
    QDir().mkpath(info.absolutePath());
    std::string out;
    if (d_->ini.Save(out) < 0)
        throw AppError(MensajeEscritura(ruta_, QStringLiteral("out of memory")));
    QByteArray bytes = QByteArray::fromStdString(out);
    // Every CR LF is first reduced to LF, and then every LF is widened, so mixed line ends all
    // come out as CR LF and an existing CR LF never becomes CR CR LF.
    bytes.replace("\r\n", "\n");
    bytes.replace("\n", "\r\n");
    EscribirArchivoSeguro(ruta_, bytes);
    return true;
}

bool Configuracion::existe(const QString &s, const QString &clave) const {
    // The null default tells a missing key apart from a key whose value is empty.
    return d_->ini.GetValue(u8(seccion(s)).constData(), u8(clave).constData(), nullptr) != nullptr;
}

QString Configuracion::leerTexto(const QString &s, const QString &clave, const QString &def) const {
    const char *v = d_->ini.GetValue(u8(seccion(s)).constData(), u8(clave).constData(), nullptr);
    return v ? QString::fromUtf8(v) : def;
}

bool Configuracion::leerBool(const QString &s, const QString &clave, bool def) const {
    // A missing key reads as an empty string, which matches none of the words and so returns def;
    // " yes " trims and upper-cases to YES and gives true.
    const QString v = leerTexto(s, clave).trimmed().toUpper();
    if (v == QLatin1String("TRUE") || v == QLatin1String("YES") || v == QLatin1String("Y"))
        return true;
    if (v == QLatin1String("FALSE") || v == QLatin1String("NO") || v == QLatin1String("N"))
        return false;
    return def;
}

qint64 Configuracion::leerEntero(const QString &s, const QString &clave, qint64 def) const {
    bool ok = false;
    // Base 10 only: "42" gives 42, while "0x10", "4.5" or an empty value give def.
    const qint64 v = leerTexto(s, clave).trimmed().toLongLong(&ok);
    return ok ? v : def;
}

void Configuracion::escribirTexto(const QString &s, const QString &clave, const QString &valor) {
    d_->ini.SetValue(u8(seccion(s)).constData(), u8(clave).constData(), u8(valor).constData());
}

void Configuracion::escribirBool(const QString &s, const QString &clave, bool valor) {
    escribirTexto(s, clave, valor ? QStringLiteral("TRUE") : QStringLiteral("FALSE"));
}

void Configuracion::escribirEntero(const QString &s, const QString &clave, qint64 valor) {
    escribirTexto(s, clave, QString::number(valor));
}

// A null key makes SimpleIni delete the whole section with all its keys.
void Configuracion::borrarSeccion(const QString &s) { d_->ini.Delete(u8(seccion(s)).constData(), nullptr); }

QStringList Configuracion::claves(const QString &s) const {
    CSimpleIniA::TNamesDepend keys;
    d_->ini.GetAllKeys(u8(seccion(s)).constData(), keys);
    // Sorting by LoadOrder returns the keys in the order they were loaded or added, not in name
    // order.
    keys.sort(CSimpleIniA::Entry::LoadOrder());
    QStringList out;
    for (const auto &k : keys) out << QString::fromUtf8(k.pItem);
    return out;
}
