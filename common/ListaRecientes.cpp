// ListaRecientes (see ListaRecientes.h).
#include "common/ListaRecientes.h"

#include "common/Configuracion.h"

namespace {
const QString kSeccion = QStringLiteral("MRU");
QString clave(int i) { return QStringLiteral("Item_") + QString::number(i); }
} // namespace

bool ListaRecientes::agregar(const QString &path) {
    if (path.isEmpty() || items_.contains(path, Qt::CaseInsensitive))
        return false;
    items_.prepend(path);
    while (items_.size() > kMaximo)
        items_.removeLast();
    return true;
}

void ListaRecientes::quitarEn(int i) {
    if (i >= 0 && i < items_.size())
        items_.removeAt(i);
}

void ListaRecientes::cargar(const Configuracion &cfg) {
    items_.clear();
    for (int i = kMaximo - 1; i >= 0; --i) {
        const QString v = cfg.leerTexto(kSeccion, clave(i));
        if (!v.isEmpty())
            agregar(v);
    }
}

void ListaRecientes::guardar(Configuracion &cfg) const {
    cfg.borrarSeccion(kSeccion);
    for (int i = 0; i < items_.size(); ++i)
        cfg.escribirTexto(kSeccion, clave(i), items_.at(i));
}
