// ListaRecientes (see ListaRecientes.h).
#include "common/ListaRecientes.h"

#include "common/Configuracion.h"

namespace {
const QString kSeccion = QStringLiteral("MRU");
const QString kSeccionSoloLectura = QStringLiteral("MRUReadOnly");
QString clave(int i) { return QStringLiteral("Item_") + QString::number(i); }
} // namespace

// The duplicate check ignores letter case, so re-adding "C:\DB.sqlite" as "c:\db.sqlite" keeps the
// old entry's place and spelling. A new path goes on top; when that makes seven entries, the
// oldest is dropped and its read-only mark goes with it, so soloLectura_ only ever holds listed
// paths.
bool ListaRecientes::agregar(const QString &path) {
    if (path.isEmpty() || items_.contains(path, Qt::CaseInsensitive))
        return false;
    items_.prepend(path);
    while (items_.size() > kMaximo)
        soloLectura_.removeAll(items_.takeLast());
    return true;
}

void ListaRecientes::quitarEn(int i) {
    if (i >= 0 && i < items_.size())
        soloLectura_.removeAll(items_.takeAt(i));
}

bool ListaRecientes::soloLectura(int i) const {
    return i >= 0 && i < items_.size() && soloLectura_.contains(items_.at(i));
}

// The stored mark uses the list's own spelling, not `path`, because soloLectura() compares
// exactly. A path that is not listed changes nothing.
void ListaRecientes::marcarSoloLectura(const QString &path, bool soloLectura) {
    for (const QString &item : items_) {
        if (item.compare(path, Qt::CaseInsensitive) != 0)
            continue;
        soloLectura_.removeAll(item);
        if (soloLectura)
            soloLectura_ << item;
        return;
    }
}

void ListaRecientes::cargar(const Configuracion &cfg) {
    items_.clear();
    soloLectura_.clear();
    // Reading from Item_5 down to Item_0 and putting each at the top leaves Item_0 first. Empty
    // keys are skipped, and agregar() drops any repeated path.
    for (int i = kMaximo - 1; i >= 0; --i) {
        const QString v = cfg.leerTexto(kSeccion, clave(i));
        if (!v.isEmpty())
            agregar(v);
    }
    // The marks are applied only after the list is loaded, so a saved mark whose path is no longer
    // listed is ignored.
    for (const QString &k : cfg.claves(kSeccionSoloLectura))
        marcarSoloLectura(cfg.leerTexto(kSeccionSoloLectura, k), true);
}

// This reads the settings directly rather than the loaded list. An empty path never matches.
bool ListaRecientes::GuardadaSoloLectura(const Configuracion &cfg, const QString &path) {
    for (const QString &k : cfg.claves(kSeccionSoloLectura))
        if (!path.isEmpty() && cfg.leerTexto(kSeccionSoloLectura, k).compare(path, Qt::CaseInsensitive) == 0)
            return true;
    return false;
}

void ListaRecientes::guardar(Configuracion &cfg) const {
    cfg.borrarSeccion(kSeccion);
    for (int i = 0; i < items_.size(); ++i)
        cfg.escribirTexto(kSeccion, clave(i), items_.at(i));
    // Only a list that has read-only entries writes the section.
    cfg.borrarSeccion(kSeccionSoloLectura);
    // `n` counts only the read-only entries, so their keys run Item_0, Item_1, … with no gaps even
    // when their list positions skip.
    int n = 0;
    for (int i = 0; i < items_.size(); ++i)
        if (soloLectura(i))
            cfg.escribirTexto(kSeccionSoloLectura, clave(n++), items_.at(i));
}
