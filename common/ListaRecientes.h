// The recently used databases: at most six paths, newest first.
//
// Adding a path that is already listed (letter case ignored) changes nothing, so an
// entry keeps its place and its spelling; a new path goes to the top and pushes the
// oldest out. The list is stored in the settings section "MRU" as Item_0 (newest) to
// Item_5, the section erased and rewritten on every save.
//
// An entry whose database was last opened read-only reopens read-only: those paths are
// kept in the section "MRUReadOnly" (Item_0, Item_1, … in list order), so "MRU" keeps
// the plain list of paths it always had.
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
    // Whether the entry `i` reopens read-only.
    bool soloLectura(int i) const;
    // Records how the listed `path` (letter case ignored) was last opened.
    void marcarSoloLectura(const QString &path, bool soloLectura);

    // Reads Item_5 down to Item_0, each non-empty value put at the top.
    void cargar(const Configuracion &cfg);
    // Whether the settings `cfg` record `path` as last opened read-only.
    static bool GuardadaSoloLectura(const Configuracion &cfg, const QString &path);
    void guardar(Configuracion &cfg) const;

private:
    QStringList items_;
    QStringList soloLectura_; // entries of items_, as spelt there
};
