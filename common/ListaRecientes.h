// The recently used databases: at most six paths, newest first.
//
// Adding a path that is already listed (letter case ignored) changes nothing, so an
// entry keeps its place and its spelling; a new path goes to the top and pushes the
// oldest out. The list is stored in the settings section "MRU" as Item_0 (newest) to
// Item_5, the section erased and rewritten on every save.
#pragma once

#include <QStringList>

class Configuracion;

class ListaRecientes {
public:
    static constexpr int kMaximo = 6;

    const QStringList &items() const { return items_; }
    bool vacia() const { return items_.isEmpty(); }

    // Returns true when the list changed.
    bool agregar(const QString &path);
    void quitarEn(int i);

    // Reads Item_5 down to Item_0, each non-empty value put at the top.
    void cargar(const Configuracion &cfg);
    void guardar(Configuracion &cfg) const;

private:
    QStringList items_;
};
